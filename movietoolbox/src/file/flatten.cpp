// Flattening: a self-contained copy of a movie. Samples are grouped into
// chunks of about chunkSeconds per track, the chunks of all tracks laid out
// in time order (interleaving), and every sample copied into one media data
// atom. With fast start the movie atom comes first; its size depends on
// the offsets it holds (32- or 64-bit tables), so it is sized until stable
// and any slack is left as a 'free' atom.
#include <algorithm>
#include <future>
#include <set>
#include <system_error>

#include "core/fixed_math.h"
#include "file/alias_record.h"
#include "file/mov_file.h"

namespace mtb {
namespace {

constexpr uint32_t kMaxChunkBytes = 4u << 20;
constexpr size_t kCopyBlock = 8u << 20;
constexpr uint64_t kFtypSize = 20;

struct Chunk {
    size_t track;              // index into the written tracks
    uint32_t firstSample;      // 1-based
    uint32_t count = 0;
    uint32_t description = 0;
    TimeValue64 start = 0;     // media time of the first sample
    uint64_t bytes = 0;
    uint64_t offset = 0;       // in the new file
};

struct Written {
    const Track* original;
    std::shared_ptr<Track> copy;
};

std::vector<Chunk> PlanChunks(size_t index, const Media& media, double seconds) {
    std::vector<Chunk> chunks;
    const SampleTable& t = media.samples;
    const TimeValue64 span = std::max<TimeValue64>(1, TimeValue64(seconds * media.timeScale));
    SampleInfo s;
    for (uint32_t n = 1; t.Info(n, &s); ++n) {
        Chunk* c = chunks.empty() ? nullptr : &chunks.back();
        if (!c || c->description != s.descriptionIndex || s.decodeTime - c->start >= span ||
            c->bytes + s.size > kMaxChunkBytes) {
            chunks.push_back({index, n, 0, s.descriptionIndex, s.decodeTime, 0, 0});
            c = &chunks.back();
        }
        ++c->count;
        c->bytes += s.size;
    }
    return chunks;
}

std::shared_ptr<Track> CopyForWriting(const Track& track) {
    auto copy = std::make_shared<Track>(track);
    auto media = std::make_shared<Media>(*track.media);
    media->dataRefs = {DataReference{FourCC("alis"), DataReference::kSelfReference, {}, nullptr}};
    for (auto& d : media->samples.descriptions) d.dataRefIndex = 1;
    media->duration = std::max(media->duration, media->samples.duration());
    copy->media = std::move(media);
    return copy;
}

// For a reference movie: a copy of `track` whose media point at the files
// that hold its samples, or null when the media must be copied instead (a
// reference held in memory, or one to the file being written).
OSErr ReferToMedia(const Track& track, const std::string& holder, std::shared_ptr<Track>* referring) {
    referring->reset();
    std::vector<DataReference> refs = track.media->dataRefs;
    for (DataReference& ref : refs) {
        if (!ref.source && (ref.flags & DataReference::kSelfReference)) return noErr;
        if (!ref.source) continue;  // another file that could not be found: kept as it was
        const std::string* path = FilePathOf(*ref.source);
        if (!path || *path == holder || IsSameFile(*ref.source, holder)) return noErr;
        ref.type = FourCC("alis");
        ref.flags = 0;
        if (OSErr e = BuildAliasRecord(*path, holder, &ref.data)) return e;
    }
    auto copy = std::make_shared<Track>(track);
    auto media = std::make_shared<Media>(*track.media);
    media->dataRefs = std::move(refs);
    media->duration = std::max(media->duration, media->samples.duration());
    copy->media = std::move(media);
    *referring = std::move(copy);
    return noErr;
}

// Sets every written track's chunk table for media data starting at `base`.
void AssignOffsets(std::vector<Chunk>& order, std::vector<Written>& tracks, uint64_t base) {
    uint64_t at = base;
    for (Chunk& c : order) {
        c.offset = at;
        at += c.bytes;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::vector<uint32_t> counts, descriptions;
        std::vector<uint64_t> offsets;
        for (const Chunk& c : order) {
            if (c.track != i) continue;
            counts.push_back(c.count);
            descriptions.push_back(c.description);
            offsets.push_back(c.offset);
        }
        SampleTable& t = tracks[i].copy->media->samples;
        t.SetChunks(counts, descriptions, offsets);
        t.Finish();
    }
}

std::vector<uint8_t> MovieAtomBytes(const Movie& movie, bool compress) {
    MemoryAtomWriter w;
    WriteMovieAtom(movie, w);
    if (!compress) return w.Take();
    MemoryAtomWriter p;
    p.Begin(FourCC("moov"));
    p.Begin(FourCC("cmov"));
    p.Bytes(DeflateMovieResource(w.bytes()));
    p.End();
    p.End();
    return p.Take();
}

// A window over the source the samples are read through: neighbouring
// samples of the new file's chunks rarely touch in the original (its
// chunking differs), but they lie close together, so one read serves many.
// The new file's order moves through a file mostly forward, so the window
// after this one is read on another thread while this one is copied out.
class SourceWindow {
public:
    ~SourceWindow() { Settle(); }

