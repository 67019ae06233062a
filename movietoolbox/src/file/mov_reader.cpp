// The atom tree of a movie file -> the movie model. The first 'moov' is
// read into memory (bounded) and parsed there; everything the engine does
// not interpret is kept verbatim on its parent. Damage is clamped and
// noted in the movie's ReadProblems rather than failing the open, as long
// as the movie header survives.
#include <algorithm>
#include <set>

#include "core/fixed_math.h"
#include "file/atom_types.h"
#include "file/data_refs.h"
#include "io/http_source.h"
#include "file/reader_context.h"

namespace mtb {
namespace {

constexpr OSType kMoov = FourCC("moov");

TimeValue64 Signed64(uint64_t v) { return v > uint64_t(INT64_MAX) ? INT64_MAX : TimeValue64(v); }

bool ReadMovieHeader(ByteReader r, Movie& movie) {
    MovieHeaderAtom h;
    const bool ok = ReadFields(r, h);
    movie.creationTime = h.creation;
    movie.modificationTime = h.modification;
    movie.storedDuration = Signed64(h.duration);
    movie.timeScale = TimeScale(std::min<uint32_t>(h.timeScale, INT32_MAX));
    if (movie.timeScale == 0) {
        movie.timeScale = 600;
        movie.problems.timeScaleDefaulted = true;
    }
    movie.preferredRate = h.preferredRate;
    movie.preferredVolume = h.preferredVolume;
    movie.matrix = h.matrix;
    movie.previewTime = h.previewTime;
    movie.previewDuration = h.previewDuration;
    movie.posterTime = h.posterTime;
    movie.selectionTime = h.selectionTime;
    movie.selectionDuration = h.selectionDuration;
    movie.currentTime = h.currentTime;
    movie.nextTrackId = h.nextTrackId;
    return ok && h.version <= 1;
}

bool ReadTrackHeader(ByteReader r, Track& track) {
    TrackHeaderAtom h;
    const bool ok = ReadFields(r, h);
    track.flags = h.flags;
    track.creationTime = h.creation;
    track.modificationTime = h.modification;
    track.id = h.trackId;
    track.layer = h.layer;
    track.alternateGroup = h.alternateGroup;
    track.volume = h.volume;
    track.matrix = h.matrix;
    track.width = h.width;
    track.height = h.height;
    return ok && h.version <= 1;
}

void ReadEditList(ByteReader r, Track& track, bool* clean) {
    EditListAtom list;
    if (!ReadFields(r, list)) *clean = false;
    track.edits.edits.clear();
    for (const EditListAtom::Entry& entry : list.entries) {
        Edit e;
        e.duration = list.version == 1 ? Signed64(entry.duration) : TimeValue64(entry.duration);
        e.mediaTime = entry.mediaTime;
        e.rate = entry.rate;
        if (e.mediaTime < -1) {  // only -1 means empty; other negatives are damage
            e.mediaTime = -1;
            *clean = false;
        }
        if (e.rate < 0) e.rate = kFixed1;  // rate 0 is a dwell and stays
        track.edits.edits.push_back(e);
    }
}

void ReadUserData(const AtomCursor& parent, const Atom& udta, UserData& out, ReadProblems& problems) {
    AtomCursor c = parent.Children(udta);
    Atom a;
    while (c.Next(&a)) {
        OpaqueAtom o = OpaqueOf(c, a);
        out.Add(o.type, std::move(o.payload));
    }
    if (c.malformed()) problems.malformedAtoms = true;
}

void ReadReferences(const AtomCursor& parent, const Atom& tref, Track& track) {
    AtomCursor c = parent.Children(tref);
    Atom a;
    while (c.Next(&a)) {
        ByteReader r = PayloadOf(c, a);
        TrackReference ref;
        ref.type = a.type;
        while (r.remaining() >= 4) ref.trackIds.push_back(r.U32());
        track.references.push_back(std::move(ref));
    }
}

void ReadHandler(ByteReader r, Media& media) {
    HandlerAtom h;
    ReadFields(r, h);
    media.handlerType = h.subtype;
    media.handlerManufacturer = h.manufacturer;
    media.handlerName = std::move(h.name);
}

void ReadDataReferences(ReaderContext& ctx, const AtomCursor& parent, const Atom& dinf, Media& media) {
    AtomCursor c = parent.Children(dinf);
    Atom dref;
    while (c.Next(&dref)) {
        if (dref.type != FourCC("dref")) continue;
        ByteReader head = PayloadOf(c, dref);
        head.U32();
        const uint32_t declared = head.U32();
        AtomCursor entries = c.Children(dref, uint64_t(ChildOffsetOf(dref.type)));
        Atom e;
        while (media.dataRefs.size() < declared && entries.Next(&e)) {
            ByteReader r = PayloadOf(entries, e);
            DataReference ref;
            ref.type = e.type;
            r.U8();
            ref.flags = r.U24();
            ref.data.assign(r.cursor(), r.cursor() + r.remaining());
            if (ref.flags & DataReference::kSelfReference) {
                ref.source = ctx.file;
            } else if (!ref.data.empty()) {
                // Media in another file: a missing file leaves the reference unresolved,
                // and its samples fail with couldNotResolveDataRef when read.
                std::string path;
                if (!DataReferencePath(ref.type, ref.data.data(), ref.data.size(), ctx.holder, &path))
                    ref.source = ctx.OpenOther(path);
                else if (ref.type == FourCC("url "))  // on a server: only when allowed, fetched when read
                    ref.source = NetworkDataReference(ref.data.data(), ref.data.size(), *ctx.file);
            }
            media.dataRefs.push_back(std::move(ref));
        }
        break;
    }
}

void ReadMediaInfo(ReaderContext& ctx, const AtomCursor& parent, const Atom& minf, Media& media, bool* clean) {
    AtomCursor c = parent.Children(minf);
    Atom a;
    bool sawDinf = false;
    // The data references bound the sample tables (samples may lie in other files), so they come first.
    for (AtomCursor first = parent.Children(minf); first.Next(&a);)
        if (a.type == FourCC("dinf")) {
            sawDinf = true;
            ReadDataReferences(ctx, first, a, media);
            break;
        }
    while (c.Next(&a)) {
        switch (a.type) {
            case FourCC("vmhd"):
            case FourCC("smhd"):
            case FourCC("gmhd"):
            case FourCC("nmhd"):
            case FourCC("hmhd"):
            case FourCC("sthd"):
                if (media.mediaHeader.type == 0) media.mediaHeader = OpaqueOf(c, a);
                else media.extraMinf.push_back(OpaqueOf(c, a));
                break;
            case FourCC("hdlr"): media.dataHandler = OpaqueOf(c, a); break;
            case FourCC("dinf"): break;
            case FourCC("stbl"):
                if (!ReadSampleTable(ctx, c, a, &media)) *clean = false;
                break;
            default: media.extraMinf.push_back(OpaqueOf(c, a)); break;
        }
    }
    // Without any 'dinf' the samples can only be in this file.
    if (!sawDinf) media.dataRefs.push_back(DataReference{FourCC("alis"), DataReference::kSelfReference, {}, ctx.file});
}

std::shared_ptr<Media> ReadMedia(ReaderContext& ctx, const AtomCursor& parent, const Atom& mdia, bool* clean) {
    auto media = std::make_shared<Media>();
    bool sawHeader = false;
    AtomCursor c = parent.Children(mdia);
    Atom a;
    // The handler decides how descriptions parse, so it is read first.
    for (AtomCursor first = parent.Children(mdia); first.Next(&a);)
        if (a.type == FourCC("hdlr")) {
            ReadHandler(PayloadOf(first, a), *media);
            break;
        }
    while (c.Next(&a)) {
        ByteReader r = PayloadOf(c, a);
        switch (a.type) {
            case FourCC("mdhd"): {
                MediaHeaderAtom h;
                const bool ok = ReadFields(r, h);
                media->creationTime = h.creation;
                media->modificationTime = h.modification;
                media->timeScale = TimeScale(std::min<uint32_t>(h.timeScale, INT32_MAX));
                media->duration = Signed64(h.duration);
                media->language = h.language;
                media->quality = h.quality;
                sawHeader = ok && h.version <= 1;
                break;
            }
            case FourCC("hdlr"): break;
            case FourCC("minf"): ReadMediaInfo(ctx, c, a, *media, clean); break;
            default: media->extraMdia.push_back(OpaqueOf(c, a)); break;
        }
    }
    if (!sawHeader) return nullptr;
    if (media->timeScale == 0) {
        media->valid = false;  // unusable; the track stays so callers see invalidMedia
        media->samples = SampleTable();
        media->duration = 0;
        return media;
    }
    const TimeValue64 derived = media->samples.duration();
    if (media->duration == 0 || (!*clean && derived < media->duration)) media->duration = derived;
    return media;
}

std::shared_ptr<Track> ReadTrack(ReaderContext& ctx, const AtomCursor& parent, const Atom& trak,
                                 TimeScale movieScale) {
    auto track = std::make_shared<Track>();
    bool sawHeader = false, sawEdits = false, clean = true;
    AtomCursor c = parent.Children(trak);
    Atom a;
    while (c.Next(&a)) {
        switch (a.type) {
            case FourCC("tkhd"): sawHeader = ReadTrackHeader(PayloadOf(c, a), *track); break;
            case FourCC("edts"): {
                AtomCursor e = c.Children(a);
                Atom elst;
                while (e.Next(&elst))
                    if (elst.type == FourCC("elst")) {
                        ReadEditList(PayloadOf(e, elst), *track, &clean);
                        sawEdits = true;
                        break;
                    }
                break;
            }
            case FourCC("tref"): ReadReferences(c, a, *track); break;
            case FourCC("mdia"):
                if (!track->media) track->media = ReadMedia(ctx, c, a, &clean);
                break;
            case FourCC("udta"): ReadUserData(c, a, track->userData, ctx.problems); break;
            default: track->extra.push_back(OpaqueOf(c, a)); break;
        }
    }
    if (c.malformed()) ctx.problems.malformedAtoms = true;
    if (!sawHeader || !track->media) return nullptr;
    Media& media = *track->media;
    if (!sawEdits && media.valid) {
        // No edit list: the whole media once, from the start, at rate 1.
        track->edits.edits.push_back({ConvertTimeScale(media.duration, media.timeScale, movieScale), 0, kFixed1});
        ctx.defaultEdits.insert(track.get());
    }
    for (Edit& e : track->edits.edits)
        if (e.mediaTime > media.duration) {
            e.mediaTime = media.duration;
            clean = false;
        }
    media.tableClamped = !clean;
    if (!clean) ++ctx.problems.clampedTracks;
    return track;
}

OSErr ReadMovieAtom(ReaderContext& ctx, const AtomCursor& parent, const Atom& moov, Movie& movie, bool allowCompressed);

OSErr ReadCompressedMovie(ReaderContext& ctx, const AtomCursor& parent, const Atom& cmov, Movie& movie) {
    ByteReader r = PayloadOf(parent, cmov);
    std::vector<uint8_t> inflated;
    if (OSErr e = InflateMovieResource(r.cursor(), r.remaining(), ctx.options.maxInflatedBytes, &inflated)) return e;
    auto bytes = MakeMemorySource(std::move(inflated));
    AtomCursor top(*bytes, 0, bytes->Size(), ctx.limits, parent.depth() + 1);
    Atom a;
    while (top.Next(&a))
        if (a.type == kMoov) {
            movie.problems.compressedResource = true;
            return ReadMovieAtom(ctx, top, a, movie, false);
        }
    return invalidMovie;
}

OSErr ReadMovieAtom(ReaderContext& ctx, const AtomCursor& parent, const Atom& moov, Movie& movie,
                    bool allowCompressed) {
    // The header gives the scale the tracks need, so it is found first.
    bool sawHeader = false;
    Atom a;
    for (AtomCursor c = parent.Children(moov); c.Next(&a);) {
        if (a.type == FourCC("mvhd")) {
            sawHeader = ReadMovieHeader(PayloadOf(c, a), movie);
            break;
        }
        if (a.type == FourCC("cmov") && allowCompressed) return ReadCompressedMovie(ctx, c, a, movie);
    }
    if (!sawHeader) return invalidMovie;
    AtomCursor c = parent.Children(moov);
    std::set<uint32_t> ids;
    uint32_t lowestFree = 1;  // only rises, so hostile files with many bad ids stay linear
    const auto freeId = [&] {
        if (!ids.empty() && *ids.rbegin() < UINT32_MAX) return *ids.rbegin() + 1;
        while (ids.count(lowestFree)) ++lowestFree;
        return lowestFree;
    };
    while (c.Next(&a)) {
        switch (a.type) {
            case FourCC("mvhd"): break;
            case FourCC("trak"):
                if (auto track = ReadTrack(ctx, c, a, movie.timeScale)) {
                    if (track->id == 0 || ids.count(track->id)) {
                        track->id = freeId();  // ids must be unique and not 0
                        ++movie.problems.clampedTracks;
                    }
                    ids.insert(track->id);
                    movie.tracks.push_back(std::move(track));
                } else {
                    ++movie.problems.clampedTracks;
                }
                break;
            case FourCC("udta"): ReadUserData(c, a, movie.userData, movie.problems); break;
            case FourCC("cmov"): break;
            case FourCC("mvex"): ReadMovieExtends(ctx, c, a, movie); break;
            default: movie.extra.push_back(OpaqueOf(c, a)); break;
        }
    }
    if (c.malformed()) movie.problems.malformedAtoms = true;
    if (!ids.empty() && movie.nextTrackId <= *ids.rbegin() && *ids.rbegin() < UINT32_MAX)
        movie.nextTrackId = *ids.rbegin() + 1;
    return noErr;
}

}  // namespace

OSErr ReadMovie(std::shared_ptr<DataSource> source, std::unique_ptr<Movie>* out, const ReadOptions& options) {
    out->reset();
    auto movie = std::make_unique<Movie>();
    movie->source = source;
    const std::string* holder = FilePathOf(*source);
    ReaderContext ctx{options, {}, source, movie->problems, holder ? *holder : std::string()};
    ctx.limits.maxDepth = options.maxDepth;
    ctx.limits.maxAtoms = options.maxAtoms;

    AtomCursor top(*source, 0, source->Size(), ctx.limits);
    Atom a;
    bool found = false;
    OSErr err = noMovieFound;
    std::vector<Atom> fragments;
    while (top.Next(&a)) {
        if (a.clamped) movie->problems.partial = true;
        if (a.type == FourCC("moof")) fragments.push_back(a);
        if (a.type != kMoov || found) continue;  // first 'moov' wins; the rest is data or padding
        found = true;
        std::vector<uint8_t> bytes;
        if (a.payloadSize() > options.maxMovieAtomBytes) return memFullErr;
        // Held with its header so offsets inside stay those of a whole atom.
        bytes.resize(size_t(a.size));
        if (!source->ReadExact(a.offset, bytes.data(), bytes.size())) return ioErr;
        auto moovBytes = MakeMemorySource(std::move(bytes));
        AtomCursor inner(*moovBytes, 0, moovBytes->Size(), ctx.limits);
        Atom moov;
        if (!inner.Next(&moov)) return invalidMovie;
        moov.size = moovBytes->Size();  // a clamped (truncated) movie atom ends where the data does
        err = ReadMovieAtom(ctx, inner, moov, *movie, true);
        if (err) return err;
    }
    if (!found) return noMovieFound;
    if (!fragments.empty()) ReadMovieFragments(ctx, fragments, *movie);
    if (top.malformed()) movie->problems.malformedAtoms = true;
    if (ctx.limits.exceeded) movie->problems.limitsExceeded = true;
    *out = std::move(movie);
    return noErr;
}

OSErr ReadMovieFile(const std::string& path, std::unique_ptr<Movie>* movie, const ReadOptions& options) {
    OSErr err = noErr;
    auto source = OpenFileSource(path, &err);
    if (!source) return err;
    return ReadMovie(std::move(source), movie, options);
}

}  // namespace mtb
