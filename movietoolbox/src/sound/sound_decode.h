// A sound media decoded whole through libavcodec (PCM of every layout,
// 'ima4', AAC and the rest it decodes), as stereo floats at the output
// rate, indexed by media time.
#pragma once
#include <vector>

#include "model/movie.h"

namespace mtb {

/// `lr` receives interleaved L, R frames at kOutputRate from media time 0:
/// mono goes to both sides, more than two channels keep the first two.
OSErr DecodeSoundMedia(const Media& media, std::vector<float>* lr);

}  // namespace mtb
