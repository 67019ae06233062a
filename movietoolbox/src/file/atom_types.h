// The atoms the engine knows, as one list, and the fixed-layout records of
// those it reads and writes field by field. Adding an atom is one line of
// MTB_ATOM_TYPES plus, for a fixed layout, its record below; the reader,
// the writer, the atom walk and movieinfo all take what they need from here.
#pragma once
#include <cstdint>
#include <type_traits>
#include <vector>

#include "io/field_codec.h"
#include "model/sample_table.h"
#include "movietoolbox/types.h"

namespace mtb {

/// Not a fixed-layout atom: its payload is children or read by hand.
struct NoFields;

// The fixed-layout records. Fields(io, a) lists the payload after version
// and flags, in file order.

/// What every full atom's record starts with.
template <OSType Code> struct FullAtom {
    static constexpr OSType kType = Code;
    uint8_t version = 0;
    uint32_t flags = 0;
    OSType type() const { return kType; }
};

/// The creation and modification times, time scale and duration 'mvhd' and
/// 'mdhd' open with.
struct TimedFields {
    uint64_t creation = 0, modification = 0;
    uint32_t timeScale = 0;
    uint64_t duration = 0;

    template <class IO, class Self> static void Times(IO& io, Self& a, bool wide) {
        io.Wide(a.creation, wide);
        io.Wide(a.modification, wide);
        io.U32(a.timeScale);
        io.Wide(a.duration, wide);
    }
};

struct MovieHeaderAtom : FullAtom<FourCC("mvhd")>, TimedFields {
    Fixed preferredRate = 0;
    int16_t preferredVolume = 0;
    MatrixRecord matrix;
    uint32_t previewTime = 0, previewDuration = 0, posterTime = 0, selectionTime = 0, selectionDuration = 0,
             currentTime = 0, nextTrackId = 0;

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        Times(io, a, a.version == 1);
        io.I32(a.preferredRate);
        io.I16(a.preferredVolume);
        io.Reserved(10);
        io.Matrix(a.matrix);
        io.U32(a.previewTime);
        io.U32(a.previewDuration);
        io.U32(a.posterTime);
        io.U32(a.selectionTime);
        io.U32(a.selectionDuration);
        io.U32(a.currentTime);
        io.U32(a.nextTrackId);
    }
};

struct TrackHeaderAtom : FullAtom<FourCC("tkhd")> {
    uint64_t creation = 0, modification = 0;
    uint32_t trackId = 0;
    uint64_t duration = 0;
    int16_t layer = 0, alternateGroup = 0, volume = 0;
    MatrixRecord matrix;
    Fixed width = 0, height = 0;

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        const bool wide = a.version == 1;
        io.Wide(a.creation, wide);
        io.Wide(a.modification, wide);
        io.U32(a.trackId);
        io.Reserved(4);
        io.Wide(a.duration, wide);
        io.Reserved(8);
        io.I16(a.layer);
        io.I16(a.alternateGroup);
        io.I16(a.volume);
        io.Reserved(2);
        io.Matrix(a.matrix);
        io.I32(a.width);
        io.I32(a.height);
    }
};

struct MediaHeaderAtom : FullAtom<FourCC("mdhd")>, TimedFields {
    uint16_t language = 0, quality = 0;

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        Times(io, a, a.version == 1);
        io.U16(a.language);
        io.U16(a.quality);
    }
};

struct HandlerAtom : FullAtom<FourCC("hdlr")> {
    OSType componentType = 0;  // 'mhlr'/'dhlr' in QuickTime files, 0 in ISO ones
    OSType subtype = 0;
    OSType manufacturer = 0;
    uint32_t componentFlags = 0, flagsMask = 0;
    std::vector<uint8_t> name;  // as stored: counted or terminated

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        io.U32(a.componentType);
        io.U32(a.subtype);
        io.U32(a.manufacturer);
        io.U32(a.componentFlags);
        io.U32(a.flagsMask);
        io.Rest(a.name);
    }
};

struct EditListAtom : FullAtom<FourCC("elst")> {
    struct Entry {
        uint64_t duration = 0;
        int64_t mediaTime = 0;
        Fixed rate = 0;
    };
    std::vector<Entry> entries;

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        const bool wide = a.version == 1;
        io.Table(a.entries, wide ? 20 : 12, [wide](auto& io, auto& e) {
            io.Wide(e.duration, wide);
            io.SignedWide(e.mediaTime, wide);
            io.I32(e.rate);
        });
    }
};

