// The movie model -> a 'moov' atom. Chunk offsets are taken from each
// track's sample table as they stand (flatten sets them first).
#include <algorithm>

#include "file/mov_file.h"

namespace mtb {
namespace {

bool Needs64(uint64_t v) { return v > UINT32_MAX; }
bool NeedsSigned64(int64_t v) { return v > INT32_MAX || v < INT32_MIN; }

// Opens 'mvhd' or 'mdhd' and writes their creation, modification, time scale
// and duration fields: 64-bit (version 1) only where a value needs it.
void BeginTimedHeader(AtomWriter& w, OSType type, uint64_t creation, uint64_t modification, int64_t scale,
                      uint64_t duration) {
    const bool v1 = Needs64(creation) || Needs64(modification) || Needs64(duration);
    w.BeginFull(type, v1 ? 1 : 0, 0);
    if (v1) {
        w.U64(creation);
        w.U64(modification);
        w.U32(uint32_t(scale));
        w.U64(duration);
    } else {
        w.U32(uint32_t(creation));
        w.U32(uint32_t(modification));
        w.U32(uint32_t(scale));
        w.U32(uint32_t(duration));
    }
}

// A 'uuid' atom's extended type leads its stored payload, so it needs no
// special case here.
void WriteOpaque(AtomWriter& w, const OpaqueAtom& a) {
    w.Begin(a.type);
    w.Bytes(a.payload);
    w.End();
}

void WriteUserData(AtomWriter& w, const UserData& data) {
    if (data.empty()) return;
    w.Begin(FourCC("udta"));
    for (const auto& item : data.items()) {
        w.Begin(item.type);
        w.Bytes(item.data);
        w.End();
    }
    // No trailing 32-bit zero: the reader accepts one, but tools that read it as
    // an atom header lose the rest of the file (AtomicParsley stops there).
    w.End();
}

void WriteMovieHeader(AtomWriter& w, const Movie& m) {
    BeginTimedHeader(w, FourCC("mvhd"), m.creationTime, m.modificationTime, m.timeScale, uint64_t(m.Duration()));
    w.U32(uint32_t(m.preferredRate));
    w.U16(uint16_t(m.preferredVolume));
    w.Zeros(10);
    w.Matrix(m.matrix);
    for (TimeValue64 t : {m.previewTime, m.previewDuration, m.posterTime, m.selectionTime, m.selectionDuration,
                          m.currentTime})
        w.U32(uint32_t(std::clamp<TimeValue64>(t, 0, UINT32_MAX)));
    w.U32(m.nextTrackId);
    w.End();
}

void WriteTrackHeader(AtomWriter& w, const Track& t) {
    const uint64_t duration = uint64_t(t.Duration());
    const bool v1 = Needs64(t.creationTime) || Needs64(t.modificationTime) || Needs64(duration);
    w.BeginFull(FourCC("tkhd"), v1 ? 1 : 0, t.flags & 0xffffff);
    if (v1) {
        w.U64(t.creationTime);
        w.U64(t.modificationTime);
        w.U32(t.id);
        w.U32(0);
        w.U64(duration);
    } else {
        w.U32(uint32_t(t.creationTime));
        w.U32(uint32_t(t.modificationTime));
        w.U32(t.id);
        w.U32(0);
        w.U32(uint32_t(duration));
    }
    w.Zeros(8);
    w.U16(uint16_t(t.layer));
    w.U16(uint16_t(t.alternateGroup));
    w.U16(uint16_t(t.volume));
    w.U16(0);
    w.Matrix(t.matrix);
    w.U32(uint32_t(t.width));
    w.U32(uint32_t(t.height));
    w.End();
}

void WriteEdits(AtomWriter& w, const EditList& edits) {
    if (edits.edits.empty()) return;
    const bool v1 = std::any_of(edits.edits.begin(), edits.edits.end(), [](const Edit& e) {
        return Needs64(uint64_t(e.duration)) || NeedsSigned64(e.mediaTime);
    });
    w.Begin(FourCC("edts"));
    w.BeginFull(FourCC("elst"), v1 ? 1 : 0, 0);
    w.U32(uint32_t(edits.edits.size()));
    for (const Edit& e : edits.edits) {
        if (v1) {
            w.U64(uint64_t(e.duration));
            w.U64(uint64_t(e.mediaTime));  // -1 stays -1 in 64 bits
        } else {
            w.U32(uint32_t(e.duration));
            w.U32(uint32_t(int32_t(e.mediaTime)));
        }
        w.U32(uint32_t(e.rate));
    }
    w.End();
    w.End();
}

void WriteReferences(AtomWriter& w, const Track& t) {
    if (t.references.empty()) return;
    w.Begin(FourCC("tref"));
    for (const auto& ref : t.references) {
        w.Begin(ref.type);
        for (uint32_t id : ref.trackIds) w.U32(id);
        w.End();
    }
    w.End();
}

void WriteHandler(AtomWriter& w, OSType componentType, OSType subtype, OSType manufacturer,
                  const std::vector<uint8_t>& name) {
    w.BeginFull(FourCC("hdlr"), 0, 0);
    w.U32(componentType);
    w.U32(subtype);
    w.U32(manufacturer);
    w.U32(0);
    w.U32(0);
    if (name.empty()) w.U8(0);  // an empty counted name
    else w.Bytes(name);
    w.End();
}

void WriteDefaultMediaHeader(AtomWriter& w, OSType handler) {
    if (handler == FourCC("vide")) {
        w.BeginFull(FourCC("vmhd"), 0, 1);
        w.U16(0x40);  // graphics mode: dither copy
        w.Zeros(6);   // op colour
        w.End();
    } else if (handler == FourCC("soun")) {
        w.BeginFull(FourCC("smhd"), 0, 0);
        w.U32(0);     // balance, reserved
        w.End();
    } else {
        w.Begin(FourCC("gmhd"));
        w.BeginFull(FourCC("gmin"), 0, 0);
        w.U16(0x40);
        w.Zeros(6);
        w.U16(0);
        w.U16(0);
        w.End();
        w.End();
    }
}

void WriteSampleTable(AtomWriter& w, const SampleTable& t, const std::vector<OpaqueAtom>& extra) {
    w.Begin(FourCC("stbl"));
    w.BeginFull(FourCC("stsd"), 0, 0);
    w.U32(uint32_t(t.descriptions.size()));
    for (const auto& d : t.descriptions) {
        const std::vector<uint8_t> body = BuildSampleDescriptionBody(d);
        w.U32(uint32_t(8 + body.size()));
        w.U32(d.format);
        w.Bytes(body);
    }
    w.End();

    w.BeginFull(FourCC("stts"), 0, 0);
    w.U32(uint32_t(t.timeRuns.size()));
    for (const auto& r : t.timeRuns) {
        w.U32(r.count);
        w.U32(r.duration);
    }
    w.End();

    if (!t.compositionRuns.empty()) {
        const bool negative = std::any_of(t.compositionRuns.begin(), t.compositionRuns.end(),
                                          [](const auto& r) { return r.offset < 0; });
        w.BeginFull(FourCC("ctts"), negative ? 1 : 0, 0);
        w.U32(uint32_t(t.compositionRuns.size()));
        for (const auto& r : t.compositionRuns) {
            w.U32(r.count);
            w.U32(uint32_t(r.offset));
        }
        w.End();
    }

    if (t.hasSyncTable) {
        w.BeginFull(FourCC("stss"), 0, 0);
        w.U32(uint32_t(t.syncSamples.size()));
        for (uint32_t s : t.syncSamples) w.U32(s);
        w.End();
    }

    w.BeginFull(FourCC("stsc"), 0, 0);
    w.U32(uint32_t(t.chunkRuns.size()));
    for (const auto& r : t.chunkRuns) {
        w.U32(r.firstChunk);
        w.U32(r.samplesPerChunk);
        w.U32(r.descriptionIndex);
    }
    w.End();

    w.BeginFull(FourCC("stsz"), 0, 0);
    w.U32(t.constantSize);
    w.U32(t.sampleCount());
    if (!t.constantSize)
        for (uint32_t s : t.sizes) w.U32(s);
    w.End();

    const bool wide = std::any_of(t.chunkOffsets.begin(), t.chunkOffsets.end(), Needs64);
    w.BeginFull(wide ? FourCC("co64") : FourCC("stco"), 0, 0);
    w.U32(t.chunkCount());
    for (uint64_t o : t.chunkOffsets) {
        if (wide) w.U64(o);
        else w.U32(uint32_t(o));
    }
    w.End();
    for (const auto& a : extra) WriteOpaque(w, a);
    w.End();
}

void WriteMedia(AtomWriter& w, const Media& m) {
    w.Begin(FourCC("mdia"));
    BeginTimedHeader(w, FourCC("mdhd"), m.creationTime, m.modificationTime, m.timeScale, uint64_t(m.duration));
    w.U16(m.language);
    w.U16(m.quality);
    w.End();
    WriteHandler(w, FourCC("mhlr"), m.handlerType, m.handlerManufacturer, m.handlerName);

    w.Begin(FourCC("minf"));
    if (m.mediaHeader.type) WriteOpaque(w, m.mediaHeader);
    else WriteDefaultMediaHeader(w, m.handlerType);
    if (m.dataHandler.type) WriteOpaque(w, m.dataHandler);
    else WriteHandler(w, FourCC("dhlr"), FourCC("alis"), 0, {});
    w.Begin(FourCC("dinf"));
    w.BeginFull(FourCC("dref"), 0, 0);
    w.U32(uint32_t(m.dataRefs.size()));
    for (const auto& ref : m.dataRefs) {
        w.BeginFull(ref.type, 0, ref.flags & 0xffffff);
        w.Bytes(ref.data);
        w.End();
    }
    w.End();
    w.End();
    WriteSampleTable(w, m.samples, m.extraStbl);
    for (const auto& a : m.extraMinf) WriteOpaque(w, a);
    w.End();
    for (const auto& a : m.extraMdia) WriteOpaque(w, a);
    w.End();
}

void WriteTrack(AtomWriter& w, const Track& t) {
    w.Begin(FourCC("trak"));
    WriteTrackHeader(w, t);
    WriteEdits(w, t.edits);
    WriteReferences(w, t);
    for (const auto& a : t.extra) WriteOpaque(w, a);
    WriteMedia(w, *t.media);
    WriteUserData(w, t.userData);
    w.End();
}

}  // namespace

void WriteMovieAtom(const Movie& movie, AtomWriter& w) {
    w.Begin(FourCC("moov"));
    WriteMovieHeader(w, movie);
    for (const auto& t : movie.tracks)
        if (t->media) WriteTrack(w, *t);
    WriteUserData(w, movie.userData);
    for (const auto& a : movie.extra) WriteOpaque(w, a);
    w.End();
}

}  // namespace mtb
