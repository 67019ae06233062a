// The decompressor for a format: the engine's own for 'raw ', 'rle ' and
// 'jpeg', libavcodec's for the rest.
#include "codecs/video_decoder.h"

namespace mtb {

bool HasVideoDecoder(OSType format) {
    return format == FourCC("raw ") || format == FourCC("rle ") || format == FourCC("jpeg") || LibavDecodes(format);
}

std::unique_ptr<VideoDecoder> MakeVideoDecoder(const SampleDescription& d, OSErr* err) {
    if (d.kind != DescriptionKind::Video) {
        *err = badImageDescription;
        return nullptr;
    }
    if (d.format == FourCC("raw ")) return MakeRawDecoder(d, err);
    if (d.format == FourCC("rle ")) return MakeRleDecoder(d, err);
    if (d.format == FourCC("jpeg")) return MakeJpegDecoder(d, err);
    if (LibavDecodes(d.format)) return MakeLibavDecoder(d, err);
    *err = noCodecErr;
    return nullptr;
}

}  // namespace mtb
