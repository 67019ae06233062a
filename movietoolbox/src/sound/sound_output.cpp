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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    uint64_t pass = 0;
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
        ++o.pass;
    }
    // `old` closes here, outside the lock: a device drains what it holds.
}

// Floats to 16 bits, clipped, rounded to nearest; NaN is silence.
void ToPcm(const float* in, int16_t* out, size_t n) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128 lo = _mm_set1_ps(-1.0f), hi = _mm_set1_ps(1.0f), scale = _mm_set1_ps(32767.0f);
    auto one = [&](const float* p) {
        const __m128 v = _mm_loadu_ps(p);
        const __m128 c = _mm_and_ps(_mm_min_ps(_mm_max_ps(v, lo), hi), _mm_cmpord_ps(v, v));
        return _mm_cvtps_epi32(_mm_mul_ps(c, scale));
    };
    for (; i + 8 <= n; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(one(in + i), one(in + i + 4)));
#endif
    for (; i < n; ++i) {
        const float v = in[i] == in[i] ? std::clamp(in[i], -1.0f, 1.0f) : 0.0f;
        out[i] = int16_t(std::lrint(v * 32767.0f));
    }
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

uint64_t SoundOutputPass() {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    return o.pass;
}

bool OutputPending() {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    return !o.pending.empty();
}

void ReserveOutput(size_t frames) {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    if (o.sink) o.pending.reserve(frames * 2);
}

void FlushSoundOutput() {
    Output& o = Out();
    std::lock_guard<std::mutex> g(o.lock);
    ++o.pass;
    if (!o.sink || o.pending.empty()) return;
    // In pieces that stay in the cache.
    constexpr size_t kPiece = 32768;
    o.pcm.resize(std::min(o.pending.size(), kPiece));
    for (size_t from = 0; from < o.pending.size(); from += kPiece) {
        const size_t n = std::min(kPiece, o.pending.size() - from);
        ToPcm(o.pending.data() + from, o.pcm.data(), n);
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
