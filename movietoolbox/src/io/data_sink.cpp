// File (temporary name, then rename) and memory sinks.
#include "io/data_sink.h"

#include "io/data_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mtb {
namespace {

constexpr size_t kBufferSize = 1 << 20;

// Reads `count` bytes of `source` at `offset` in pieces of `piece` and hands
// each to `put`; ioErr when the source runs out first.
template <class Put>
OSErr CopyThrough(const DataSource& source, uint64_t offset, uint64_t count, std::vector<uint8_t>& piece, Put put) {
    while (count) {
        const size_t n = size_t(std::min<uint64_t>(count, piece.size()));
        if (!source.ReadExact(offset, piece.data(), n)) return ioErr;
        if (OSErr e = put(piece.data(), n)) return e;
        offset += n, count -= n;
    }
    return noErr;
}

// The file a save replaces: a symbolic link is followed to its target (up to
// 40 links, relative ones from the link's folder), so the link stays a link.
std::string ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size()) return path;
        target.resize(size_t(n));
        if (target[0] != '/') {
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        path = std::move(target);
    }
    return path;
}

mode_t CurrentUmask() {
    // Read without changing it: umask() itself would race other threads' creations.
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return mode_t(mask);
    }
    return 022;
}

OSErr OpenError(int e) {
    return e == ENOENT || e == ENOTDIR ? dirNFErr : (e == EACCES || e == EPERM || e == EROFS ? permErr : ioErr);
}

