// File and memory byte sources.
#include "io/data_source.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mtb {
namespace {

class FileSource final : public DataSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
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

private:
    int fd_;
    uint64_t size_;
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    return std::make_shared<FileSource>(fd, uint64_t(st.st_size));
}

std::shared_ptr<DataSource> MakeMemorySource(std::vector<uint8_t> bytes) {
    return std::make_shared<MemorySource>(std::move(bytes));
}

const std::vector<uint8_t>* MemoryBytes(const DataSource& source) {
    const auto* memory = dynamic_cast<const MemorySource*>(&source);
    return memory ? &memory->bytes() : nullptr;
}

}  // namespace mtb
