// Walking a file's atom tree for display: every atom in file order, with
// the containers the reader knows opened.
#include <algorithm>

#include "file/mov_file.h"

namespace mtb {
namespace {

// Containers and how many bytes of fields precede their children.
int ChildOffset(OSType type) {
    switch (type) {
        case FourCC("moov"):
        case FourCC("trak"):
        case FourCC("edts"):
        case FourCC("mdia"):
        case FourCC("minf"):
        case FourCC("dinf"):
        case FourCC("stbl"):
        case FourCC("udta"):
        case FourCC("tref"):
        case FourCC("cmov"):
        case FourCC("gmhd"):
        case FourCC("tapt"):
        case FourCC("clip"):
        case FourCC("mvex"):
        case FourCC("moof"):
        case FourCC("traf"):
        case FourCC("mfra"): return 0;
        case FourCC("stsd"):
        case FourCC("dref"): return 8;
        default: return -1;
    }
}

void Walk(const AtomCursor& cursor, int depth, const std::function<void(const Atom&, int)>& visit) {
    AtomCursor c = cursor;
    Atom a;
    while (c.Next(&a)) {
        visit(a, depth);
        const int skip = ChildOffset(a.type);
        if (skip >= 0) Walk(c.Children(a, uint64_t(skip)), depth + 1, visit);
    }
}

}  // namespace

void WalkAtoms(const DataSource& source, const std::function<void(const Atom&, int)>& visit, uint64_t maxAtoms) {
    AtomLimits limits;
    limits.maxAtoms = maxAtoms;
    Walk(AtomCursor(source, 0, source.Size(), limits), 0, visit);
}

}  // namespace mtb
