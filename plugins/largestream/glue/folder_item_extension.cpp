// The 22 folderitem extension methods and their table.
#include "glue/folder_item_extension.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/file_lengths.h"
#include "glue/large_binary_stream.h"
#include "platform/files/files.h"

namespace largestream {
namespace {

namespace files = platform::files;

using CreateFileWFn = decltype(&files::CreateFileW);

// The item's native path as zero-terminated bytes; nullopt when it has none.
std::optional<std::string> NativePath(HostFolderItem item) {
    bridge::StringRef path(bridge::NativePathOfFolderItem(item));
    if (!path) return std::nullopt;
    return std::string(bridge::StringBytes(path.get()));
}

int64_t Length(HostFolderItem item) {
    const auto path = NativePath(item);
    return path ? FileLength(*path) : 0;
}
int64_t CompressedLength(HostFolderItem item) {
    const auto path = NativePath(item);
    return path ? CompressedFileLength(*path) : 0;
}
int64_t ResLength(HostFolderItem) { return 0; }

double LengthDouble(HostFolderItem item) { return static_cast<double>(Length(item)); }
double CompressedLengthDouble(HostFolderItem item) { return static_cast<double>(CompressedLength(item)); }
double ResLengthDouble(HostFolderItem) { return 0.0; }

bool IsCompressed(HostFolderItem item) {
    const auto path = NativePath(item);
    return path && HasFileAttribute(*path, files::FILE_ATTRIBUTE_COMPRESSED);
}
bool IsEncrypted(HostFolderItem item) {
    const auto path = NativePath(item);
    return path && HasFileAttribute(*path, files::FILE_ATTRIBUTE_ENCRYPTED);
}

// Opens the item's file, first by its UTF-16 name, then by its path's bytes.
HostObject OpenStream(HostFolderItem item, CreateFileWFn wide, files::DWORD access, files::DWORD share,
                      files::DWORD disposition, files::DWORD attributes, bool canWrite) {
    if (!item) return nullptr;
    bridge::StringRef path(bridge::REALpathFromFolderItem(item));
    if (!path) return nullptr;
    files::HANDLE h = files::INVALID_HANDLE_VALUE;
    bridge::StringRef utf16(bridge::REALConvertString(path.get(), rbsdk::kEncodingUTF16));
    if (utf16 && wide) {
        const std::string_view units = bridge::StringBytes(utf16.get());
        std::vector<files::WCHAR> name(units.size() / 2 + 2, 0);  // zero-filled, terminated
        // An item without a path converts to no bytes (and maybe no buffer).
        if (units.size() >= 2) std::memcpy(name.data(), units.data(), units.size() / 2 * 2);
        h = wide(name.data(), access, share, nullptr, disposition, attributes, 0);
    }
    if (h == files::INVALID_HANDLE_VALUE) {
        const std::string bytes(bridge::StringBytes(path.get()));
        h = files::CreateFileA(bytes.c_str(), access, share, nullptr, disposition, attributes, 0);
    }
    if (h == files::INVALID_HANDLE_VALUE) return nullptr;
    return NewLargeBinaryStream(h, canWrite);
}

HostObject OpenAsLargeBinaryStream(HostFolderItem item, bool write) {
    return OpenStream(item, &files::CreateFileW, write ? files::GENERIC_READ | files::GENERIC_WRITE : files::GENERIC_READ,
                      write ? 0 : files::FILE_SHARE_READ, files::OPEN_EXISTING, 0, write);
}

HostObject CreateLargeBinaryStream(HostFolderItem item, HostString, HostString) {
    static const auto wide = reinterpret_cast<CreateFileWFn>(bridge::LoadSystemEntry("KERNEL32", "CreateFileW"));
    return OpenStream(item, wide, files::GENERIC_READ | files::GENERIC_WRITE, 0, files::CREATE_ALWAYS,
                      files::FILE_ATTRIBUTE_NORMAL, true);
}

HostObject OpenAsResStream(HostFolderItem, bool) { return nullptr; }
HostObject CreateResStream(HostFolderItem, HostString, HostString) { return nullptr; }
void DeleteFork(HostFolderItem) {}

using bridge::Fn;

constexpr uint32_t kMethodFlags = 4;
constexpr uint32_t kClassFlags = 4;

MethodDefinition gMethods[] = {
    {Fn(&CompressedLengthDouble), nullptr, "CompressedFileLengthZPX as double", kMethodFlags},
    {Fn(&LengthDouble), nullptr, "PhysicalFileDataLengthZPX as double", kMethodFlags},
    {Fn(&LengthDouble), nullptr, "LogicalFileDataLengthZPX as double", kMethodFlags},
    {Fn(&ResLengthDouble), nullptr, "PhysicalFileResLengthZPX as double", kMethodFlags},
    {Fn(&ResLengthDouble), nullptr, "LogicalFileResLengthZPX as double", kMethodFlags},
    {Fn(&LengthDouble), nullptr, "PhysicalFileTotalLengthZPX as double", kMethodFlags},
    {Fn(&LengthDouble), nullptr, "LogicalFileTotalLengthZPX as double", kMethodFlags},
    {Fn(&OpenAsLargeBinaryStream), nullptr, "OpenAsLargeBinaryStreamZPX(write as Boolean) as LargeBinaryStreamZPX", kMethodFlags},
    {Fn(&CreateLargeBinaryStream), nullptr, "CreateLargeBinaryStreamZPX(MacType as string, MacCreator as string) as LargeBinaryStreamZPX", kMethodFlags},
    {Fn(&IsCompressed), nullptr, "IsCompressedFileZPX as boolean", kMethodFlags},
    {Fn(&IsEncrypted), nullptr, "IsEncryptedFileZPX as boolean", kMethodFlags},
    {Fn(&OpenAsResStream), nullptr, "OpenAsResStreamZPX(write as Boolean) as ResStreamZPX", kMethodFlags},
    {Fn(&CreateResStream), nullptr, "CreateResStreamZPX(MacType as string, MacCreator as string) as ResStreamZPX", kMethodFlags},
    {Fn(&DeleteFork), nullptr, "DeleteResourceForkZPX", kMethodFlags},
    {Fn(&DeleteFork), nullptr, "DeleteDataForkZPX", kMethodFlags},
    {Fn(&CompressedLength), nullptr, "CompressedFileLengthZPX as int64", kMethodFlags},
    {Fn(&Length), nullptr, "PhysicalFileDataLengthZPX as int64", kMethodFlags},
    {Fn(&Length), nullptr, "LogicalFileDataLengthZPX as int64", kMethodFlags},
    {Fn(&ResLength), nullptr, "PhysicalFileResLengthZPX as int64", kMethodFlags},
    {Fn(&ResLength), nullptr, "LogicalFileResLengthZPX as int64", kMethodFlags},
    {Fn(&Length), nullptr, "PhysicalFileTotalLengthZPX as int64", kMethodFlags},
    {Fn(&Length), nullptr, "LogicalFileTotalLengthZPX as int64", kMethodFlags},
};
static_assert(std::size(gMethods) == kExtensionMethods);

ClassExtensionDefinition gExtension = bridge::MakeClassDefinition({
    .name = "folderitem",
    .methods = gMethods,
    .flags = kClassFlags,
});

}  // namespace

void RegisterFolderItemExtension(const MemberSelection& selection) {
    gExtension.methods = gMethods + selection.extension.first;
    gExtension.methodCount = selection.extension.count;
    bridge::RegisterClassExtensionRecord(&gExtension);
}

}  // namespace largestream
