// Movie fragments -> the tracks' sample tables. 'mvex' gives each track's
// defaults; every top-level 'moof' holds track fragments ('traf') whose
// runs ('trun') become one chunk each, appended after the samples of the
// movie atom. Counts are checked against the bytes of their atom, and the
// samples against the data, before anything is kept; a damaged fragment is
// dropped or cut, counted in the movie's ReadProblems, and the rest of the
// movie stays.
#include <algorithm>
#include <bit>
#include <map>

#include "core/fixed_math.h"
#include "file/atom_types.h"
#include "file/reader_context.h"

namespace mtb {
namespace {

// Track fragment header flags.
constexpr uint32_t kBaseDataOffset = 0x000001;
constexpr uint32_t kHeaderDescription = 0x000002;
constexpr uint32_t kHeaderDuration = 0x000008;
constexpr uint32_t kHeaderSize = 0x000010;
constexpr uint32_t kHeaderFlags = 0x000020;
constexpr uint32_t kBaseIsMoof = 0x020000;
// Track run flags.
constexpr uint32_t kRunDataOffset = 0x000001;
constexpr uint32_t kRunFirstFlags = 0x000004;
constexpr uint32_t kRunDuration = 0x000100;
constexpr uint32_t kRunSize = 0x000200;
constexpr uint32_t kRunFlags = 0x000400;
constexpr uint32_t kRunCompositionOffset = 0x000800;
constexpr uint32_t kRunSampleFields = 0x000f00;
// Sample flags: the sample is not a sync sample.
constexpr uint32_t kNonSync = 0x00010000;

// Media time in movie time, rounded up so that an edit of this length
// holds the whole media (truncated, it would cut the last sample short).
TimeValue64 MovieTimeHolding(TimeValue64 mediaTime, TimeScale mediaScale, TimeScale movieScale) {
    const TimeValue64 t = ConvertTimeScale(mediaTime, mediaScale, movieScale);
    return ConvertTimeScale(t, movieScale, mediaScale) < mediaTime && t < INT64_MAX ? t + 1 : t;
}

struct FragmentHeader {
    uint32_t flags = 0;
    uint32_t trackId = 0;
    uint64_t baseDataOffset = 0;
    TrackExtends defaults;
};

bool ReadFragmentHeader(ByteReader r, const ReaderContext& ctx, FragmentHeader* h) {
    r.U8();
    h->flags = r.U24();
    h->trackId = r.U32();
    if (auto it = ctx.trackExtends.find(h->trackId); it != ctx.trackExtends.end()) h->defaults = it->second;
    if (h->flags & kBaseDataOffset) h->baseDataOffset = r.U64();
    if (h->flags & kHeaderDescription) h->defaults.descriptionIndex = r.U32();
    if (h->flags & kHeaderDuration) h->defaults.duration = r.U32();
    if (h->flags & kHeaderSize) h->defaults.size = r.U32();
    if (h->flags & kHeaderFlags) h->defaults.flags = r.U32();
    return r.ok();
}

// One track while the fragments are read.
struct FragmentTrack {
    Track* track = nullptr;
    bool usable = true;      // false: its fragments are skipped
    bool started = false;    // the table is ready for appending
    bool added = false;      // fragments added samples
    bool cut = false;        // something of its fragments was dropped
    TimeValue64 end = 0;     // decode time after the last sample
};

class FragmentReader {
public:
    FragmentReader(ReaderContext& ctx, Movie& movie) : ctx_(ctx), movie_(movie), fileBytes_(ctx.file->Size()) {
        // Samples no run's bytes describe (all taken from defaults) need the
        // data to justify them; one size entry per 4 bytes keeps the tables
        // within the file's size.
        implicitBudget_ = fileBytes_ / 4;
        for (const auto& t : movie.tracks) tracks_[t->id].track = t.get();
    }

    void ReadFragment(const Atom& moof) {
        if (moof.payloadSize() > ctx_.options.maxMovieAtomBytes) {
            ++ctx_.problems.damagedFragments;
            return;
        }
        std::vector<uint8_t> bytes(size_t(moof.size));
        if (!ctx_.file->ReadExact(moof.offset, bytes.data(), bytes.size())) {
            ++ctx_.problems.damagedFragments;
            return;
        }
        auto source = MakeMemorySource(std::move(bytes));
        AtomCursor top(*source, 0, source->Size(), ctx_.limits);
        Atom inner;
        if (!top.Next(&inner)) {
            ++ctx_.problems.damagedFragments;
            return;
        }
        inner.size = source->Size();  // a fragment cut by the end of the file ends where the data does
        ++ctx_.problems.fragments;
        AtomCursor c = top.Children(inner);
        Atom a;
        bool first = true;
        uint64_t dataEnd = moof.offset;
        while (c.Next(&a)) {
            if (a.type != FourCC("traf")) continue;  // 'mfhd' numbers fragments; the file order is the order
            ReadTrackFragment(c, a, moof.offset, first, &dataEnd);
            first = false;
        }
        if (c.malformed()) ctx_.problems.malformedAtoms = true;
    }

