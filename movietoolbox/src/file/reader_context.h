// State shared by the parts of the movie reader while one movie is read.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "file/mov_file.h"
#include "io/byte_reader.h"

namespace mtb {

/// What a track's fragments use when their headers leave a value out.
struct TrackExtends {
    uint32_t descriptionIndex = 1;
    uint32_t duration = 0;
    uint32_t size = 0;
    uint32_t flags = 0;
};

struct ReaderContext {
    const ReadOptions& options;
    AtomLimits limits;
    std::shared_ptr<DataSource> file;  // self references point here
    ReadProblems& problems;
    std::string holder;                // the movie file's path ("" for bytes in memory)
    std::map<std::string, std::shared_ptr<DataSource>> others;  // files that references named, opened once
    std::map<uint32_t, TrackExtends> trackExtends;  // fragment defaults ('trex') by track id
    std::set<const Track*> defaultEdits;            // tracks without 'edts': their one edit is ours

    /// The source for another file a data reference names (the movie's own
    /// file when it names that); nullptr when it cannot be opened.
    std::shared_ptr<DataSource> OpenOther(const std::string& path) {
        if (IsSameFile(*file, path)) return file;
        auto [it, fresh] = others.try_emplace(path);
        if (fresh) {
            OSErr err = noErr;
            it->second = OpenFileSource(path, &err);
        }
        return it->second;
    }
};

/// A reader over an atom's payload; the cursor's source must be in memory
/// (the movie atom is always read into memory first).
inline ByteReader PayloadOf(const AtomCursor& cursor, const Atom& atom) {
    const std::vector<uint8_t>* bytes = MemoryBytes(cursor.source());
    if (!bytes || atom.end() > bytes->size()) return ByteReader(nullptr, 0);
    return ByteReader(bytes->data() + atom.payloadOffset(), size_t(atom.payloadSize()));
}

inline OpaqueAtom OpaqueOf(const AtomCursor& cursor, const Atom& atom) {
    ByteReader r = PayloadOf(cursor, atom);
    OpaqueAtom o;
    o.type = atom.type;
    if (atom.type == FourCC("uuid")) o.payload.assign(atom.uuid, atom.uuid + 16);
    o.payload.insert(o.payload.end(), r.cursor(), r.cursor() + r.remaining());
    return o;
}

/// Reads 'stbl' into `media->samples`; returns false when the tables had
/// to be clamped.
bool ReadSampleTable(ReaderContext& ctx, const AtomCursor& parent, const Atom& stbl, Media* media);

/// Reads 'mvex': each track's fragment defaults, and the whole duration
/// ('mehd') when the movie header left it 0.
void ReadMovieExtends(ReaderContext& ctx, const AtomCursor& parent, const Atom& mvex, Movie& movie);

/// Appends the samples of the top-level 'moof' atoms of ctx.file (in file
/// order) to the movie's tracks, then reconciles their tables, media
/// durations and the edits the reader made.
void ReadMovieFragments(ReaderContext& ctx, const std::vector<Atom>& fragments, Movie& movie);

}  // namespace mtb
