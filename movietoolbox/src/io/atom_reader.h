// A bounded cursor over a list of atoms. It never trusts a declared size:
// a header needs 8 bytes inside its parent (16 for a 64-bit size), size 0
// runs to the parent's end (inside 'udta' it is the terminator), sizes 2-7
// end the list, a child larger than its parent is clamped to it, and
// nesting depth and the number of atoms per file are limited.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/data_source.h"
#include "movietoolbox/types.h"

namespace mtb {

struct AtomLimits {
    int maxDepth = 24;
    uint64_t maxAtoms = 1'000'000;
    uint64_t atomsSeen = 0;
    bool exceeded = false;   // a limit stopped the walk somewhere
};

struct Atom {
    OSType type = 0;
    uint64_t offset = 0;     // of the header, in the cursor's source
    uint32_t headerSize = 8; // 8, 16 (64-bit size) or +16 for 'uuid'
    uint64_t size = 0;       // whole atom after clamping
    uint64_t declaredSize = 0;
    bool clamped = false;    // declared past the parent's end
    uint8_t uuid[16] = {};   // extended type of a 'uuid' atom

    uint64_t payloadOffset() const { return offset + headerSize; }
    uint64_t payloadSize() const { return size - headerSize; }
    uint64_t end() const { return offset + size; }
};

class AtomCursor {
public:
    AtomCursor(const DataSource& source, uint64_t begin, uint64_t end, AtomLimits& limits, int depth = 0,
               OSType parentType = 0);

    /// The next atom of the list; false at the end, or when a malformed
    /// header or a limit ends it (then malformed() is true).
    bool Next(Atom* atom);

    /// The list inside `atom`, starting `skip` bytes into its payload (full
    /// atoms and 'stsd'/'dref' carry fields before their children).
    AtomCursor Children(const Atom& atom, uint64_t skip = 0) const;

    bool malformed() const { return malformed_; }
    int depth() const { return depth_; }
    const DataSource& source() const { return source_; }

private:
    const DataSource& source_;
    uint64_t pos_;
    uint64_t end_;
    AtomLimits& limits_;
    int depth_;
    OSType parentType_;
    bool malformed_ = false;
};

/// The payload of an atom, up to `maxBytes`; false when it is longer or the
/// source cannot deliver it.
bool ReadPayload(const DataSource& source, const Atom& atom, uint64_t maxBytes, std::vector<uint8_t>* out);

/// "moov" for diagnostics; unprintable bytes become '.'.
std::string FourCCText(OSType type);

}  // namespace mtb
