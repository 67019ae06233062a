// Conversion of decoded planes into A,R,G,B with libswscale, the way
// ffmpeg's scale filter converts a frame to B,G,R,A: bicubic, the frame's
// colour matrix (BT.601 when it names none) and its range when it names
// one; R,G,B sources are converted as they are.
#pragma once
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "codecs/argb_frame.h"

struct SwsContext;

namespace mtb {

class SwsConverter {
public:
    SwsConverter() = default;
    SwsConverter(const SwsConverter&) = delete;
    SwsConverter& operator=(const SwsConverter&) = delete;
    ~SwsConverter();
    /// False when libswscale cannot convert the format.
    bool Convert(const uint8_t* const planes[], const int strides[], AVPixelFormat format, int width, int height,
                 AVColorSpace space, AVColorRange range, ArgbFrame* out);

private:
    SwsContext* sws_ = nullptr;
    std::vector<uint8_t> scratch_;  // padded B,G,R,A rows
};

}  // namespace mtb
