// The global method AES_SetFallbackKey.
#include "glue/settings_methods.h"

#include <string_view>

#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "core/aes_settings.h"

namespace pellum {
namespace {

// True when the key held 16 bytes or more; its first 16 become the fallback
// key. Otherwise the fallback key stays as it was.
bool SetFallbackKey(HostString key) {
    const std::string_view k = bridge::StringBytes(key);
    return aes::SetFallbackKey(reinterpret_cast<const uint8_t*>(k.data()), k.size());
}

MethodDefinition gSettingsMethods[] = {
    {reinterpret_cast<void*>(&SetFallbackKey), nullptr,
     "AES_SetFallbackKey(key as String) as Boolean", 4},
};

}  // namespace

void RegisterSettingsMethods() { bridge::RegisterGlobalMethods(gSettingsMethods); }

}  // namespace pellum
