// Sample description entries <-> native fields.
#include "model/sample_description.h"

#include <bit>
#include <cstring>

#include "io/atom_writer.h"
#include "io/byte_reader.h"

namespace mtb {
namespace {

constexpr size_t kCommonSize = 8;   // reserved[6] + data reference index
constexpr size_t kVideoSize = 70;   // version .. clut id
constexpr size_t kSound2Size = 56;  // version .. frames per audio packet
constexpr size_t kTimeCodeSize = 18;  // reserved .. frames per second + padding

void ParseVideo(ByteReader& r, VideoDescription& v) {
    v.version = r.U16();
    v.revision = r.U16();
    v.vendor = r.U32();
    v.temporalQuality = r.U32();
    v.spatialQuality = r.U32();
    v.width = r.U16();
    v.height = r.U16();
    v.hRes = r.I32();
    v.vRes = r.I32();
    v.dataSize = r.U32();
    v.frameCount = r.U16();
    v.compressorName = r.PascalField(32);
    v.depth = r.I16();
    v.clutId = r.I16();
}

bool ParseSound(ByteReader& r, SoundDescription& s) {
    s.version = r.U16();
    s.revision = r.U16();
    s.vendor = r.U32();
    if (s.version == 2) {
        // always 3, 16, -2, 0, 65536, then the size of this structure
        r.Skip(12);
        r.U32();
        s.sampleRate64 = std::bit_cast<double>(r.U64());
        s.channels32 = r.U32();
        r.U32();  // always 0x7F000000
        s.bitsPerChannel = r.U32();
        s.formatFlags = r.U32();
        s.bytesPerAudioPacket = r.U32();
        s.framesPerAudioPacket = r.U32();
        return r.ok();
    }
    s.channels = r.U16();
    s.sampleSize = r.U16();
    s.compressionId = r.I16();
    s.packetSize = r.U16();
    s.sampleRate = r.U32();
    if (s.version == 1) {
        s.samplesPerPacket = r.U32();
        s.bytesPerPacket = r.U32();
        s.bytesPerFrame = r.U32();
        s.bytesPerSample = r.U32();
    }
    return r.ok() && s.version <= 1;
}

// The source reference is what follows the fixed fields; it stays as bytes.
void ParseTimeCode(ByteReader& r, TimeCodeDescription& t) {
    t.reserved = r.U32();
    t.def.flags = r.I32();
    t.def.fTimeScale = r.I32();
    t.def.frameDuration = r.I32();
    t.def.numFrames = r.U8();
    t.def.padding = r.U8();
    t.sourceReference.assign(r.cursor(), r.cursor() + r.remaining());
    r.Skip(r.remaining());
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
    if (handlerType == FourCC("vide") && fields.Has(kVideoSize)) {
        ParseVideo(fields, d.video);
        d.kind = DescriptionKind::Video;
    } else if (handlerType == FourCC("soun") && ParseSound(fields, d.sound)) {
        d.kind = DescriptionKind::Sound;
    } else if (handlerType == FourCC("tmcd") && format == FourCC("tmcd") && fields.Has(kTimeCodeSize)) {
        ParseTimeCode(fields, d.timeCode);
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
    if (d.kind == DescriptionKind::Video) {
        const VideoDescription& v = d.video;
        w.U16(v.version);
        w.U16(v.revision);
        w.U32(v.vendor);
        w.U32(v.temporalQuality);
        w.U32(v.spatialQuality);
        w.U16(v.width);
        w.U16(v.height);
        w.U32(uint32_t(v.hRes));
        w.U32(uint32_t(v.vRes));
        w.U32(v.dataSize);
        w.U16(v.frameCount);
        w.PascalField(v.compressorName, 32);
        w.U16(uint16_t(v.depth));
        w.U16(uint16_t(v.clutId));
    } else if (d.kind == DescriptionKind::Sound) {
        const SoundDescription& s = d.sound;
        w.U16(s.version);
        w.U16(s.revision);
        w.U32(s.vendor);
        if (s.version == 2) {
            w.U16(3);
            w.U16(16);
            w.U16(uint16_t(-2));
            w.U16(0);
            w.U32(65536);
            w.U32(uint32_t(kCommonSize + 8 + kSound2Size));  // struct size including the entry header
            w.U64(std::bit_cast<uint64_t>(s.sampleRate64));
            w.U32(s.channels32);
            w.U32(0x7F000000);
            w.U32(s.bitsPerChannel);
            w.U32(s.formatFlags);
            w.U32(s.bytesPerAudioPacket);
            w.U32(s.framesPerAudioPacket);
        } else {
            w.U16(s.channels);
            w.U16(s.sampleSize);
            w.U16(uint16_t(s.compressionId));
            w.U16(s.packetSize);
            w.U32(s.sampleRate);
            if (s.version == 1) {
                w.U32(s.samplesPerPacket);
                w.U32(s.bytesPerPacket);
                w.U32(s.bytesPerFrame);
                w.U32(s.bytesPerSample);
            }
        }
    } else if (d.kind == DescriptionKind::TimeCode) {
        const TimeCodeDescription& t = d.timeCode;
        w.U32(t.reserved);
        w.U32(uint32_t(t.def.flags));
        w.U32(uint32_t(t.def.fTimeScale));
        w.U32(uint32_t(t.def.frameDuration));
        w.U8(t.def.numFrames);
        w.U8(t.def.padding);
        w.Bytes(t.sourceReference);
    }
    w.Bytes(d.extensions);
    return w.Take();
}

}  // namespace mtb