    void Finish() {
        for (auto& [id, ft] : tracks_) {
            if (!ft.started) continue;
            Media& media = *ft.track->media;
            if (!media.samples.Finish()) ft.cut = true;
            if (ft.added) {
                media.duration = std::max(media.duration, media.samples.duration());
                ExtendEdits(ft);
            }
            if (ft.cut && !media.tableClamped) {
                media.tableClamped = true;
                ++ctx_.problems.clampedTracks;
            }
        }
    }

private:
    // The edit the reader made for a track without 'edts' covers the whole
    // media; a last edit of duration 0 in a fragmented movie runs to the
    // end of the media.
    void ExtendEdits(FragmentTrack& ft) {
        Track& track = *ft.track;
        const Media& media = *track.media;
        auto& edits = track.edits.edits;
        if (edits.empty()) return;
        Edit& last = edits.back();
        if (ctx_.defaultEdits.count(&track) && edits.size() == 1) {
            last.duration = MovieTimeHolding(media.duration, media.timeScale, movie_.timeScale);
        } else if (last.duration == 0 && last.mediaTime >= 0 && last.mediaTime < media.duration && last.rate == kFixed1) {
            last.duration = MovieTimeHolding(media.duration - last.mediaTime, media.timeScale, movie_.timeScale);
        }
    }

    FragmentTrack* Begin(uint32_t trackId) {
        auto it = tracks_.find(trackId);
        if (it == tracks_.end()) return nullptr;
        FragmentTrack& ft = it->second;
        if (!ft.usable) return nullptr;
        if (!ft.started) {
            Media& media = *ft.track->media;
            if (!media.valid || !media.samples.BeginAppending(fileBytes_ / 4)) {
                ft.usable = false;
                ft.cut = true;
                return nullptr;
            }
            ft.started = true;
            ft.end = media.samples.duration();
        }
        return &ft;
    }

    void ReadTrackFragment(const AtomCursor& parent, const Atom& traf, uint64_t moofOffset, bool first,
                           uint64_t* dataEnd) {
        FragmentHeader h;
        bool sawHeader = false, sawTime = false;
        uint64_t baseTime = 0;
        Atom a;
        for (AtomCursor c = parent.Children(traf); c.Next(&a);) {
            if (a.type == FourCC("tfhd") && !sawHeader) {
                sawHeader = ReadFragmentHeader(PayloadOf(c, a), ctx_, &h);
                if (!sawHeader) break;
            } else if (a.type == FourCC("tfdt") && !sawTime) {
                DecodeTimeAtom t;
                sawTime = ReadFields(PayloadOf(c, a), t);
                baseTime = t.time;
            }
        }
        if (!sawHeader) {
            ++ctx_.problems.damagedFragments;
            return;
        }
        FragmentTrack* ft = Begin(h.trackId);
        if (!ft) {
            ++ctx_.problems.damagedFragments;  // a track the movie does not have, or cannot use
        } else if (h.defaults.descriptionIndex < 1 ||
                   h.defaults.descriptionIndex > ft->track->media->samples.descriptions.size()) {
            Damaged(*ft);
            ft = nullptr;
        } else if (sawTime && !MeetDecodeTime(*ft, baseTime)) {
            Damaged(*ft);
        }

        // Runs of a skipped fragment are still walked: where their data ends
        // is where the next fragment's may begin.
        uint64_t base = moofOffset;
        if (h.flags & kBaseDataOffset) base = h.baseDataOffset;
        else if (!(h.flags & kBaseIsMoof) && !first) base = *dataEnd;  // after the previous fragment's data
        uint64_t position = base;
        for (AtomCursor c = parent.Children(traf); c.Next(&a);)
            if (a.type == FourCC("trun") && !ReadRun(PayloadOf(c, a), h, base, ft, &position)) {
                if (ft) Damaged(*ft);
                break;
            }
        *dataEnd = position;
    }

    // The fragment's first sample starts at `time`: a gap lengthens the
    // sample before it. An earlier time (overlap) keeps the times contiguous.
    bool MeetDecodeTime(FragmentTrack& ft, uint64_t time) {
        SampleTable& t = ft.track->media->samples;
        if (t.timeRuns.empty()) return true;  // the media starts with this fragment
        if (time == uint64_t(ft.end)) return true;
        if (time < uint64_t(ft.end) || time - uint64_t(ft.end) > UINT32_MAX) return false;
        if (!t.LengthenLastSample(uint32_t(time - uint64_t(ft.end)))) return false;
        ft.end = TimeValue64(time);
        return true;
    }

    void Damaged(FragmentTrack& ft) {
        ft.cut = true;
        ++ctx_.problems.damagedFragments;
    }

