// The PICT reader from arbitrary bytes (a picture handle's contents): the
// picture is refused or gives pixels filling its frame; what it gives,
// written as a picture again, reads back to the same pixels.
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "quickdraw/pict.h"

using namespace mtb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ArgbFrame image;
    if (!qd::DecodePict(data, size, &image, 1 << 20)) return 0;
    Require(image.width > 0 && image.height > 0 && image.pixels.size() == size_t(image.width) * image.height * 4,
            "pixels fill the frame");
    const std::vector<uint8_t> again = qd::EncodePict(image);
    ArgbFrame back;
    Require(qd::DecodePict(again.data(), again.size(), &back, 1 << 20), "a written picture reads");
    Require(back.width == image.width && back.height == image.height, "the same frame");
    for (size_t i = 0; i < image.pixels.size(); i += 4)
        Require(back.pixels[i + 1] == image.pixels[i + 1] && back.pixels[i + 2] == image.pixels[i + 2] &&
                    back.pixels[i + 3] == image.pixels[i + 3],
                "the same colours");
    return 0;
}
