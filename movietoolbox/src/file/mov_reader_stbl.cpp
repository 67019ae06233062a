// The sample table atoms -> SampleTable. Every table's declared count is
// checked against the bytes its atom holds before anything is allocated; a
// count larger than the atom is cut to the entries present. The tables are
// then reconciled with each other by SampleTable::Finish.
#include <algorithm>

#include "file/atom_types.h"
#include "file/reader_context.h"
#include "io/http_source.h"

namespace mtb {
namespace {

// A table atom into the model's vector; a cut table leaves the reader unclean.
template <template <class> class Table, class Vec> void ReadTable(ByteReader r, Vec& entries, bool* clean) {
    Table<Vec> table(entries);
    if (!ReadFields(r, table)) *clean = false;
}

void ReadDescriptions(const AtomCursor& parent, const Atom& stsd, OSType handler, SampleTable& t, bool* clean) {
    ByteReader head = PayloadOf(parent, stsd);
    head.U32();
    const uint32_t declared = head.U32();
    AtomCursor entries = parent.Children(stsd, uint64_t(ChildOffsetOf(stsd.type)));
    Atom e;
    while (t.descriptions.size() < declared && entries.Next(&e)) {
        ByteReader body = PayloadOf(entries, e);
        t.descriptions.push_back(ParseSampleDescription(handler, e.type, body.cursor(), body.remaining()));
    }
    if (t.descriptions.size() != declared) *clean = false;
}

void ReadSizes(ByteReader r, SampleTable& t, bool* clean) {
    r.U32();
    t.constantSize = r.U32();
    const uint32_t declared = r.U32();
    if (!r.ok()) {
        *clean = false;
        return;
    }
    t.declaredCount = declared;
    if (t.constantSize) return;
    const uint32_t n = uint32_t(std::min<uint64_t>(declared, r.remaining() / 4));
    if (n != declared) *clean = false;
    t.sizes.resize(n);
    for (auto& s : t.sizes) s = r.U32();
    t.declaredCount = n;
}

void ReadCompactSizes(ByteReader r, SampleTable& t, bool* clean) {
    r.U32();
    r.U24();
    const uint8_t fieldBits = r.U8();
    const uint32_t declared = r.U32();
    if (!r.ok() || (fieldBits != 4 && fieldBits != 8 && fieldBits != 16)) {
        *clean = false;
        return;
    }
    const uint64_t fits = r.remaining() * 8 / fieldBits;
    const uint32_t n = uint32_t(std::min<uint64_t>(declared, fits));
    if (n != declared) *clean = false;
    t.constantSize = 0;
    t.sizes.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (fieldBits == 16) {
            t.sizes[i] = r.U16();
        } else if (fieldBits == 8) {
            t.sizes[i] = r.U8();
        } else {
            const uint8_t* p = r.cursor();
            t.sizes[i] = (i % 2 == 0) ? (p[0] >> 4) : (p[0] & 0x0f);
            if (i % 2 == 1 || i + 1 == n) r.Skip(1);
        }
    }
    t.declaredCount = n;
}

}  // namespace

bool ReadSampleTable(ReaderContext& ctx, const AtomCursor& parent, const Atom& stbl, Media* media) {
    SampleTable& t = media->samples;
    bool clean = true;
    bool haveWideOffsets = false;
    AtomCursor c = parent.Children(stbl);
    Atom a;
    while (c.Next(&a)) {
        ByteReader r = PayloadOf(c, a);
        switch (a.type) {
            case FourCC("stsd"):
                if (t.descriptions.empty()) ReadDescriptions(c, a, media->handlerType, t, &clean);
                break;
            case FourCC("stts"): ReadTable<TimeToSampleAtom>(r, t.timeRuns, &clean); break;
            case FourCC("ctts"): ReadTable<CompositionOffsetAtom>(r, t.compositionRuns, &clean); break;
            case FourCC("stss"):
                t.hasSyncTable = true;
                ReadTable<SyncSampleAtom>(r, t.syncSamples, &clean);
                break;
            case FourCC("stsc"): ReadTable<SampleToChunkAtom>(r, t.chunkRuns, &clean); break;
            case FourCC("stsz"): ReadSizes(r, t, &clean); break;
            case FourCC("stz2"): ReadCompactSizes(r, t, &clean); break;
            case FourCC("stco"):
                if (!haveWideOffsets) ReadTable<ChunkOffsetAtom>(r, t.chunkOffsets, &clean);  // 'co64' wins whatever the order
                break;
            case FourCC("co64"):
                haveWideOffsets = true;
                ReadTable<ChunkOffset64Atom>(r, t.chunkOffsets, &clean);
                break;
            default: media->extraStbl.push_back(OpaqueOf(c, a)); break;
        }
    }
    if (c.malformed()) ctx.problems.malformedAtoms = true;
    // Samples can lie in any file the media's references opened.
    uint64_t dataBytes = ctx.file->Size();
    for (const DataReference& ref : media->dataRefs)
        if (ref.source) {  // a server not asked yet: its size is learnt when a sample is read
            uint64_t known = 0;
            dataBytes = std::max(dataBytes, SizeIfKnown(*ref.source, &known) ? known : UINT64_MAX);
        }
    if (!t.Finish(dataBytes)) clean = false;
    return clean;
}

}  // namespace mtb
