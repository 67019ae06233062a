// Native sample descriptions: the model's fields laid into the structures
// callers dereference, in native byte order; the bytes after a kind's
// fixed fields (codec extensions, a time code's source reference, the
// whole body of other kinds) stay as in the file.
#include "api/media_descriptions.h"

#include <algorithm>
#include <cstring>

#include "io/byte_reader.h"
#include "text/text_sample.h"
#include "movietoolbox/time_codes.h"

namespace mtb {
namespace {

template <typename T>
std::vector<uint8_t> WithTail(const T& fixed, size_t fixedSize, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> out(fixedSize + tail.size());
    std::memcpy(out.data(), &fixed, fixedSize);
    std::copy(tail.begin(), tail.end(), out.begin() + fixedSize);
    const int32_t size = int32_t(out.size());
    std::memcpy(out.data(), &size, 4);  // every structure starts with its size
    return out;
}

template <typename T>
void FillHeader(T& s, const SampleDescription& d) {
    s.dataFormat = d.format;
    s.dataRefIndex = int16_t(d.dataRefIndex);
}

std::vector<uint8_t> Video(const SampleDescription& d) {
    ::ImageDescription s{};
    const VideoDescription& v = d.video;
    s.cType = d.format;
    s.dataRefIndex = int16_t(d.dataRefIndex);
    s.version = int16_t(v.version);
    s.revisionLevel = int16_t(v.revision);
    s.vendor = v.vendor;
    s.temporalQuality = v.temporalQuality;
    s.spatialQuality = v.spatialQuality;
    s.width = int16_t(v.width);
    s.height = int16_t(v.height);
    s.hRes = v.hRes;
    s.vRes = v.vRes;
    s.dataSize = int32_t(v.dataSize);
    s.frameCount = int16_t(v.frameCount);
    const size_t n = std::min<size_t>(v.compressorName.size(), 31);
    s.name[0] = uint8_t(n);
    std::memcpy(s.name + 1, v.compressorName.data(), n);
    s.depth = v.depth;
    s.clutID = v.clutId;
    return WithTail(s, sizeof s, d.extensions);
}

std::vector<uint8_t> Sound(const SampleDescription& d) {
    ::SoundDescription s{};
    FillHeader(s, d);
    const mtb::SoundDescription& a = d.sound;
    s.version = int16_t(a.version);
    s.revlevel = int16_t(a.revision);
    s.vendor = a.vendor;
    s.numChannels = int16_t(a.version == 2 ? a.channels32 : a.channels);
    s.sampleSize = int16_t(a.version == 2 ? a.bitsPerChannel : a.sampleSize);
    s.compressionID = a.compressionId;
    s.packetSize = int16_t(a.packetSize);
    const double rate = a.Rate() * 65536.0;
    s.sampleRate = rate >= 4294967295.0 ? 0xffffffffu : uint32_t(rate);
    return WithTail(s, sizeof s, d.extensions);
}

std::vector<uint8_t> TimeCode(const SampleDescription& d) {
    ::TimeCodeDescription s{};
    FillHeader(s, d);
    const TimeCodeDef& def = d.timeCode.def;
    s.flags = int32_t(d.timeCode.reserved);
    s.tcFlags = def.flags;
    s.fTimeScale = def.fTimeScale;
    s.frameDuration = def.frameDuration;
    s.numFrames = def.numFrames;
    const size_t fixed = offsetof(::TimeCodeDescription, srcRef);
    std::vector<uint8_t> tail = d.timeCode.sourceReference;
    if (tail.empty()) tail.assign(4, 0);
    return WithTail(s, fixed, tail);
}

std::vector<uint8_t> Base(const SampleDescription& d) {
    ::SampleDescriptionHeader s{};
    FillHeader(s, d);
    return WithTail(s, sizeof s, d.extensions);
}

// A 'text' description from the file's fields (after the common header):
// display flags, justification, background colour, default box, 8
// reserved bytes (kept as the style's start, height and ascent), font
// number, 16-bit face, a reserved byte, 16 bits kept as the size, the text
// colour and the font name.
bool Text(const SampleDescription& d, std::vector<uint8_t>* out) {
    ByteReader r(d.extensions.data(), d.extensions.size());
    ::TextDescription s{};
    FillHeader(s, d);
    s.displayFlags = r.I32();
    s.textJustification = r.I32();
    s.bgColor = {r.U16(), r.U16(), r.U16()};
    s.defaultTextBox = {int16_t(r.U16()), int16_t(r.U16()), int16_t(r.U16()), int16_t(r.U16())};
    ScrpSTElement& st = s.defaultStyle;
    st.scrpStartChar = r.I32();
    st.scrpHeight = int16_t(r.U16());
    st.scrpAscent = int16_t(r.U16());
    st.scrpFont = int16_t(r.U16());
    // Our earlier files kept an 8-bit face and a pad byte here.
    st.scrpFace = IsLegacyTextDescription(d.extensions) ? r.U8() : uint8_t(r.U16());
    r.U8();
    st.scrpSize = int16_t(r.U16());
    st.scrpColor = {r.U16(), r.U16(), r.U16()};
    if (!r.ok()) return false;
    const size_t fixed = offsetof(::TextDescription, defaultFontName);
    const size_t nameLength = r.remaining() ? std::min<size_t>(*r.cursor(), r.remaining() - 1) : 0;
    std::vector<uint8_t> tail{uint8_t(nameLength)};
    if (nameLength) tail.insert(tail.end(), r.cursor() + 1, r.cursor() + 1 + nameLength);
    *out = WithTail(s, fixed, tail);
    return true;
}

template <typename T>
T Load(const uint8_t* bytes) {
    T s;
    std::memcpy(&s, bytes, sizeof s);
    return s;
}

}  // namespace

std::vector<uint8_t> NativeDescription(const SampleDescription& d, OSType) {
    switch (d.kind) {
        case DescriptionKind::Video: return Video(d);
        case DescriptionKind::Sound: return Sound(d);
        case DescriptionKind::TimeCode: return TimeCode(d);
        case DescriptionKind::Base: break;
    }
    std::vector<uint8_t> text;
    if (d.format == FourCC("text") && Text(d, &text)) return text;
    return Base(d);
}

bool DescriptionFromNative(const uint8_t* bytes, size_t size, OSType handlerType, SampleDescription* out) {
    if (!bytes || size < sizeof(::SampleDescriptionHeader)) return false;
    const auto head = Load<::SampleDescriptionHeader>(bytes);
    if (head.descSize < int32_t(sizeof head) || size_t(head.descSize) > size) return false;
    size = size_t(head.descSize);
    SampleDescription d;
    d.format = head.dataFormat;
    d.dataRefIndex = head.dataRefIndex > 0 ? uint16_t(head.dataRefIndex) : 1;
    auto tail = [&](size_t from) { return std::vector<uint8_t>(bytes + from, bytes + size); };
    if (handlerType == FourCC("vide") && size >= sizeof(::ImageDescription)) {
        const auto s = Load<::ImageDescription>(bytes);
        d.kind = DescriptionKind::Video;
        VideoDescription& v = d.video;
        v.version = uint16_t(s.version);
        v.revision = uint16_t(s.revisionLevel);
        v.vendor = s.vendor;
        v.temporalQuality = s.temporalQuality;
        v.spatialQuality = s.spatialQuality;
        v.width = uint16_t(s.width);
        v.height = uint16_t(s.height);
        v.hRes = s.hRes;
        v.vRes = s.vRes;
        v.dataSize = uint32_t(s.dataSize);
        v.frameCount = uint16_t(s.frameCount);
        v.compressorName.assign(reinterpret_cast<const char*>(s.name + 1), std::min<size_t>(s.name[0], 31));
        v.depth = s.depth;
        v.clutId = s.clutID;
        d.extensions = tail(sizeof s);
    } else if (handlerType == FourCC("soun") && size >= sizeof(::SoundDescription)) {
        const auto s = Load<::SoundDescription>(bytes);
        d.kind = DescriptionKind::Sound;
        mtb::SoundDescription& a = d.sound;  // kept as version 0: the extra fields are not in the structure
        a.vendor = s.vendor;
        a.channels = uint16_t(s.numChannels);
        a.sampleSize = uint16_t(s.sampleSize);
        a.compressionId = s.compressionID;
        a.packetSize = uint16_t(s.packetSize);
        a.sampleRate = s.sampleRate;
        d.extensions = tail(sizeof s);
    } else if (handlerType == FourCC("tmcd") && size >= offsetof(::TimeCodeDescription, srcRef)) {
        ::TimeCodeDescription s{};
        std::memcpy(&s, bytes, offsetof(::TimeCodeDescription, srcRef));
        d.kind = DescriptionKind::TimeCode;
        d.timeCode.reserved = uint32_t(s.flags);
        d.timeCode.def = {s.tcFlags, s.fTimeScale, s.frameDuration, s.numFrames, 0};
        std::vector<uint8_t> ref = tail(offsetof(::TimeCodeDescription, srcRef));
        const bool none = std::all_of(ref.begin(), ref.end(), [](uint8_t b) { return b == 0; });
        if (!none) d.timeCode.sourceReference = std::move(ref);
    } else {
        d.extensions = tail(sizeof(::SampleDescriptionHeader));
    }
    *out = std::move(d);
    return true;
}

}  // namespace mtb
