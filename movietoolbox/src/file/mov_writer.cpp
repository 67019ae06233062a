// The movie model -> a 'moov' atom. Chunk offsets are taken from each
// track's sample table as they stand (flatten sets them first).
#include <algorithm>

#include "file/atom_types.h"
#include "file/mov_file.h"

namespace mtb {
namespace {

bool Needs64(uint64_t v) { return v > UINT32_MAX; }
bool NeedsSigned64(int64_t v) { return v > INT32_MAX || v < INT32_MIN; }

// Version 1 only where a value needs 64 bits.
uint8_t VersionFor(std::initializer_list<uint64_t> values) {
    return std::any_of(values.begin(), values.end(), Needs64) ? 1 : 0;
}

uint32_t Clamped32(TimeValue64 t) { return uint32_t(std::clamp<TimeValue64>(t, 0, UINT32_MAX)); }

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
    MovieHeaderAtom h;
    h.creation = m.creationTime;
    h.modification = m.modificationTime;
    h.timeScale = uint32_t(m.timeScale);
    h.duration = uint64_t(m.Duration());
    h.version = VersionFor({h.creation, h.modification, h.duration});
    h.preferredRate = m.preferredRate;
    h.preferredVolume = m.preferredVolume;
    h.matrix = m.matrix;
    h.previewTime = Clamped32(m.previewTime);
    h.previewDuration = Clamped32(m.previewDuration);
    h.posterTime = Clamped32(m.posterTime);
    h.selectionTime = Clamped32(m.selectionTime);
    h.selectionDuration = Clamped32(m.selectionDuration);
    h.currentTime = Clamped32(m.currentTime);
    h.nextTrackId = m.nextTrackId;
    WriteFields(w, h);
}

void WriteTrackHeader(AtomWriter& w, const Track& t) {
    TrackHeaderAtom h;
    h.flags = t.flags & 0xffffff;
    h.creation = t.creationTime;
    h.modification = t.modificationTime;
    h.trackId = t.id;
    h.duration = uint64_t(t.Duration());
    h.version = VersionFor({h.creation, h.modification, h.duration});
    h.layer = t.layer;
    h.alternateGroup = t.alternateGroup;
    h.volume = t.volume;
    h.matrix = t.matrix;
    h.width = t.width;
    h.height = t.height;
    WriteFields(w, h);
}

void WriteEdits(AtomWriter& w, const EditList& edits) {
    if (edits.edits.empty()) return;
    EditListAtom list;
    for (const Edit& e : edits.edits) {
        list.entries.push_back({uint64_t(e.duration), e.mediaTime, e.rate});
        if (Needs64(uint64_t(e.duration)) || NeedsSigned64(e.mediaTime)) list.version = 1;
    }
    w.Begin(FourCC("edts"));
    WriteFields(w, list);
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
    HandlerAtom h;
    h.componentType = componentType;
    h.subtype = subtype;
    h.manufacturer = manufacturer;
    h.name = name.empty() ? std::vector<uint8_t>{0} : name;  // an empty counted name
    WriteFields(w, h);
}

void WriteDefaultMediaHeader(AtomWriter& w, OSType handler) {
    if (handler == FourCC("vide")) {
        WriteFields(w, VideoMediaHeaderAtom{});
    } else if (handler == FourCC("soun")) {
        WriteFields(w, SoundMediaHeaderAtom{});
    } else {
        w.Begin(FourCC("gmhd"));
        WriteFields(w, BaseMediaInfoAtom{});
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

    WriteFields(w, TimeToSampleAtom<const TimeRuns>(t.timeRuns));
    if (!t.compositionRuns.empty()) {
        const bool negative = std::any_of(t.compositionRuns.begin(), t.compositionRuns.end(),
                                          [](const auto& r) { return r.offset < 0; });
        WriteFields(w, CompositionOffsetAtom<const std::vector<CompositionOffsetRun>>(t.compositionRuns, negative ? 1 : 0));
    }
    if (t.hasSyncTable) WriteFields(w, SyncSampleAtom<const SampleNumbers>(t.syncSamples));
    WriteFields(w, SampleToChunkAtom<const std::vector<SampleToChunkRun>>(t.chunkRuns));

    w.BeginFull(FourCC("stsz"), 0, 0);
    w.U32(t.constantSize);
    w.U32(t.sampleCount());
    if (!t.constantSize)
        for (uint32_t s : t.sizes) w.U32(s);
    w.End();

    if (std::any_of(t.chunkOffsets.begin(), t.chunkOffsets.end(), Needs64))
        WriteFields(w, ChunkOffset64Atom<const ChunkOffsets>(t.chunkOffsets));
    else
        WriteFields(w, ChunkOffsetAtom<const ChunkOffsets>(t.chunkOffsets));
    for (const auto& a : extra) WriteOpaque(w, a);
    w.End();
}

void WriteMedia(AtomWriter& w, const Media& m) {
    w.Begin(FourCC("mdia"));
    MediaHeaderAtom h;
    h.creation = m.creationTime;
    h.modification = m.modificationTime;
    h.timeScale = uint32_t(m.timeScale);
    h.duration = uint64_t(m.duration);
    h.version = VersionFor({h.creation, h.modification, h.duration});
    h.language = m.language;
    h.quality = m.quality;
    WriteFields(w, h);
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