struct VideoMediaHeaderAtom : FullAtom<FourCC("vmhd")> {
    VideoMediaHeaderAtom() { flags = 1; }  // QuickTime writes 1: "no lean ahead"
    uint16_t graphicsMode = 0x40;  // dither copy
    uint16_t opColor[3] = {};

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        io.U16(a.graphicsMode);
        for (auto& c : a.opColor) io.U16(c);
    }
};

struct SoundMediaHeaderAtom : FullAtom<FourCC("smhd")> {
    int16_t balance = 0;

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        io.I16(a.balance);
        io.Reserved(2);
    }
};

struct BaseMediaInfoAtom : FullAtom<FourCC("gmin")> {
    uint16_t graphicsMode = 0x40;  // dither copy
    uint16_t opColor[3] = {};
    int16_t balance = 0;

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        io.U16(a.graphicsMode);
        for (auto& c : a.opColor) io.U16(c);
        io.I16(a.balance);
        io.Reserved(2);
    }
};

struct TrackExtendsAtom : FullAtom<FourCC("trex")> {
    uint32_t trackId = 0, descriptionIndex = 0, duration = 0, size = 0, sampleFlags = 0;

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        io.U32(a.trackId);
        io.U32(a.descriptionIndex);
        io.U32(a.duration);
        io.U32(a.size);
        io.U32(a.sampleFlags);
    }
};

/// 'mehd' and 'tfdt': one time, 64-bit in version 1.
template <OSType Code> struct SingleTimeAtom : FullAtom<Code> {
    uint64_t time = 0;

    template <class IO, class Self> static void Fields(IO& io, Self& a) { io.Wide(a.time, a.version == 1); }
};
using MovieExtendsHeaderAtom = SingleTimeAtom<FourCC("mehd")>;
using DecodeTimeAtom = SingleTimeAtom<FourCC("tfdt")>;

// The sample tables: a count and fixed-size entries, over the model's own
// vectors (Vec is const when writing).
template <OSType Code, size_t EntryBytes, class Vec, class EntryFields> struct TableAtom : FullAtom<Code> {
    explicit TableAtom(Vec& list, uint8_t version = 0) : entries(list) { this->version = version; }
    Vec& entries;

    template <class IO, class Self> static void Fields(IO& io, Self& a) {
        io.Table(a.entries, EntryBytes, EntryFields{});
    }
};

struct TimeToSampleFields {
    template <class IO, class E> void operator()(IO& io, E& e) const {
        io.U32(e.count);
        io.U32(e.duration);
    }
};
struct CompositionOffsetFields {
    template <class IO, class E> void operator()(IO& io, E& e) const {
        io.U32(e.count);
        io.I32(e.offset);
    }
};
struct SampleToChunkFields {
    template <class IO, class E> void operator()(IO& io, E& e) const {
        io.U32(e.firstChunk);
        io.U32(e.samplesPerChunk);
        io.U32(e.descriptionIndex);
    }
};
struct U32Fields {
    template <class IO, class E> void operator()(IO& io, E& e) const { io.U32(e); }
};
struct U64Fields {
    template <class IO, class E> void operator()(IO& io, E& e) const { io.Wide(e, true); }
};

template <class Vec> using TimeToSampleAtom = TableAtom<FourCC("stts"), 8, Vec, TimeToSampleFields>;
template <class Vec> using CompositionOffsetAtom = TableAtom<FourCC("ctts"), 8, Vec, CompositionOffsetFields>;
template <class Vec> using SyncSampleAtom = TableAtom<FourCC("stss"), 4, Vec, U32Fields>;
template <class Vec> using SampleToChunkAtom = TableAtom<FourCC("stsc"), 12, Vec, SampleToChunkFields>;
template <class Vec> using ChunkOffsetAtom = TableAtom<FourCC("stco"), 4, Vec, U32Fields>;
template <class Vec> using ChunkOffset64Atom = TableAtom<FourCC("co64"), 8, Vec, U64Fields>;

using TimeRuns = std::vector<TimeToSampleRun>;
using ChunkOffsets = std::vector<uint64_t>;
using SampleNumbers = std::vector<uint32_t>;

