#include "bridge/registration.h"

#include <cstdlib>
#include <cstring>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"

namespace bridge {
namespace {

// Older hosts read three-field method records. The re-laid block lives for
// the process, like the table it replaces.
void RelayMethodsForOldHosts(ClassDefinition* def) {
    if (!def->methods || def->methodCount == 0) return;
    if (REALGetRBVersion() >= rbsdk::kFourFieldMethodsVersion) return;
    auto* old = static_cast<MethodDefinitionOld*>(
        std::calloc(def->methodCount, sizeof(MethodDefinitionOld)));
    if (!old) return;  // register unchanged
    for (uint32_t i = 0; i < def->methodCount; ++i) {
        old[i].function = def->methods[i].function;
        old[i].setterFunction = def->methods[i].setterFunction;
        old[i].declaration = def->methods[i].declaration;
    }
    def->methods = reinterpret_cast<MethodDefinition*>(old);
}

}  // namespace

void BeginPluginEntry(HostResolver resolver, int32_t interfaceVersion) {
    StoreResolver(resolver);
    RegisterPluginVersion(interfaceVersion);
}

void RegisterClassRecord(ClassDefinition* def) {
    if (!def) return;
    RelayMethodsForOldHosts(def);
    PluginRegisterClass(def);
}

void RegisterClassExtensionRecord(ClassExtensionDefinition* def) {
    if (!def) return;
    RelayMethodsForOldHosts(def);
    PluginRegisterClassExtension(def);
}

void RegisterPluginClass(ClassDefinition* def) {
    if (!def) return;
    if (CachedHostVersion() >= rbsdk::kSharedMethodsVersion || !def->sharedMethods ||
        def->version < rbsdk::kClassRecordVersion) {
        RegisterClassRecord(def);
        return;
    }
    MethodDefinition* shared = def->sharedMethods;
    const uint32_t count = def->sharedMethodCount;
    def->sharedMethods = nullptr;
    def->sharedMethodCount = 0;
    RegisterClassRecord(def);

    const size_t nameLength = std::strlen(def->name ? def->name : "");
    for (uint32_t i = 0; i < count; ++i) {
        MethodDefinition& m = shared[i];
        m.setterFunction = nullptr;
        const char* decl = m.declaration ? m.declaration : "";
        const size_t size = nameLength + std::strlen(decl) + 4;
        auto* joined = static_cast<char*>(std::calloc(size, 1));
        if (!joined) continue;
        std::memcpy(joined, def->name, nameLength);
        joined[nameLength] = '_';
        std::strcpy(joined + nameLength + 1, decl);
        m.declaration = joined;  // kept for the process
        PluginRegisterMethod(&m);
    }
}

void RegisterGlobalMethods(MethodDefinition* methods, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) PluginRegisterMethod(&methods[i]);
}

}  // namespace bridge
