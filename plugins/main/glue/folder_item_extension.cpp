// The folderitem extension: sizes of the item's volume, its FSSpec
// record, and whether its file can be had for reading and writing
// by this process alone.
#include <optional>
#include <string>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/file_location_record.h"
#include "glue/functions.h"
#include "platform/files/files.h"
#include "platform/volumes/volumes.h"

namespace zpxmain {
namespace {

namespace files = platform::files;

// The item's native path; nullopt for a nil item, "" when it has none.
std::optional<std::string> NativePath(HostFolderItem item) {
    if (!item) return std::nullopt;
    bridge::StringRef path(bridge::NativePathOfFolderItem(item));
    return std::string(bridge::StringBytes(path.get()));
}

struct VolumeBytes {
    uint64_t total = 0;
    uint64_t free = 0;
};

std::optional<VolumeBytes> VolumeOf(HostFolderItem item) {
    const auto path = NativePath(item);
    if (!path || path->empty()) return std::nullopt;
    VolumeBytes v;
    uint64_t toCaller = 0;
    if (!platform::volumes::GetDiskFreeSpaceExA(path->c_str(), &toCaller, &v.total, &v.free)) return std::nullopt;
    return v;
}

int32_t KB(uint64_t bytes) { return static_cast<int32_t>(static_cast<uint32_t>(bytes >> 10)); }

int32_t VolumeSizeKB(HostFolderItem item) {
    const auto v = VolumeOf(item);
    return v ? KB(v->total) : -1;
}
double VolumeSize(HostFolderItem item) {
    const auto v = VolumeOf(item);
    return v ? static_cast<double>(v->total) : -1.0;
}
int32_t VolumeFreeSizeKB(HostFolderItem item) {
    const auto v = VolumeOf(item);
    return v ? KB(v->free) : -1;
}
double VolumeFreeSize(HostFolderItem item) {
    const auto v = VolumeOf(item);
    return v ? static_cast<double>(v->free) : -1.0;
}

HostMemoryBlock FSSpecOf(HostFolderItem item) {
    const std::string path = NativePath(item).value_or("");
    FSSpec location{};
    if (NativePathNameToFSSpec(path.c_str(), &location, 0) != 0) return nullptr;
    return FSSpecBlock(location);
}

HostMemoryBlock FSRefOf(HostFolderItem) { return nullptr; }
HostMemoryBlock FSRefNameOf(HostFolderItem, HostString*) { return nullptr; }
int32_t FlushVolume(HostFolderItem) { return -1; }

// Refused (for any reason, a missing file too) means someone holds it.
bool IsDataForkOpen(HostFolderItem item) {
    const auto path = NativePath(item);
    if (!path) return false;
    const files::HANDLE h = files::CreateFileA(path->c_str(), files::GENERIC_READ | files::GENERIC_WRITE, 0, nullptr,
                                               files::OPEN_EXISTING, 0, 0);
    if (h == files::INVALID_HANDLE_VALUE) return true;
    files::CloseHandle(h);
    return false;
}
bool IsResourceForkOpen(HostFolderItem) { return false; }

using bridge::Fn;
constexpr uint32_t kFlags = 4;

MethodDefinition gMethods[] = {
    {Fn(VolumeSizeKB), nullptr, "VolumeSizeKBZPX as Integer", kFlags},
    {Fn(VolumeSize), nullptr, "VolumeSizeZPX as Double", kFlags},
    {Fn(VolumeFreeSizeKB), nullptr, "VolumeFreeSizeKBZPX as Integer", kFlags},
    {Fn(VolumeFreeSize), nullptr, "VolumeFreeSizeZPX as Double", kFlags},
    {Fn(FSSpecOf), nullptr, "FSSpecZPX as memoryblock", kFlags},
    {Fn(FSRefOf), nullptr, "FSRefZPX as memoryblock", kFlags},
    {Fn(FSRefNameOf), nullptr, "FSRefNameZPX(byref name as string) as memoryblock", kFlags},
    {Fn(FlushVolume), nullptr, "FlushVolumeZPX as integer", kFlags},
    {Fn(IsDataForkOpen), nullptr, "IsFileDataForkOpenReadWriteZPX as boolean", kFlags},
    {Fn(IsResourceForkOpen), nullptr, "IsFileResourceForkOpenReadWriteZPX as boolean", kFlags},
};

}  // namespace

ClassExtensionDefinition gFolderItemExtension =
    bridge::MakeClassDefinition({.name = "folderitem", .methods = gMethods, .flags = kFlags});

}  // namespace zpxmain
