// The Animation ('rle ') and 'raw ' decoders from arbitrary bytes: the
// first byte picks the depth (and the codec), the next two the width and
// height, the rest is split into samples at 0xFF 0xFE marks and decoded in
// order. Every picture has the description's size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "codecs/video_decoder.h"
#include "fuzz_check.h"

using namespace mtb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const int16_t depths[] = {1, 2, 4, 8, 16, 24, 32, 33, 34, 36, 40};
    SampleDescription d;
    d.kind = DescriptionKind::Video;
    d.format = data[0] & 0x80 ? FourCC("raw ") : FourCC("rle ");
    d.video.depth = depths[(data[0] & 0x7F) % (sizeof depths / sizeof depths[0])];
    d.video.width = uint16_t(1 + data[1] % 64);
    d.video.height = uint16_t(1 + data[2] % 64);
    OSErr err = noErr;
    auto decoder = MakeVideoDecoder(d, &err);
    Require(decoder != nullptr, "every depth has a decoder");
    const uint8_t* p = data + 3;
    const uint8_t* end = data + size;
    int64_t pts = 0;
    while (p <= end) {
        const uint8_t* q = p;
        while (q + 1 < end && !(q[0] == 0xFF && q[1] == 0xFE)) ++q;
        if (q + 1 >= end) q = end;
        decoder->Send(p, size_t(q - p), pts, pts == 0);
        ArgbFrame frame;
        int64_t got = 0;
        while (decoder->Receive(0, &frame, &got))
            Require(frame.width == d.video.width && frame.height == d.video.height &&
                        frame.pixels.size() == size_t(frame.width) * frame.height * 4,
                    "a picture of the description's size");
        ++pts;
        if (q >= end) break;
        p = q + 2;
    }
    return 0;
}
