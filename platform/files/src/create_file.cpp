// CreateFileA and CreateFileW: access, share mode, disposition and attributes
// turned into one open(2), a share claim and a handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "open_file.h"
#include "platform/files/files.h"
#include "share_modes.h"
#include "win32_errors.h"

namespace platform::files {
namespace {

using namespace detail;

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

HANDLE FailOpen(DWORD code) {
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

// Descriptor flags for the access. A write-only handle still opens its
// descriptor for reading where it may, so that it can hold share locks; a
// handle without data access holds a path descriptor, which no lease or
// share check counts, as Windows does not count such handles.
int OpenDescriptor(const char* name, bool read, bool write, int createFlags, mode_t mode, int* usedFlags) {
    const int none = createFlags ? O_RDONLY : O_PATH;
    const int tries[] = {write ? O_RDWR : read ? O_RDONLY : none, write && !read ? O_WRONLY : -1};
    int fd = -1;
    for (int access : tries) {
        if (access < 0) break;
        *usedFlags = access | createFlags | O_CLOEXEC;
        // Never waits: a named pipe would block the open until a peer came.
        fd = ::open(name, *usedFlags | O_NONBLOCK, mode);
        if (fd >= 0 || errno != EACCES) break;
    }
    return fd;
}

// UTF-16 (with surrogate pairs) to UTF-8; false for an unpaired surrogate.
bool Utf8Of(const WCHAR* wide, std::string* out) {
    for (const WCHAR* p = wide; *p; ++p) {
        uint32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00) {
            if (p[1] < 0xDC00 || p[1] >= 0xE000) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out->push_back(static_cast<char>(0xC0 | c >> 6));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | c >> 12));
            out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | c >> 18));
            out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

}  // namespace

HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, const void*, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
    if (!name) return FailOpen(ERROR_INVALID_PARAMETER);
    if (!*name) return FailOpen(ERROR_PATH_NOT_FOUND);
    const bool read = (access & kReadRights) != 0;
    const bool write = (access & kWriteRights) != 0;
    int createFlags = 0;
    switch (disposition) {
        case CREATE_NEW: createFlags = O_CREAT | O_EXCL; break;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS: createFlags = O_CREAT; break;
        case OPEN_EXISTING: break;
        case TRUNCATE_EXISTING:
            if (!write) return FailOpen(ERROR_INVALID_PARAMETER);
            break;
        default: return FailOpen(ERROR_INVALID_PARAMETER);
    }
    struct stat before;
    const bool existed = ::stat(name, &before) == 0;
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int usedFlags = 0;
    const int fd = OpenDescriptor(name, read, write, createFlags, mode, &usedFlags);
    if (fd < 0) {
        const int e = errno;
        // A lease another process holds would have made the open wait.
        if (e == EWOULDBLOCK) return FailOpen(ERROR_SHARING_VIOLATION);
        return FailOpen(e == ENOENT ? MissingPathError(name) : ErrorFromErrno(e));
    }
    auto file = std::make_shared<detail::OpenFile>();
    file->fd = fd;
    file->canRead = read;
    file->canWrite = write;
    struct stat st;
    if (fstat(fd, &st) != 0) return FailOpen(ErrorFromErrno(errno));
    // Windows opens folders only for backup semantics, which this layer lacks;
    // pipes and sockets are no files a handle here can read, seek or size.
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode) && !S_ISCHR(st.st_mode)) return FailOpen(ERROR_ACCESS_DENIED);
    // Reads and writes wait as they would have without the open's flag.
    if (!(usedFlags & O_PATH) && ::fcntl(fd, F_SETFL, 0) != 0) return FailOpen(ErrorFromErrno(errno));
    file->claim = ClaimShare(fd, st, ShareRequest{read, write, shareMode}, usedFlags);
    if (!file->claim) return FailOpen(ERROR_SHARING_VIOLATION);
    // Truncation waits for the share check, so a refused open changes nothing.
    const bool truncate = disposition == TRUNCATE_EXISTING || (disposition == CREATE_ALWAYS && existed);
    if (truncate && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) return FailOpen(ErrorFromErrno(errno));
    const HANDLE h = handles::Issue(handles::Kind::File, std::move(file));
    if (h == handles::kNoHandle) return FailOpen(ERROR_TOO_MANY_OPEN_FILES);
    const bool reportExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE CreateFileW(const WCHAR* name, DWORD access, DWORD shareMode, const void* securityAttributes,
                   DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile) {
    if (!name) return FailOpen(ERROR_INVALID_PARAMETER);
    std::string utf8;
    if (!Utf8Of(name, &utf8)) return FailOpen(ERROR_INVALID_PARAMETER);
    return CreateFileA(utf8.c_str(), access, shareMode, securityAttributes, disposition, flagsAndAttributes,
                       templateFile);
}

}  // namespace platform::files
