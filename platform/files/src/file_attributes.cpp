// GetFileAttributesA and GetCompressedFileSizeA from stat, statx attributes
// and, where statx does not report them, the inode flags.
#include "file_attributes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win32_errors.h"

namespace platform::files {

namespace detail {

namespace {

// Inode flags through the ioctl, for file systems whose statx leaves them out.
void ReadInodeFlags(const char* name, FileFacts* facts) {
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        facts->compressed = facts->compressed || (flags & FS_COMPR_FL);
        facts->encrypted = facts->encrypted || (flags & FS_ENCRYPT_FL);
        facts->immutable = facts->immutable || (flags & FS_IMMUTABLE_FL);
    }
    ::close(fd);
}

const char* Leaf(const char* name) {
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

}  // namespace

bool ReadFacts(const char* name, FileFacts* facts) {
    struct statx sx;
    if (statx(AT_FDCWD, name, 0, STATX_BASIC_STATS, &sx) != 0) return false;
    if (::stat(name, &facts->st) != 0) return false;
    const auto known = sx.stx_attributes_mask;
    const auto set = sx.stx_attributes;
    facts->compressed = set & STATX_ATTR_COMPRESSED;
    facts->encrypted = set & STATX_ATTR_ENCRYPTED;
    facts->immutable = set & STATX_ATTR_IMMUTABLE;
    const auto wanted = STATX_ATTR_COMPRESSED | STATX_ATTR_ENCRYPTED | STATX_ATTR_IMMUTABLE;
    if ((known & wanted) != wanted && (S_ISREG(facts->st.st_mode) || S_ISDIR(facts->st.st_mode)))
        ReadInodeFlags(name, facts);
    return true;
}

DWORD AttributesOf(const FileFacts& facts, const char* leaf) {
    DWORD a = 0;
    if (S_ISDIR(facts.st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(facts.st.st_mode)) a |= FILE_ATTRIBUTE_ARCHIVE;
    if ((facts.st.st_mode & 0222) == 0 || facts.immutable) a |= FILE_ATTRIBUTE_READONLY;
    if (leaf[0] == '.' && std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0)
        a |= FILE_ATTRIBUTE_HIDDEN;
    if (facts.compressed) a |= FILE_ATTRIBUTE_COMPRESSED;
    if (facts.encrypted) a |= FILE_ATTRIBUTE_ENCRYPTED;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

int64_t LengthOf(const FileFacts& facts) { return S_ISDIR(facts.st.st_mode) ? 0 : facts.st.st_size; }

FILETIME FileTimeOf(const struct timespec& t) {
    // 100-ns intervals since 1601-01-01.
    const uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                           static_cast<uint64_t>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace detail

using namespace detail;

DWORD GetFileAttributesA(const char* name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    FileFacts facts;
    if (!*name || !ReadFacts(name, &facts)) {
        const int e = *name ? errno : ENOENT;
        SetLastError(e == ENOENT ? MissingPathError(name) : ErrorFromErrno(e));
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(ERROR_SUCCESS);
    return AttributesOf(facts, Leaf(name));
}

DWORD GetCompressedFileSizeA(const char* name, DWORD* sizeHigh) {
    FileFacts facts;
    if (!name || !*name || !ReadFacts(name, &facts)) {
        const int e = name && *name ? errno : ENOENT;
        SetLastError(!name ? ERROR_INVALID_PARAMETER
                           : e == ENOENT ? MissingPathError(name) : ErrorFromErrno(e));
        return INVALID_FILE_SIZE;
    }
    // The blocks allocated, but never more than the length: a small file's
    // last block is not all its own.
    const int64_t length = LengthOf(facts);
    const int64_t allocated = static_cast<int64_t>(facts.st.st_blocks) * 512;
    const uint64_t size = static_cast<uint64_t>(allocated < length ? allocated : length);
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

}  // namespace platform::files
