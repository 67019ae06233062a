// ShortPathZPX and LongPathZPX on folderitem: the item's path in the
// system's short or long form, else its ordinary path.
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/classes.h"

namespace windows {
namespace {

using bridge::Fn;
using PathFormFn = uint32_t (*)(const char*, char*, uint32_t);

HostString PathForm(HostFolderItem item, PathFormFn form) {
    if (!item) return nullptr;
    bridge::StringRef path(bridge::NativePathOfFolderItem(item));
    if (!path) return nullptr;
    if (form) {
        char buffer[1024] = {};
        const std::string text(bridge::StringBytes(path.get()));
        const uint32_t n = form(text.c_str(), buffer, 1023);
        if (n >= 1 && n <= 1023) return bridge::BuildHostString(buffer, static_cast<int32_t>(n), rbsdk::kEncodingUTF8);
    }
    return bridge::NativePathOfFolderItem(item);
}

HostString ShortPath(HostFolderItem item) {
    static const auto form = reinterpret_cast<PathFormFn>(bridge::LoadSystemEntry("KERNEL32", "GetShortPathNameA"));
    return PathForm(item, form);
}

HostString LongPath(HostFolderItem item) {
    static const auto form = reinterpret_cast<PathFormFn>(bridge::LoadSystemEntry("KERNEL32", "GetLongPathNameA"));
    return PathForm(item, form);
}

constexpr uint32_t kFlags = 4;

MethodDefinition gMethods[] = {
    {Fn(&ShortPath), nullptr, "ShortPathZPX as string", kFlags},
    {Fn(&LongPath), nullptr, "LongPathZPX as string", kFlags},
};

ClassExtensionDefinition gExtension = bridge::MakeClassDefinition({
    .name = "folderitem",
    .methods = gMethods,
});

}  // namespace

void RegisterFolderItemExtension() { bridge::RegisterClassExtensionRecord(&gExtension); }

}  // namespace windows
