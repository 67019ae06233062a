// A sound media decoded whole through libavcodec (PCM of every layout,
// 'ima4', AAC and the rest it decodes), as stereo floats at the output
// rate, indexed by media time.
#pragma once
#include <memory>
#include <thread>

#include "model/movie.h"

namespace mtb {

/// `Frames()` holds interleaved L, R frames at kOutputRate from media time
/// 0: mono goes to both sides, more than two channels keep the first two.
/// The packets are read when decoding starts; threads of the decoding's own
/// decode and convert them, so playing can begin before the whole media is
/// decoded.
class DecodedSound {
public:
    static std::shared_ptr<DecodedSound> Start(const Media& media);
    ~DecodedSound();
    DecodedSound(const DecodedSound&) = delete;
    DecodedSound& operator=(const DecodedSound&) = delete;
    /// Waits until `frames` frames are decoded or the decoding ended; the
    /// frames there are, which stay where they are.
    size_t WaitFor(size_t frames);
    const float* Frames() const;

private:
    DecodedSound() = default;
    struct Job;
    std::unique_ptr<Job> job_;
    std::thread decoding_, converting_;
};

}  // namespace mtb
