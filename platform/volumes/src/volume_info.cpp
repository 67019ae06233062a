// GetVolumeInformationA, GetDiskFreeSpaceExA and GetDriveTypeA: a volume root
// is a mount point of /proc/self/mountinfo; sizes and limits come from
// statvfs, the serial from statfs's file-system id.
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/volumes/volumes.h"
#include "volume_flags.h"

namespace platform::volumes {
namespace {

BOOL Fail(DWORD code) {
    files::SetLastError(code);
    return 0;
}

std::vector<MountEntry> CurrentMounts() {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return ParseMountInfo(text.str());
}

// The mount a root names, or the Windows error why it names none.
std::optional<MountEntry> MountOfRoot(const char* root, DWORD& error) {
    if (!root) {
        error = ERROR_INVALID_NAME;
        return std::nullopt;
    }
    const auto folder = RootFolder(root);
    if (!folder) {
        error = ERROR_INVALID_NAME;
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    struct stat st {};
    if (!realpath(folder->c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = files::ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    auto mount = MountAt(CurrentMounts(), resolved);
    if (!mount) error = ERROR_DIR_NOT_ROOT;
    return mount;
}

// Copies text with its terminating zero; false when it does not fit.
bool CopyOut(const std::string& text, char* buffer, DWORD size) {
    if (!buffer) return true;
    if (text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

BOOL GetVolumeInformationA(const char* root, char* nameBuffer, DWORD nameSize, DWORD* serial,
                           DWORD* maxComponentLength, DWORD* flags, char* fsNameBuffer, DWORD fsNameSize) {
    DWORD error = 0;
    const auto mount = MountOfRoot(root, error);
    if (!mount) return Fail(error);
    struct statvfs vfs {};
    struct statfs fs {};
    if (statvfs(mount->mountPoint.c_str(), &vfs) != 0 || statfs(mount->mountPoint.c_str(), &fs) != 0)
        return Fail(ERROR_NOT_READY);
    // No label: reading one needs the block device, which users seldom may open.
    if (!CopyOut("", nameBuffer, nameSize) || !CopyOut(detail::WindowsFileSystemName(mount->fsType), fsNameBuffer, fsNameSize))
        return Fail(ERROR_MORE_DATA);
    if (serial) {
        uint32_t words[2];
        static_assert(sizeof words == sizeof fs.f_fsid);
        std::memcpy(words, &fs.f_fsid, sizeof words);
        *serial = words[0];
    }
    if (maxComponentLength) *maxComponentLength = static_cast<DWORD>(vfs.f_namemax);
    if (flags) *flags = detail::FlagsOfType(mount->fsType) | ((vfs.f_flag & ST_RDONLY) ? FILE_READ_ONLY_VOLUME : 0);
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL GetDiskFreeSpaceExA(const char* path, uint64_t* freeToCaller, uint64_t* total, uint64_t* totalFree) {
    if (!path) return Fail(files::ERROR_PATH_NOT_FOUND);
    const std::string folder = RootFolder(path).value_or(path);
    struct statvfs vfs {};
    if (statvfs(folder.c_str(), &vfs) != 0) return Fail(errno == ENOENT || errno == ENOTDIR ? files::ERROR_PATH_NOT_FOUND : files::ERROR_ACCESS_DENIED);
    const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    if (freeToCaller) *freeToCaller = static_cast<uint64_t>(vfs.f_bavail) * unit;
    if (total) *total = static_cast<uint64_t>(vfs.f_blocks) * unit;
    if (totalFree) *totalFree = static_cast<uint64_t>(vfs.f_bfree) * unit;
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL GetVolumePathNameA(const char* path, char* buffer, DWORD size) {
    char resolved[PATH_MAX];
    if (!path || !realpath(RootFolder(path).value_or(path).c_str(), resolved)) return Fail(files::ERROR_FILE_NOT_FOUND);
    const auto mounts = CurrentMounts();
    std::string folder = resolved;
    while (!MountAt(mounts, folder) && folder != "/") {
        const size_t slash = folder.find_last_of('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    if (folder.back() != '/') folder += '/';
    if (!CopyOut(folder, buffer, size)) return Fail(ERROR_MORE_DATA);
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

uint32_t GetDriveTypeA(const char* root) {
    DWORD error = 0;
    const auto mount = MountOfRoot(root, error);
    return mount ? detail::DriveTypeOf(*mount) : DRIVE_NO_ROOT_DIR;
}

}  // namespace platform::volumes
