// Where the mixed blocks go: a WAV file or the ALSA device. Sinks take
// 16-bit stereo frames at kOutputRate; a write never waits on a device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace mtb {

class SoundSink {
public:
    virtual ~SoundSink() = default;
    /// Takes `frames` interleaved L, R frames; false when the sink has failed.
    virtual bool Write(const int16_t* lr, size_t frames) = 0;
    /// The writes since the last call make one block (a file brings its header up to date).
    virtual void EndOfBlock() {}
    /// False once the sink knows it can never play (no device).
    virtual bool Live() const { return true; }
    /// Frames the sink has taken.
    virtual int64_t Frames() const = 0;
};

/// A WAV file at `path`, or nullptr with errno set.
std::unique_ptr<SoundSink> OpenWavSink(const std::string& path);
/// The ALSA device `device` ("default" when empty), opened on the first
/// write by a thread of its own; when it cannot be opened, one message says
/// so on stderr and the sound is dropped.
std::unique_ptr<SoundSink> OpenAlsaSink(const std::string& device);

}  // namespace mtb
