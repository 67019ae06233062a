// Sample description fields from the engine's native description structures.
#include "core/sample_description_fields.h"

#include <algorithm>
#include <cstring>

#include "core/quickdraw_colors.h"
#include "movietoolbox/media.h"

namespace qtmovie {
namespace {

// A counted string in a field of `available` bytes; none for an empty field.
std::optional<std::string> Counted(const uint8_t* counted, size_t available) {
    if (available == 0) return std::nullopt;
    const size_t n = std::min<size_t>(counted[0], available - 1);
    return std::string(reinterpret_cast<const char*>(counted + 1), n);
}

}  // namespace

std::optional<OSType> DescriptionFormat(const uint8_t* bytes, size_t size) {
    if (size < sizeof(SampleDescriptionHeader)) return std::nullopt;
    SampleDescriptionHeader head;
    std::memcpy(&head, bytes, sizeof head);
    return head.dataFormat;
}

std::optional<VideoFields> DecodeVideo(const uint8_t* bytes, size_t size) {
    if (size < sizeof(ImageDescription)) return std::nullopt;
    ImageDescription s;
    std::memcpy(&s, bytes, sizeof s);
    VideoFields v;
    v.vendor = s.vendor;
    v.temporalQuality = int32_t(s.temporalQuality);
    v.spatialQuality = int32_t(s.spatialQuality);
    v.width = s.width;
    v.height = s.height;
    v.horizontalResolution = s.hRes / 65536.0;
    v.verticalResolution = s.vRes / 65536.0;
    v.dataSize = s.dataSize;
    v.frameCount = s.frameCount;
    v.compressorName = Counted(s.name, sizeof s.name).value_or(std::string());
    v.depth = s.depth;
    return v;
}

std::optional<SoundFields> DecodeSound(const uint8_t* bytes, size_t size) {
    if (size < sizeof(SoundDescription)) return std::nullopt;
    SoundDescription s;
    std::memcpy(&s, bytes, sizeof s);
    return SoundFields{s.vendor, s.numChannels, s.sampleSize, s.sampleRate / 65536.0};
}

std::optional<TextFields> DecodeText(const uint8_t* bytes, size_t size) {
    const size_t fixed = offsetof(TextDescription, defaultFontName);
    if (size < fixed) return std::nullopt;
    TextDescription s;
    std::memcpy(&s, bytes, fixed);
    TextFields t;
    t.displayFlags = s.displayFlags;
    t.textJustification = s.textJustification;
    t.backgroundColor = ToHostColor({s.bgColor.red, s.bgColor.green, s.bgColor.blue});
    t.left = s.defaultTextBox.left;
    t.top = s.defaultTextBox.top;
    t.width = s.defaultTextBox.right - s.defaultTextBox.left;
    t.height = s.defaultTextBox.bottom - s.defaultTextBox.top;
    const ScrpSTElement& st = s.defaultStyle;
    t.textHeight = st.scrpHeight;
    t.textAscent = st.scrpAscent;
    t.textFontID = st.scrpFont;
    t.textSize = st.scrpSize;
    t.textColor = ToHostColor({st.scrpColor.red, st.scrpColor.green, st.scrpColor.blue});
    t.textFace = st.scrpFace;
    t.defaultFontName = Counted(bytes + fixed, size - fixed);
    return t;
}

std::optional<OSType> CodeAfterHeader(const uint8_t* bytes, size_t size, size_t at) {
    const size_t from = sizeof(SampleDescriptionHeader) + at;
    if (size < from + 4) return std::nullopt;
    const uint8_t* p = bytes + from;
    return OSType(p[0]) << 24 | OSType(p[1]) << 16 | OSType(p[2]) << 8 | OSType(p[3]);
}

}  // namespace qtmovie