    /// Writes `count` bytes of `source` at `offset` into `sink`.
    OSErr Copy(const DataSource& source, uint64_t offset, uint64_t count, DataSink& sink) {
        if (offset > source.Size() || count > source.Size() - offset) return endOfDataReached;
        if (count > kWindowBytes / 2) {  // too large to share a window: read it on its own
            direct_.resize(size_t(count));
            if (!source.ReadExact(offset, direct_.data(), direct_.size())) return ioErr;
            return sink.Write(direct_.data(), direct_.size());
        }
        if (&source != source_ || offset < start_ || offset + count > start_ + bytes_.size()) {
            if (!TakeAhead(source, offset, count)) {
                // Start a little before: the other tracks' samples of the same time are often just behind.
                start_ = offset - std::min<uint64_t>(offset, kLookBehind);
                bytes_.resize(size_t(std::min<uint64_t>(kWindowBytes, source.Size() - start_)));
                const size_t got = source.ReadAt(start_, bytes_.data(), bytes_.size());
                bytes_.resize(got);
                source_ = &source;
                if (offset + count > start_ + got) {
                    source_ = nullptr;
                    return ioErr;
                }
            }
            ReadAhead(source);
        }
        return sink.Write(bytes_.data() + (offset - start_), size_t(count));
    }

private:
    // Waits for the window being read ahead, if any; its bytes stay in ahead_.
    void Settle() {
        if (!pending_.valid()) return;
        ahead_.resize(pending_.get());
    }

    // Makes the window read ahead the current one when it holds the bytes asked for.
    bool TakeAhead(const DataSource& source, uint64_t offset, uint64_t count) {
        if (!pending_.valid()) return false;
        Settle();
        if (aheadSource_ != &source || offset < aheadStart_ || offset + count > aheadStart_ + ahead_.size())
            return false;
        bytes_.swap(ahead_);
        start_ = aheadStart_;
        source_ = &source;
        return true;
    }

    // Starts reading the window that follows the current one (overlapping it
    // by the look-behind), for a file; memory needs no help.
    void ReadAhead(const DataSource& source) {
        const uint64_t end = start_ + bytes_.size();
        if (source.Descriptor() < 0 || end >= source.Size()) return;
        aheadStart_ = end - std::min<uint64_t>(kLookBehind, bytes_.size() / 2);
        aheadSource_ = &source;
        ahead_.resize(size_t(std::min<uint64_t>(kWindowBytes, source.Size() - aheadStart_)));
        try {
            pending_ = std::async(std::launch::async, [&source, at = aheadStart_, into = ahead_.data(),
                                                       n = ahead_.size()] { return source.ReadAt(at, into, n); });
        } catch (const std::system_error&) {
            // No thread to be had: the next window is read when it is needed.
        }
    }

