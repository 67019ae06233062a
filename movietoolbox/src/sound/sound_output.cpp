// The sound output: played movies' blocks are summed into a pending block
// and handed to the sink (a WAV file or the ALSA device) when the pass that
// played them ends.
#include "sound/sound_output.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "movietoolbox/errors.h"
#include "movietoolbox/sound_output.h"
#include "sound/sound_sink.h"

namespace mtb {
namespace {

struct Output {
    std::mutex lock;
    std::unique_ptr<SoundSink> sink;
    std::vector<float> pending;  // interleaved L, R
    std::vector<int16_t> pcm;
};

Output& Out() {
    static Output* o = new Output;  // outlives static destructors of callers
    return *o;
}

// A device's last blocks are played out before the process ends.
void CloseAtExit() {
    Output& o = Out();
    std::unique_ptr<SoundSink> sink;
    {
        std::lock_guard<std::mutex> g(o.lock);
        sink.swap(o.sink);
    }
}

void Replace(Output& o, std::unique_ptr<SoundSink> sink) {
    std::unique_ptr<SoundSink> old;
    {
        std::lock_guard<std::mutex> g(o.lock);
        old.swap(o.sink);
        o.sink = std::move(sink);
        o.pending.clear();
    }
    // `old` closes here, outside the lock: a device drains what it holds.
}

}  // namespace

bool SoundOutputOpen() {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    return o.sink && o.sink->Live();
}

void MixIntoOutput(const float* lr, size_t frames, size_t at) {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (!o.sink) return;
    std::vector<float>& pending = o.pending;
    if (pending.size() == at * 2) {  // the first block to reach these frames is copied
        pending.insert(pending.end(), lr, lr + frames * 2);
        return;
    }
    if (pending.size() < (at + frames) * 2) pending.resize((at + frames) * 2, 0.0f);
    float* p = pending.data() + at * 2;
    for (size_t i = 0; i < frames * 2; ++i) p[i] += lr[i];
}

void ReserveOutput(size_t frames) {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (o.sink) o.pending.reserve(frames * 2);
}

void FlushSoundOutput() {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (!o.sink || o.pending.empty()) return;
    // In pieces that stay in the cache.
    constexpr size_t kPiece = 32768;
    o.pcm.resize(std::min(o.pending.size(), kPiece));
    for (size_t from = 0; from < o.pending.size(); from += kPiece) {
        const size_t n = std::min(kPiece, o.pending.size() - from);
        const float* in = o.pending.data() + from;
        int16_t* out = o.pcm.data();
        for (size_t i = 0; i < n; ++i) {  // written so that it vectorises
            const float v = in[i] == in[i] ? std::min(std::max(in[i], -1.0f), 1.0f) * 32767.0f : 0.0f;  // NaN is silence
            out[i] = int16_t(int32_t(v + (v >= 0 ? 0.5f : -0.5f)));
        }
        if (!o.sink->Write(o.pcm.data(), n / 2)) break;
    }
    o.sink->EndOfBlock();
    o.pending.clear();
}

}  // namespace mtb

extern "C" {

OSErr MTBSetSoundOutputFile(const char* path) {
    mtb::Output& o = mtb::Out();
    mtb::Replace(o, nullptr);
    if (!path || !*path) return mtb::noErr;
    errno = 0;
    std::unique_ptr<mtb::SoundSink> sink = mtb::OpenWavSink(path);
    if (!sink) return errno == ENOENT ? mtb::fnfErr : errno == EACCES || errno == EPERM ? mtb::permErr : mtb::ioErr;
    mtb::Replace(o, std::move(sink));
    return mtb::noErr;
}

OSErr MTBSetSoundOutputDevice(const char* device) {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(mtb::CloseAtExit); });
    mtb::Replace(mtb::Out(), mtb::OpenAlsaSink(device ? device : ""));
    return mtb::noErr;
}

int64_t MTBSoundOutputFrames(void) {
    mtb::Output& o = mtb::Out();
    std::lock_guard<std::mutex> g(o.lock);
    return o.sink ? o.sink->Frames() : 0;
}

}  // extern "C"
