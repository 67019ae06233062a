// Sample description entries <-> native fields.
#include "model/sample_description.h"

#include <bit>
#include <cstring>

#include "io/atom_writer.h"
#include "io/field_codec.h"
#include "io/byte_reader.h"

namespace mtb {
namespace {

constexpr size_t kCommonSize = 8;   // reserved[6] + data reference index
constexpr size_t kVideoSize = 70;   // version .. clut id
constexpr size_t kSound2Size = 56;  // version .. frames per audio packet
constexpr size_t kTimeCodeSize = 18;  // reserved .. frames per second + padding

// The fixed fields of each kind, after the common header; one list for
// reading and writing.
template <class IO, class V> void VideoFields(IO& io, V& v) {
    io.U16(v.version);
    io.U16(v.revision);
    io.U32(v.vendor);
    io.U32(v.temporalQuality);
    io.U32(v.spatialQuality);
    io.U16(v.width);
    io.U16(v.height);
    io.I32(v.hRes);
    io.I32(v.vRes);
    io.U32(v.dataSize);
    io.U16(v.frameCount);
    io.PascalField(v.compressorName, 32);
    io.I16(v.depth);
    io.I16(v.clutId);
}

template <class IO, class S> void SoundFields(IO& io, S& s) {
    io.U16(s.version);
    io.U16(s.revision);
    io.U32(s.vendor);
    if (s.version == 2) {
        io.Constant(3, 2);
        io.Constant(16, 2);
        io.Constant(0xfffe, 2);  // -2
        io.Constant(0, 2);
        io.Constant(65536, 4);
        io.Constant(kCommonSize + 8 + kSound2Size, 4);  // struct size including the entry header
        io.Double(s.sampleRate64);
        io.U32(s.channels32);
        io.Constant(0x7F000000, 4);
        io.U32(s.bitsPerChannel);
        io.U32(s.formatFlags);
        io.U32(s.bytesPerAudioPacket);
        io.U32(s.framesPerAudioPacket);
        return;
    }
    io.U16(s.channels);
    io.U16(s.sampleSize);
    io.I16(s.compressionId);
    io.U16(s.packetSize);
    io.U32(s.sampleRate);
    if (s.version == 1) {
        io.U32(s.samplesPerPacket);
        io.U32(s.bytesPerPacket);
        io.U32(s.bytesPerFrame);
        io.U32(s.bytesPerSample);
    }
}

// Versions past 2 are not sound descriptions we can read.
bool ReadSound(FieldReader& io, SoundDescription& s) {
    SoundFields(io, s);
    return io.ok() && s.version <= 2;
}

// The source reference is what follows the fixed fields; it stays as bytes.
template <class IO, class T> void TimeCodeFields(IO& io, T& t) {
    io.U32(t.reserved);
    io.I32(t.def.flags);
    io.I32(t.def.fTimeScale);
    io.I32(t.def.frameDuration);
    io.U8(t.def.numFrames);
    io.U8(t.def.padding);
    io.Rest(t.sourceReference);
}

}  // namespace

SampleDescription ParseSampleDescription(OSType handlerType, OSType format, const uint8_t* body, size_t size) {
    SampleDescription d;
    d.format = format;
    ByteReader r(body, size);
    r.Skip(6);
    d.dataRefIndex = r.U16();
    if (!r.ok()) {
        d.dataRefIndex = 0;  // no valid reference: reading its samples fails cleanly
        return d;
    }
    const size_t afterCommon = r.pos();
    ByteReader fields(body + afterCommon, size - afterCommon);
    FieldReader io(fields);
    if (handlerType == FourCC("vide") && fields.Has(kVideoSize)) {
        VideoFields(io, d.video);
        d.kind = DescriptionKind::Video;
    } else if (handlerType == FourCC("soun") && ReadSound(io, d.sound)) {
        d.kind = DescriptionKind::Sound;
    } else if (handlerType == FourCC("tmcd") && format == FourCC("tmcd") && fields.Has(kTimeCodeSize)) {
        TimeCodeFields(io, d.timeCode);
        d.kind = DescriptionKind::TimeCode;
    } else {
        fields = ByteReader(body + afterCommon, size - afterCommon);
    }
    d.extensions.assign(fields.cursor(), fields.cursor() + fields.remaining());
    return d;
}

std::vector<uint8_t> BuildSampleDescriptionBody(const SampleDescription& d) {
    MemoryAtomWriter w;
    w.Zeros(6);
    w.U16(d.dataRefIndex);
    FieldWriter io(w);
    if (d.kind == DescriptionKind::Video) VideoFields(io, d.video);
    else if (d.kind == DescriptionKind::Sound) SoundFields(io, d.sound);
    else if (d.kind == DescriptionKind::TimeCode) TimeCodeFields(io, d.timeCode);
    w.Bytes(d.extensions);
    return w.Take();
}

}  // namespace mtb