// The list: X(code, shape, child offset, record). A container's children
// start `child offset` bytes into its payload (after the version, flags
// and entry count of 'stsd' and 'dref'); a leaf's record is NoFields when
// its payload is read by hand or kept verbatim.
#define MTB_ATOM_TYPES(X)                                                       \
    X("moov", Container, 0, NoFields)                                           \
    X("mvhd", Leaf, 0, MovieHeaderAtom)                                         \
    X("trak", Container, 0, NoFields)                                           \
    X("tkhd", Leaf, 0, TrackHeaderAtom)                                         \
    X("edts", Container, 0, NoFields)                                           \
    X("elst", Leaf, 0, EditListAtom)                                            \
    X("tref", Container, 0, NoFields)                                           \
    X("mdia", Container, 0, NoFields)                                           \
    X("mdhd", Leaf, 0, MediaHeaderAtom)                                         \
    X("hdlr", Leaf, 0, HandlerAtom)                                             \
    X("minf", Container, 0, NoFields)                                           \
    X("vmhd", Leaf, 0, VideoMediaHeaderAtom)                                    \
    X("smhd", Leaf, 0, SoundMediaHeaderAtom)                                    \
    X("gmhd", Container, 0, NoFields)                                           \
    X("gmin", Leaf, 0, BaseMediaInfoAtom)                                       \
    X("dinf", Container, 0, NoFields)                                           \
    X("dref", Container, 8, NoFields)                                           \
    X("stbl", Container, 0, NoFields)                                           \
    X("stsd", Container, 8, NoFields)                                           \
    X("stts", Leaf, 0, TimeToSampleAtom<TimeRuns>)                              \
    X("ctts", Leaf, 0, CompositionOffsetAtom<std::vector<CompositionOffsetRun>>) \
    X("stss", Leaf, 0, SyncSampleAtom<SampleNumbers>)                           \
    X("stsc", Leaf, 0, SampleToChunkAtom<std::vector<SampleToChunkRun>>)        \
    X("stsz", Leaf, 0, NoFields)                                                \
    X("stz2", Leaf, 0, NoFields)                                                \
    X("stco", Leaf, 0, ChunkOffsetAtom<ChunkOffsets>)                           \
    X("co64", Leaf, 0, ChunkOffset64Atom<ChunkOffsets>)                         \
    X("udta", Container, 0, NoFields)                                           \
    X("cmov", Container, 0, NoFields)                                           \
    X("tapt", Container, 0, NoFields)                                           \
    X("clip", Container, 0, NoFields)                                           \
    X("mvex", Container, 0, NoFields)                                           \
    X("mehd", Leaf, 0, MovieExtendsHeaderAtom)                                  \
    X("trex", Leaf, 0, TrackExtendsAtom)                                        \
    X("moof", Container, 0, NoFields)                                           \
    X("traf", Container, 0, NoFields)                                           \
    X("tfhd", Leaf, 0, NoFields)                                                \
    X("tfdt", Leaf, 0, DecodeTimeAtom)                                          \
    X("trun", Leaf, 0, NoFields)                                                \
    X("mfra", Container, 0, NoFields)

enum class AtomShape : uint8_t { Leaf, Container };

struct AtomType {
    OSType code;
    AtomShape shape;
    uint8_t childOffset;
    bool fixedLayout;  // read and written through a record
};

namespace detail {
template <class Record> constexpr bool RecordMatches(OSType code) {
    if constexpr (std::is_same_v<Record, NoFields>) return true;
    else return Record::kType == code;
}
template <class Record> constexpr bool IsRecord() { return !std::is_same_v<Record, NoFields>; }
}  // namespace detail

#define MTB_ATOM_ROW(code, shape, offset, ...) \
    AtomType{FourCC(code), AtomShape::shape, offset, detail::IsRecord<__VA_ARGS__>()},
inline constexpr AtomType kAtomTypes[] = {MTB_ATOM_TYPES(MTB_ATOM_ROW)};
#undef MTB_ATOM_ROW

#define MTB_ATOM_CHECK(code, shape, offset, ...) \
    static_assert(detail::RecordMatches<__VA_ARGS__>(FourCC(code)), "record of another atom: " code);
MTB_ATOM_TYPES(MTB_ATOM_CHECK)
#undef MTB_ATOM_CHECK

/// The list's row for `code`, or nullptr for an atom the engine does not know.
constexpr const AtomType* FindAtomType(OSType code) {
    for (const AtomType& t : kAtomTypes)
        if (t.code == code) return &t;
    return nullptr;
}

/// Where a container's children start in its payload; -1 for a leaf or an
/// atom the engine does not know.
constexpr int ChildOffsetOf(OSType code) {
    const AtomType* t = FindAtomType(code);
    return t && t->shape == AtomShape::Container ? t->childOffset : -1;
}

}  // namespace mtb