class FileSink final : public DataSink {
public:
    // `tempPath` empty: an unnamed file (O_TMPFILE) given a name only on Commit,
    // so a save killed half way leaves nothing behind.
    FileSink(int fd, std::string tempPath, std::string dir, std::string target)
        : fd_(fd), tempPath_(std::move(tempPath)), dir_(std::move(dir)), target_(std::move(target)) {
        buffer_.reserve(kBufferSize);
    }
    ~FileSink() override {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    OSErr Write(const void* data, size_t count) override {
        if (failed_) return ioErr;
        const auto* p = static_cast<const uint8_t*>(data);
        if (buffer_.size() + count > kBufferSize) {
            if (OSErr e = Flush()) return e;
            if (count >= kBufferSize) {
                if (OSErr e = WriteFd(bufferStart_, p, count)) return e;
                bufferStart_ += count;
                return noErr;
            }
        }
        buffer_.insert(buffer_.end(), p, p + count);
        return noErr;
    }

    OSErr WriteAt(uint64_t offset, const void* data, size_t count) override {
        if (failed_) return ioErr;
        if (offset + count > Position()) return paramErr;
        const auto* p = static_cast<const uint8_t*>(data);
        // The part still in the buffer is patched there, the rest on disk.
        while (count && offset < bufferStart_) {
            const size_t n = size_t(std::min<uint64_t>(count, bufferStart_ - offset));
            if (OSErr e = WriteFd(offset, p, n)) return e;
            offset += n, p += n, count -= n;
        }
        if (count) std::memcpy(buffer_.data() + (offset - bufferStart_), p, count);
        return noErr;
    }

    OSErr Skip(uint64_t count) override {
        if (OSErr e = Flush()) return e;
        bufferStart_ += count;
        // Extending the file now keeps a hole at the very end sized correctly.
        if (::ftruncate(fd_, off_t(bufferStart_)) != 0) return Fail();
        return noErr;
    }

    uint64_t Position() const override { return bufferStart_ + buffer_.size(); }

    OSErr CopyFrom(const DataSource& source, uint64_t offset, uint64_t count) override {
        if (failed_) return ioErr;
        if (offset > source.Size() || count > source.Size() - offset) return ioErr;
        if (OSErr e = Flush()) return e;
        const int from = source.Descriptor();
        if (from >= 0 && std::find(refused_.begin(), refused_.end(), from) == refused_.end()) {
            auto in = off_t(offset);
            auto out = off_t(bufferStart_);
            while (count) {
                const size_t n = size_t(std::min<uint64_t>(count, kWritebackStep));
                const ssize_t done = ::copy_file_range(from, &in, fd_, &out, n, 0);
                if (done < 0 && errno == EINTR) continue;
                if (done < 0 && KernelCannot(errno)) {
                    refused_.push_back(from);  // the pair will not change: no need to ask again
                    break;
                }
                if (done < 0) return Fail();
                if (done == 0) break;  // cut under us, or a file system that copies nothing: the reads will tell
                count -= uint64_t(done);
                StartWriteback(uint64_t(out));
            }
            offset = uint64_t(in);
            bufferStart_ = uint64_t(out);
            if (!count) return noErr;
        }
        if (copyPiece_.empty()) copyPiece_.resize(kBufferSize);
        return CopyThrough(source, offset, count, copyPiece_, [this](const uint8_t* p, size_t n) -> OSErr {
            if (OSErr e = WriteFd(bufferStart_, p, n)) return e;
            bufferStart_ += n;
            return noErr;
        });
    }

    OSErr Commit() override {
        if (OSErr e = Flush()) return e;
        if (::fsync(fd_) != 0) return Fail();
        if (tempPath_.empty()) {
            // Named just before the rename; a failure between the two is cleaned up below.
            std::string temp;
            for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
                std::string name = dir_ + "/." + Leaf(target_) + "." + std::to_string(::getpid()) + "." +
                                   std::to_string(attempt) + ".tmp";
                const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
                if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) temp = name;
                else if (errno != EEXIST) return Fail();
            }
            if (temp.empty()) return Fail();
            tempPath_ = std::move(temp);
        }
        if (::close(fd_) != 0) {
            fd_ = -1;
            return Fail();
        }
        fd_ = -1;
        if (::rename(tempPath_.c_str(), target_.c_str()) != 0) return Fail();
        committed_ = true;
        return noErr;
    }

    static std::string Leaf(const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

private:
    // What copy_file_range says when it cannot copy between these two files
    // at all (other file systems, an old kernel, a file system without it),
    // as opposed to a failure of the disk.
    static bool KernelCannot(int e) {
        return e == EXDEV || e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EBADF || e == EPERM ||
               e == ETXTBSY;
    }

    OSErr Fail() {
        failed_ = true;
        return errno == EACCES || errno == EPERM ? permErr : ioErr;
    }

    OSErr WriteFd(uint64_t offset, const uint8_t* p, size_t count) {
        while (count) {
            const ssize_t n = ::pwrite(fd_, p, count, off_t(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Fail();
            p += n, offset += uint64_t(n), count -= size_t(n);
        }
        StartWriteback(offset);
        return noErr;
    }

    // Hands what was written so far to the disk every few MiB, without waiting,
    // so the fsync of Commit finds little left to write (and a large file
    // does not pile up in dirty pages).
    void StartWriteback(uint64_t upTo) {
        if (upTo < writebackFrom_ + kWritebackStep) return;
        ::sync_file_range(fd_, off_t(writebackFrom_), off_t(upTo - writebackFrom_), SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = upTo;
    }

    OSErr Flush() {
        if (failed_) return ioErr;
        if (buffer_.empty()) return noErr;
        if (OSErr e = WriteFd(bufferStart_, buffer_.data(), buffer_.size())) return e;
        bufferStart_ += buffer_.size();
        buffer_.clear();
        return noErr;
    }

    int fd_;
    std::string tempPath_;
    std::string dir_;
    std::string target_;
    std::vector<uint8_t> buffer_;
    uint64_t bufferStart_ = 0;
    std::vector<uint8_t> copyPiece_;
    static constexpr uint64_t kWritebackStep = 16u << 20;
    uint64_t writebackFrom_ = 0;  // the bytes before it went to StartWriteback
    std::vector<int> refused_;  // sources the kernel would not copy from into this file
    bool failed_ = false;
    bool committed_ = false;
};

}  // namespace

std::string FileSinkTarget(const std::string& path) { return ResolveLinks(path); }

std::unique_ptr<DataSink> CreateFileSink(const std::string& requested, OSErr* err, FileAccess access) {
    const std::string path = ResolveLinks(requested);
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") {
        *err = bdNamErr;
        return nullptr;
    }
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) {
        *err = notAFileErr;  // a folder is never replaced by a file
        return nullptr;
    }
    std::string temp;
    int fd = -1;
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (fd < 0) {
        temp = dir + "/." + leaf + ".XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
    }
    if (fd < 0) {
        *err = OpenError(errno);
        return nullptr;
    }
    if (access == FileAccess::kPrivate) {
        ::fchmod(fd, 0600);
    } else if (replacing) {
        // The replacement keeps the old file's owner (where we may) and mode.
        // Set-id bits only survive with the owner they were set for.
        const bool owner = ::fchown(fd, old.st_uid, old.st_gid) == 0;
        if (!owner) (void)!::fchown(fd, uid_t(-1), old.st_gid);  // at least the group, where we are in it
        ::fchmod(fd, old.st_mode & (owner ? 07777 : 0777));
    } else {
        ::fchmod(fd, 0666 & ~CurrentUmask());
    }
    *err = noErr;
    return std::make_unique<FileSink>(fd, std::move(temp), dir, path);
}

OSErr DataSink::CopyFrom(const DataSource& source, uint64_t offset, uint64_t count) {
    if (offset > source.Size() || count > source.Size() - offset) return ioErr;
    std::vector<uint8_t> piece(size_t(std::min<uint64_t>(count, kBufferSize)));
    return CopyThrough(source, offset, count, piece, [this](const uint8_t* p, size_t n) -> OSErr { return Write(p, n); });
}

OSErr MemorySink::Write(const void* data, size_t count) {
    if (count > limit_ - std::min<uint64_t>(limit_, bytes_.size())) return memFullErr;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
    return noErr;
}

OSErr MemorySink::WriteAt(uint64_t offset, const void* data, size_t count) {
    if (offset + count > bytes_.size()) return paramErr;
    if (count) std::memcpy(bytes_.data() + offset, data, count);
    return noErr;
}

OSErr MemorySink::Skip(uint64_t count) {
    if (count > limit_ - std::min<uint64_t>(limit_, bytes_.size())) return memFullErr;
    bytes_.resize(bytes_.size() + size_t(count));
    return noErr;
}

}  // namespace mtb