    // One run: a chunk of the samples whose bytes lie inside the file, added
    // to `ft` (none: only `position` moves past the run's data). False when
    // the run is damaged (what fits of it is still kept).
    bool ReadRun(ByteReader r, const FragmentHeader& h, uint64_t base, FragmentTrack* ft, uint64_t* position) {
        r.U8();  // composition offsets are read signed in both versions; unsigned ones past 2^31 do not occur
        const uint32_t flags = r.U24();
        const uint32_t declared = r.U32();
        const int64_t dataOffset = (flags & kRunDataOffset) ? r.I32() : 0;
        const bool hasFirstFlags = flags & kRunFirstFlags;
        const uint32_t firstFlags = hasFirstFlags ? r.U32() : 0;
        if (!r.ok()) return false;

        uint64_t start = *position;
        if (flags & kRunDataOffset) {
            const __int128 at = __int128(base) + dataOffset;
            if (at < 0 || at > __int128(fileBytes_)) return false;
            start = uint64_t(at);
        }
        if (start > fileBytes_) return false;

        const auto sampleAt = [&](ByteReader& e, uint64_t i, uint32_t* duration, uint32_t* size, uint32_t* sampleFlags,
                                  int32_t* composition) {
            *duration = (flags & kRunDuration) ? e.U32() : h.defaults.duration;
            *size = (flags & kRunSize) ? e.U32() : h.defaults.size;
            *sampleFlags = (flags & kRunFlags) ? e.U32() : h.defaults.flags;
            if (i == 0 && hasFirstFlags) *sampleFlags = firstFlags;
            *composition = (flags & kRunCompositionOffset) ? e.I32() : 0;
        };
        // The samples whose bytes fit in the file, of the entries the atom
        // holds; with every field from the defaults, of what the data after
        // the run (and, when they are kept, the budget) allows.
        const uint32_t entrySize = 4 * uint32_t(std::popcount(flags & kRunSampleFields));
        uint64_t kept = 0, bytes = 0;
        if (entrySize) {
            const uint64_t n = std::min<uint64_t>(declared, r.remaining() / entrySize);
            ByteReader e = r;
            uint32_t duration, size, sampleFlags;
            int32_t composition;
            for (; kept < n; ++kept) {
                sampleAt(e, kept, &duration, &size, &sampleFlags, &composition);
                if (size > fileBytes_ - start - bytes) break;
                bytes += size;
            }
        } else if (const uint64_t size = h.defaults.size) {
            kept = std::min<uint64_t>(declared, (fileBytes_ - start) / size);
            if (ft) {
                kept = std::min(kept, implicitBudget_);
                implicitBudget_ -= kept;
            }
            bytes = kept * size;
        }
        *position = start + bytes;
        if (!ft) return true;

        SampleTable& t = ft->track->media->samples;
        const uint64_t room = t.chunkOffsets.size() < UINT32_MAX ? UINT32_MAX - t.sizes.size() : 0;
        kept = std::min(kept, room);
        if (kept > 0) {
            t.AppendChunk(start, uint32_t(kept), h.defaults.descriptionIndex);
            uint32_t duration, size, sampleFlags;
            int32_t composition;
            for (uint64_t i = 0; i < kept; ++i) {
                sampleAt(r, i, &duration, &size, &sampleFlags, &composition);
                t.Append(duration, size, !(sampleFlags & kNonSync), composition);
                ft->end = ft->end > INT64_MAX - duration ? INT64_MAX : ft->end + duration;
            }
            ft->added = true;
        }
        return kept == declared;
    }

    ReaderContext& ctx_;
    Movie& movie_;
    const uint64_t fileBytes_;
    uint64_t implicitBudget_ = 0;
    std::map<uint32_t, FragmentTrack> tracks_;
};

}  // namespace

void ReadMovieExtends(ReaderContext& ctx, const AtomCursor& parent, const Atom& mvex, Movie& movie) {
    AtomCursor c = parent.Children(mvex);
    Atom a;
    while (c.Next(&a)) {
        if (a.type == TrackExtendsAtom::kType) {
            TrackExtendsAtom x;
            if (ReadFields(PayloadOf(c, a), x))
                ctx.trackExtends.try_emplace(x.trackId, TrackExtends{x.descriptionIndex, x.duration, x.size, x.sampleFlags});
        } else if (a.type == MovieExtendsHeaderAtom::kType) {
            MovieExtendsHeaderAtom h;
            if (ReadFields(PayloadOf(c, a), h) && movie.storedDuration == 0)
                movie.storedDuration = TimeValue64(std::min<uint64_t>(h.time, INT64_MAX));
        }
    }
    if (c.malformed()) ctx.problems.malformedAtoms = true;
}

void ReadMovieFragments(ReaderContext& ctx, const std::vector<Atom>& fragments, Movie& movie) {
    FragmentReader reader(ctx, movie);
    for (const Atom& moof : fragments) reader.ReadFragment(moof);
    reader.Finish();
}

}  // namespace mtb
