// Video sample descriptions from arbitrary bytes handed to the
// decompressors (libavcodec's included, with the description's 'avcC',
// 'hvcC', 'esds' ... as extradata): the first four bytes are the format
// (the low bits of the first pick one of the formats below when it names
// none we decode), the next two the size of the description's body, the
// rest the body and then samples split at 0xFF 0xFE marks.
#include <cstdint>
#include <vector>

#include "codecs/video_decoder.h"
#include "fuzz_check.h"

using namespace mtb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    static const char* formats[] = {"avc1", "hvc1", "mp4v", "apcn", "ap4h", "mjpa", "png ", "jpeg", "rle ", "raw "};
    OSType format = OSType(data[0]) << 24 | OSType(data[1]) << 16 | OSType(data[2]) << 8 | data[3];
    if (!HasVideoDecoder(format)) {
        const char* f = formats[data[0] % (sizeof formats / sizeof formats[0])];
        format = OSType(uint8_t(f[0])) << 24 | OSType(uint8_t(f[1])) << 16 | OSType(uint8_t(f[2])) << 8 | uint8_t(f[3]);
    }
    const size_t bodySize = std::min<size_t>(size - 6, size_t(data[4]) << 8 | data[5]);
    SampleDescription d = ParseSampleDescription(FourCC("vide"), format, data + 6, bodySize);
    if (d.kind == DescriptionKind::Video) {  // keep the pictures small
        d.video.width = uint16_t(d.video.width % 257);
        d.video.height = uint16_t(d.video.height % 257);
    }
    OSErr err = noErr;
    auto decoder = MakeVideoDecoder(d, &err);
    if (!decoder) return 0;
    const uint8_t* p = data + 6 + bodySize;
    const uint8_t* end = data + size;
    int64_t pts = 0;
    for (int samples = 0; p < end && samples < 8; ++samples) {
        const uint8_t* q = p;
        while (q + 1 < end && !(q[0] == 0xFF && q[1] == 0xFE)) ++q;
        if (q + 1 >= end) q = end;
        decoder->Send(p, size_t(q - p), pts++, samples == 0);
        ArgbFrame frame;
        int64_t got = 0;
        while (decoder->Receive(0, &frame, &got))
            Require(frame.pixels.size() == size_t(frame.width) * size_t(frame.height) * 4, "pixels fill the picture");
        p = q + 2;
    }
    decoder->Send(nullptr, 0, 0, false);
    ArgbFrame frame;
    int64_t got = 0;
    while (decoder->Receive(0, &frame, &got)) {
    }
    return 0;
}
