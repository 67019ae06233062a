// Atoms laid out one after another inside a payload (text sample atoms,
// 'meta' children, list entries): each is visited with a reader over its
// body; a header that does not fit ends the list.
#pragma once
#include "io/byte_reader.h"
#include "movietoolbox/types.h"

namespace mtb {

template <class Visit>
void ForEachPayloadAtom(ByteReader r, Visit visit) {
    while (r.remaining() >= 8) {
        const uint32_t size = r.U32();
        const OSType type = r.U32();
        if (size < 8 || size - 8 > r.remaining()) return;
        ByteReader body(r.cursor(), size - 8);
        r.Skip(size - 8);
        visit(type, body);
    }
}

}  // namespace mtb
