// File (temporary name, then rename) and memory sinks.
#include "io/data_sink.h"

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

class FileSink final : public DataSink {
public:
    FileSink(int fd, std::string tempPath, std::string target)
        : fd_(fd), tempPath_(std::move(tempPath)), target_(std::move(target)) {
        buffer_.reserve(kBufferSize);
    }
    ~FileSink() override {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(tempPath_.c_str());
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

    OSErr Commit() override {
        if (OSErr e = Flush()) return e;
        if (::fsync(fd_) != 0) return Fail();
        if (::close(fd_) != 0) {
            fd_ = -1;
            return Fail();
        }
        fd_ = -1;
        if (::rename(tempPath_.c_str(), target_.c_str()) != 0) return Fail();
        committed_ = true;
        return noErr;
    }

private:
    OSErr Fail() {
        failed_ = true;
        return errno == ENOSPC ? ioErr : (errno == EACCES || errno == EPERM ? permErr : ioErr);
    }

    OSErr WriteFd(uint64_t offset, const uint8_t* p, size_t count) {
        while (count) {
            const ssize_t n = ::pwrite(fd_, p, count, off_t(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Fail();
            p += n, offset += uint64_t(n), count -= size_t(n);
        }
        return noErr;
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
    std::string target_;
    std::vector<uint8_t> buffer_;
    uint64_t bufferStart_ = 0;
    bool failed_ = false;
    bool committed_ = false;
};

}  // namespace

std::unique_ptr<DataSink> CreateFileSink(const std::string& path, OSErr* err) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.empty()) {
        *err = bdNamErr;
        return nullptr;
    }
    std::string temp = dir + "/." + leaf + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *err = errno == ENOENT || errno == ENOTDIR ? dirNFErr : (errno == EACCES ? permErr : ioErr);
        return nullptr;
    }
    ::fchmod(fd, 0644);
    *err = noErr;
    return std::make_unique<FileSink>(fd, std::move(temp), path);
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
