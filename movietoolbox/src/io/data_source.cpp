// File and memory byte sources.
#include "io/data_source.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mtb {
namespace {

class FileSource final : public DataSource {
public:
    FileSource(int fd, const struct stat& st, std::string path)
        : fd_(fd), size_(uint64_t(st.st_size)), device_(st.st_dev), inode_(st.st_ino), path_(std::move(path)) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t offset, void* dst, size_t count) const override {
        if (offset >= size_) return 0;
        if (count > size_ - offset) count = size_t(size_ - offset);
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, static_cast<char*>(dst) + done, count - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        return done;
    }

    int Descriptor() const override { return fd_; }

    const std::string& path() const { return path_; }
    bool Is(dev_t device, ino_t inode) const { return device == device_ && inode == inode_; }

private:
    int fd_;
    uint64_t size_;
    dev_t device_;
    ino_t inode_;
    std::string path_;
};

class MemorySource final : public DataSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* dst, size_t count) const override {
        if (offset >= bytes_.size()) return 0;
        if (count > bytes_.size() - offset) count = size_t(bytes_.size() - offset);
        if (count) std::memcpy(dst, bytes_.data() + offset, count);
        return count;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

OSErr ErrnoToOSErr(int e) {
    switch (e) {
        case ENOENT: return fnfErr;
        case ENOTDIR: return dirNFErr;
        case EACCES:
        case EPERM: return permErr;
        case ENAMETOOLONG: return bdNamErr;
        default: return ioErr;
    }
}

}  // namespace

std::shared_ptr<DataSource> OpenFileSource(const std::string& path, OSErr* err) {
    // Non-blocking, so a name that leads to a pipe fails instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *err = ErrnoToOSErr(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *err = S_ISDIR(st.st_mode) ? fnfErr : ioErr;
        return nullptr;
    }
    *err = noErr;
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    return std::make_shared<FileSource>(fd, st, ec ? path : std::move(absolute));
}

std::shared_ptr<DataSource> MakeMemorySource(std::vector<uint8_t> bytes) {
    return std::make_shared<MemorySource>(std::move(bytes));
}

const std::vector<uint8_t>* MemoryBytes(const DataSource& source) {
    const auto* memory = dynamic_cast<const MemorySource*>(&source);
    return memory ? &memory->bytes() : nullptr;
}

const std::string* FilePathOf(const DataSource& source) {
    const auto* file = dynamic_cast<const FileSource*>(&source);
    return file ? &file->path() : nullptr;
}

bool IsSameFile(const DataSource& source, const std::string& path) {
    const auto* file = dynamic_cast<const FileSource*>(&source);
    struct stat st {};
    return file && ::stat(path.c_str(), &st) == 0 && file->Is(st.st_dev, st.st_ino);
}

}  // namespace mtb
