// One picture decoder (chosen at build time) on arbitrary bytes: it either
// refuses them or gives a whole image of a size it allows.
#include <cstdio>
#include <cstdlib>

#include "picture_codecs.h"

#define Decodepng DecodePng
#define Decodebmp DecodeBmp
#define Decodejpeg DecodeJpeg

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small pixel budget keeps each run fast; the limits are the same code.
    auto image = rbhost::codecs::RB_FUZZ_DECODER(std::span<const uint8_t>(data, size), uint64_t{1} << 20);
    if (image && (image->pixels.size() != size_t(image->width) * size_t(image->height) || image->width <= 0 ||
                  image->height <= 0)) {
        std::fprintf(stderr, "invariant broken: image size\n");
        std::abort();
    }
    return 0;
}