    static constexpr uint64_t kWindowBytes = 4u << 20;
    static constexpr uint64_t kLookBehind = 256u << 10;
    const DataSource* source_ = nullptr;
    uint64_t start_ = 0;
    std::vector<uint8_t> bytes_, direct_;
    // The next window, being read (pending_) or read (ahead_ holds what came).
    std::future<size_t> pending_;
    const DataSource* aheadSource_ = nullptr;
    uint64_t aheadStart_ = 0;
    std::vector<uint8_t> ahead_;
};

// Gathers the samples of the new file's chunks, in its order, into runs that
// follow each other in their source, across chunk ends: where the new order
// keeps the source's, a run spans many chunks and a file source's run is
// copied by the kernel; where interleaving changes the order, the short runs
// go through the window.
class RunCopier {
public:
    explicit RunCopier(DataSink& sink) : sink_(sink) {}

    OSErr Add(const DataSource& source, uint64_t offset, uint64_t size) {
        // Runs from memory are bounded: the window reads them whole.
        if (bytes_ && (&source != source_ || offset != start_ + bytes_ ||
                       (source.Descriptor() < 0 && bytes_ + size > kCopyBlock)))
            if (OSErr e = Flush()) return e;
        if (bytes_ == 0) {
            source_ = &source;
            start_ = offset;
        }
        bytes_ += size;
        return noErr;
    }

    OSErr Flush() {
        if (bytes_ == 0) return noErr;
        const uint64_t count = bytes_;
        bytes_ = 0;
        if (source_->Descriptor() < 0 || count < kKernelCopyMin) return window_.Copy(*source_, start_, count, sink_);
        if (start_ > source_->Size() || count > source_->Size() - start_) return endOfDataReached;
        return sink_.CopyFrom(*source_, start_, count);
    }

