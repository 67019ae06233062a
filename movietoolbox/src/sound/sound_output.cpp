// WAV file sink. The header's sizes are rewritten after each block, so a
// reader sees a whole file even while a program is still playing.
#include "sound/sound_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "movietoolbox/errors.h"
#include "movietoolbox/sound_output.h"

namespace mtb {
namespace {

struct Output {
    std::mutex lock;
    int fd = -1;
    int64_t frames = 0;
    std::vector<float> pending;  // interleaved L, R
};

Output& Out() {
    static Output* o = new Output;  // outlives static destructors of callers
    return *o;
}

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

}  // namespace

bool SoundOutputOpen() {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    return o.fd >= 0;
}

void MixIntoOutput(const float* lr, size_t frames) {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (o.fd < 0) return;
    if (o.pending.size() < frames * 2) o.pending.resize(frames * 2, 0.0f);
    for (size_t i = 0; i < frames * 2; ++i) o.pending[i] += lr[i];
}

void FlushSoundOutput() {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (o.fd < 0 || o.pending.empty()) return;
    std::vector<int16_t> pcm(o.pending.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        const float v = std::isfinite(o.pending[i]) ? std::clamp(o.pending[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = int16_t(std::lrint(v * 32767.0f));  // little-endian hosts only
    }
    const int64_t frames = int64_t(pcm.size() / 2);
    if (WriteAll(o.fd, pcm.data(), pcm.size() * 2, off_t(44 + o.frames * 4))) {
        o.frames += frames;
        WriteHeader(o.fd, o.frames);
    }
    o.pending.clear();
}

}  // namespace mtb

extern "C" {

OSErr MTBSetSoundOutputFile(const char* path) {
    mtb::Output& o = mtb::Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (o.fd >= 0) close(o.fd);
    o.fd = -1;
    o.frames = 0;
    o.pending.clear();
    if (!path || !*path) return mtb::noErr;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno == ENOENT ? mtb::fnfErr : errno == EACCES || errno == EPERM ? mtb::permErr : mtb::ioErr;
    if (!mtb::WriteHeader(fd, 0)) {
        close(fd);
        return mtb::ioErr;
    }
    o.fd = fd;
    return mtb::noErr;
}

int64_t MTBSoundOutputFrames(void) {
    mtb::Output& o = mtb::Out();
    std::lock_guard<std::mutex> g(o.lock);
    return o.fd >= 0 ? o.frames : 0;
}

}  // extern "C"
