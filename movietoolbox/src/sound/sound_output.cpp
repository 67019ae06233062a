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

void MixIntoOutput(const float* lr, size_t frames) {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (!o.sink) return;
    if (o.pending.size() < frames * 2) o.pending.resize(frames * 2, 0.0f);
    float* p = o.pending.data();
    for (size_t i = 0; i < frames * 2; ++i) p[i] += lr[i];
}

void FlushSoundOutput() {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (!o.sink || o.pending.empty()) return;
    o.pcm.resize(o.pending.size());
    const float* in = o.pending.data();
    int16_t* out = o.pcm.data();
    for (size_t i = 0; i < o.pcm.size(); ++i) {
        const float v = in[i] == in[i] ? std::clamp(in[i], -1.0f, 1.0f) : 0.0f;  // NaN is silence
        out[i] = int16_t(std::lrint(v * 32767.0f));
    }
    o.sink->Write(o.pcm.data(), o.pcm.size() / 2);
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
