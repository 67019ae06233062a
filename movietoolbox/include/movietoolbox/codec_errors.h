// Result codes of the image codecs and the Image Compression Manager,
// with the numbers the QuickTime API publishes.
#pragma once
#include "movietoolbox/types.h"

namespace mtb {

enum : OSErr {
    codecErr = -8960,
    noCodecErr = -8961,
    codecUnimpErr = -8962,
    codecSizeErr = -8963,
    codecBadDataErr = -8969,
};

}  // namespace mtb
