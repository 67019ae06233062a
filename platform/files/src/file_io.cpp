// Reads, writes, the file pointer, the size and the end of a file, and
// closing its handle.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "open_file.h"
#include "platform/files/files.h"
#include "win32_errors.h"

namespace platform::files {

namespace detail {

std::shared_ptr<OpenFile> FileOf(HANDLE handle) {
    auto file = handles::Find<OpenFile>(handle, handles::Kind::File);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

}  // namespace detail

namespace {

using namespace detail;

int64_t SizeOf(const OpenFile& f);

// Where a move would put the pointer; -1 with the last error set when it
// lies before the start or the method is unknown. Nothing moves yet.
int64_t Target(const OpenFile& f, int64_t distance, DWORD method) {
    int64_t base = 0;
    if (method == FILE_CURRENT) {
        base = ::lseek(f.fd, 0, SEEK_CUR);
    } else if (method == FILE_END) {
        base = SizeOf(f);
    } else if (method != FILE_BEGIN) {
        Fail(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (base < 0) {
        if (method == FILE_CURRENT) FailErrno(errno);
        return -1;
    }
    int64_t target;
    if (__builtin_add_overflow(base, distance, &target)) {
        Fail(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (target < 0) {
        Fail(ERROR_NEGATIVE_SEEK);
        return -1;
    }
    return target;
}

int64_t MoveTo(const OpenFile& f, int64_t target) {
    const off_t at = ::lseek(f.fd, target, SEEK_SET);
    if (at < 0) FailErrno(errno);
    return at;
}

int64_t SizeOf(const OpenFile& f) {
    struct stat st;
    if (fstat(f.fd, &st) != 0) {
        FailErrno(errno);
        return -1;
    }
    return st.st_size;
}

}  // namespace

BOOL CloseHandle(HANDLE handle) {
    if (!handles::Close<OpenFile>(handle, handles::Kind::File)) return Fail(ERROR_INVALID_HANDLE);
    SetLastError(ERROR_SUCCESS);
    return 1;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* done, void* overlapped) {
    if (done) *done = 0;
    auto f = FileOf(handle);
    if (!f) return 0;
    if (overlapped || (!buffer && count > 0)) return Fail(ERROR_INVALID_PARAMETER);
    if (!f->canRead) return Fail(ERROR_ACCESS_DENIED);
    // A synchronous read of a file returns short only at its end.
    DWORD got = 0;
    while (got < count) {
        const ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (done) *done = got;
            return FailErrno(errno);
        }
        if (n == 0) break;
        got += static_cast<DWORD>(n);
    }
    if (done) *done = got;
    SetLastError(ERROR_SUCCESS);
    return 1;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* done, void* overlapped) {
    if (done) *done = 0;
    auto f = FileOf(handle);
    if (!f) return 0;
    if (overlapped || (!buffer && count > 0)) return Fail(ERROR_INVALID_PARAMETER);
    if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
    DWORD put = 0;
    while (put < count) {
        const ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + put, count - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (done) *done = put;
            return FailErrno(n < 0 ? errno : ENOSPC);
        }
        put += static_cast<DWORD>(n);
    }
    if (done) *done = put;
    SetLastError(ERROR_SUCCESS);
    return 1;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    auto f = FileOf(handle);
    if (!f) return INVALID_SET_FILE_POINTER;
    int64_t move = distance;
    if (distanceHigh)
        move = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32 |
                                    static_cast<uint32_t>(distance));
    const int64_t target = Target(*f, move, method);
    if (target < 0) return INVALID_SET_FILE_POINTER;
    // Without a high word the new position must fit in 32 bits.
    if (!distanceHigh && target > 0xFFFFFFFE) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const int64_t at = MoveTo(*f, target);
    if (at < 0) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(at);
}

BOOL SetFilePointerEx(HANDLE handle, int64_t distance, int64_t* newPosition, DWORD method) {
    auto f = FileOf(handle);
    if (!f) return 0;
    const int64_t target = Target(*f, distance, method);
    if (target < 0) return 0;
    const int64_t at = MoveTo(*f, target);
    if (at < 0) return 0;
    if (newPosition) *newPosition = at;
    SetLastError(ERROR_SUCCESS);
    return 1;
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    auto f = FileOf(handle);
    if (!f) return INVALID_FILE_SIZE;
    const int64_t size = SizeOf(*f);
    if (size < 0) return INVALID_FILE_SIZE;
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE handle, int64_t* size) {
    auto f = FileOf(handle);
    if (!f) return 0;
    if (!size) return Fail(ERROR_INVALID_PARAMETER);
    const int64_t n = SizeOf(*f);
    if (n < 0) return 0;
    *size = n;
    SetLastError(ERROR_SUCCESS);
    return 1;
}

BOOL SetEndOfFile(HANDLE handle) {
    auto f = FileOf(handle);
    if (!f) return 0;
    if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
    const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(f->fd, at) != 0) return FailErrno(errno);
    SetLastError(ERROR_SUCCESS);
    return 1;
}

size_t OpenFileCount() { return handles::OpenCount(handles::Kind::File); }

FilePin PinFile(HANDLE handle) {
    FilePin pin;
    if (auto f = handles::Find<OpenFile>(handle, handles::Kind::File)) {
        pin.fd = f->fd;
        pin.canRead = f->canRead;
        pin.canWrite = f->canWrite;
        pin.keep = std::move(f);
    }
    return pin;
}

}  // namespace platform::files
