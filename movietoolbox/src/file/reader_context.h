// State shared by the parts of the movie reader while one movie is read.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "file/mov_file.h"
#include "io/byte_reader.h"

namespace mtb {

struct ReaderContext {
    const ReadOptions& options;
    AtomLimits limits;
    std::shared_ptr<DataSource> file;  // self references point here
    ReadProblems& problems;
    std::string holder;                // the movie file's path ("" for bytes in memory)
    std::map<std::string, std::shared_ptr<DataSource>> others;  // files that references named, opened once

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

}  // namespace mtb