    /// Where the sink stands once the pending run is written.
    uint64_t Position() const { return sink_.Position() + bytes_; }

private:
    // Shorter runs are cheaper through the window than a system call each.
    static constexpr uint64_t kKernelCopyMin = 64u << 10;
    DataSink& sink_;
    SourceWindow window_;
    const DataSource* source_ = nullptr;
    uint64_t start_ = 0, bytes_ = 0;
};

OSErr CopySamples(const Chunk& c, const Media& media, RunCopier& runs) {
    OSErr err = noErr;
    const DataSource* source = media.SourceOf(c.description, &err);
    if (!source) return err;
    SampleInfo s;
    for (uint32_t n = c.firstSample; n < c.firstSample + c.count; ++n) {
        media.samples.Info(n, &s);
        if (OSErr e = runs.Add(*source, s.offset, s.size)) return e;
    }
    return noErr;
}

void WriteFileType(AtomWriter& w) {
    w.Begin(FourCC("ftyp"));
    w.U32(FourCC("qt  "));
    w.U32(0x20050300);  // minor version: a date, as QuickTime writes
    w.U32(FourCC("qt  "));
    w.End();
}

}  // namespace

OSErr FlattenMovie(const Movie& movie, DataSink& sink, const FlattenOptions& options) {
    Movie out;
    out.timeScale = movie.timeScale;
    out.creationTime = movie.creationTime;
    out.modificationTime = movie.modificationTime;
    out.preferredRate = movie.preferredRate;
    out.preferredVolume = movie.preferredVolume;
    out.matrix = movie.matrix;
    out.previewTime = movie.previewTime;
    out.previewDuration = movie.previewDuration;
    out.posterTime = movie.posterTime;
    out.selectionTime = movie.selectionTime;
    out.selectionDuration = movie.selectionDuration;
    out.currentTime = movie.currentTime;
    out.nextTrackId = movie.nextTrackId;
    out.userData = movie.userData;
    out.extra = movie.extra;

    std::vector<Written> tracks;
    for (const auto& t : movie.tracks) {
        if (!t->media || !t->media->valid) continue;
        if (options.enabledTracksOnly && !(t->flags & kTrackEnabled)) continue;
        if (!options.referenceFrom.empty()) {
            std::shared_ptr<Track> referring;
            if (OSErr e = ReferToMedia(*t, options.referenceFrom, &referring)) return e;
            if (referring) {
                out.tracks.push_back(std::move(referring));
                continue;
            }
        }
        tracks.push_back({t.get(), CopyForWriting(*t)});
        out.tracks.push_back(tracks.back().copy);
    }
    // References to tracks left out (disabled ones, ones without usable media)
    // go with them: other readers look for the track a reference names.
    std::set<uint32_t> written;
    for (const auto& t : out.tracks) written.insert(t->id);
    for (const auto& t : out.tracks) {
        for (TrackReference& ref : t->references)
            ref.trackIds.erase(std::remove_if(ref.trackIds.begin(), ref.trackIds.end(),
                                              [&](uint32_t id) { return !written.count(id); }),
                               ref.trackIds.end());
        t->references.erase(std::remove_if(t->references.begin(), t->references.end(),
                                           [](const TrackReference& ref) { return ref.trackIds.empty(); }),
                            t->references.end());
    }
    const bool mediaData = options.referenceFrom.empty() || !tracks.empty();

    std::vector<Chunk> order;
    for (size_t i = 0; i < tracks.size(); ++i) {
        auto planned = PlanChunks(i, *tracks[i].original->media, options.chunkSeconds);
        order.insert(order.end(), planned.begin(), planned.end());
    }
    if (options.interleave) {
        std::stable_sort(order.begin(), order.end(), [&](const Chunk& a, const Chunk& b) {
            return RatioLess(a.start, tracks[a.track].original->media->timeScale, b.start,
                             tracks[b.track].original->media->timeScale);
        });
    }

    const uint64_t headers = mediaData ? 16 + options.leadingHoleForTesting : 0;  // 'wide' + 'mdat', then the hole
    std::vector<uint8_t> moov;
    uint64_t reserved = 0;  // fast start: bytes kept for the movie atom (and its 'free' slack)
    if (options.fastStart) {
        for (int round = 0;; ++round) {
            AssignOffsets(order, tracks, kFtypSize + reserved + headers);
            moov = MovieAtomBytes(out, options.compressMovieAtom);
            const uint64_t slack = reserved - std::min<uint64_t>(reserved, moov.size());
            if (moov.size() <= reserved && (slack == 0 || slack >= 8)) break;
            if (round > 32) return paramErr;  // cannot happen: sizes only grow or leave slack
            reserved = moov.size() < reserved ? reserved + 8 : moov.size();
        }
    } else {
        AssignOffsets(order, tracks, kFtypSize + headers);
    }

    AtomWriter w(sink);
    WriteFileType(w);
    if (options.fastStart) {
        w.Bytes(moov);
        if (const uint64_t slack = reserved - moov.size()) {
            w.U32(uint32_t(slack));
            w.U32(FourCC("free"));
            w.Zeros(size_t(slack - 8));
        }
    }
    if (w.status()) return w.status();

    if (mediaData) {
        MediaDataAtom mdat(sink);
        if (OSErr e = mdat.Begin()) return e;
        if (options.leadingHoleForTesting)
            if (OSErr e = sink.Skip(options.leadingHoleForTesting)) return e;
        RunCopier runs(sink);
        for (const Chunk& c : order) {
            if (runs.Position() != c.offset) return paramErr;
            if (OSErr e = CopySamples(c, *tracks[c.track].original->media, runs)) return e;
        }
        if (OSErr e = runs.Flush()) return e;
        if (OSErr e = mdat.End()) return e;
    }

    if (!options.fastStart) {
        moov = MovieAtomBytes(out, options.compressMovieAtom);
        w.Bytes(moov);
        if (w.status()) return w.status();
    }
    return noErr;
}

OSErr FlattenMovieToFile(const Movie& movie, const std::string& path, const FlattenOptions& options) {
    OSErr err = noErr;
    auto sink = CreateFileSink(path, &err);
    if (!sink) return err;
    if (OSErr e = FlattenMovie(movie, *sink, options)) return e;  // the sink's destructor drops the temporary file
    return sink->Commit();
}

}  // namespace mtb
