// Walking a file's atom tree for display: every atom in file order, with
// the containers of the engine's atom list opened.
#include "file/atom_types.h"
#include "file/mov_file.h"

namespace mtb {
namespace {

void Walk(const AtomCursor& cursor, int depth, const std::function<void(const Atom&, int)>& visit) {
    AtomCursor c = cursor;
    Atom a;
    while (c.Next(&a)) {
        visit(a, depth);
        const int skip = ChildOffsetOf(a.type);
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
