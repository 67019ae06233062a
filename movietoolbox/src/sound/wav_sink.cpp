// WAV file sink. The header's sizes are rewritten after each block, so a
// reader sees a whole file even while a program is still playing.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sound/sound_output.h"
#include "sound/sound_sink.h"

namespace mtb {
namespace {

void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool WriteAll(int fd, const void* data, size_t size, off_t at) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size) {
        const ssize_t n = pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

bool WriteHeader(int fd, int64_t frames) {
    const uint64_t data = uint64_t(frames) * 4;
    const uint32_t dataSize = data > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : uint32_t(data);
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    PutLe(h + 4, 36 + dataSize, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, 1, 2);  // PCM
    PutLe(h + 22, 2, 2);
    PutLe(h + 24, kOutputRate, 4);
    PutLe(h + 28, kOutputRate * 4, 4);
    PutLe(h + 32, 4, 2);
    PutLe(h + 34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, dataSize, 4);
    return WriteAll(fd, h, sizeof h, 0);
}

class WavSink final : public SoundSink {
public:
    explicit WavSink(int fd) : fd_(fd) {}
    ~WavSink() override { close(fd_); }
    bool Write(const int16_t* lr, size_t frames) override {  // little-endian hosts only
        if (!WriteAll(fd_, lr, frames * 4, off_t(44 + frames_ * 4))) return false;
        frames_ += int64_t(frames);
        return true;
    }
    void EndOfBlock() override { WriteHeader(fd_, frames_); }
    int64_t Frames() const override { return frames_; }

private:
    int fd_;
    int64_t frames_ = 0;
};

}  // namespace

std::unique_ptr<SoundSink> OpenWavSink(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    if (!WriteHeader(fd, 0)) {
        const int e = errno;
        close(fd);
        errno = e ? e : EIO;
        return nullptr;
    }
    return std::make_unique<WavSink>(fd);
}

}  // namespace mtb
