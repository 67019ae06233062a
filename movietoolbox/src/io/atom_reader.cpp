// The bounded atom cursor.
#include "io/atom_reader.h"

#include <string>

#include "io/byte_reader.h"

namespace mtb {

AtomCursor::AtomCursor(const DataSource& source, uint64_t begin, uint64_t end, AtomLimits& limits, int depth,
                       OSType parentType)
    : source_(source), pos_(begin), end_(std::min(end, source.Size())), limits_(limits), depth_(depth),
      parentType_(parentType) {
    if (pos_ > end_) pos_ = end_;
    if (depth_ > limits_.maxDepth) {
        limits_.exceeded = true;
        malformed_ = true;
        pos_ = end_;
    }
}

bool AtomCursor::Next(Atom* atom) {
    const uint64_t remaining = end_ - pos_;
    if (remaining < 8) return false;  // includes a udta's 4-byte terminator
    if (limits_.atomsSeen >= limits_.maxAtoms) {
        limits_.exceeded = true;
        malformed_ = true;
        pos_ = end_;
        return false;
    }
    uint8_t head[16];
    const size_t got = source_.ReadAt(pos_, head, remaining >= 16 ? 16 : 8);
    if (got < 8) {
        malformed_ = true;
        pos_ = end_;
        return false;
    }
    ByteReader r(head, got);
    Atom a;
    a.offset = pos_;
    const uint32_t size32 = r.U32();
    a.type = r.U32();
    uint64_t size = size32;
    if (size32 == 1) {
        if (got < 16) {
            malformed_ = true;
            pos_ = end_;
            return false;
        }
        size = r.U64();
        a.headerSize = 16;
        if (size < 16) {
            malformed_ = true;
            pos_ = end_;
            return false;
        }
    } else if (size32 == 0) {
        if (parentType_ == FourCC("udta")) {  // the terminator QuickTime writes
            pos_ = end_;
            return false;
        }
        size = remaining;
    } else if (size32 < 8) {
        malformed_ = true;
        pos_ = end_;
        return false;
    }
    a.declaredSize = size;
    if (size > remaining) {
        size = remaining;
        a.clamped = true;
    }
    // Entries of 'stsd' and 'dref' are typed by a format code: a 'uuid'
    // there is a format like any other, with no extended type after it.
    const bool entryList = parentType_ == FourCC("stsd") || parentType_ == FourCC("dref");
    if (a.type == FourCC("uuid") && !entryList) {
        if (size < a.headerSize + 16u || !source_.ReadExact(pos_ + a.headerSize, a.uuid, 16)) {
            malformed_ = true;
            pos_ = end_;
            return false;
        }
        a.headerSize += 16;
    }
    a.size = size;
    pos_ += size;
    ++limits_.atomsSeen;
    *atom = a;
    return true;
}

AtomCursor AtomCursor::Children(const Atom& atom, uint64_t skip) const {
    const uint64_t begin = skip > atom.payloadSize() ? atom.end() : atom.payloadOffset() + skip;
    return AtomCursor(source_, begin, atom.end(), limits_, depth_ + 1, atom.type);
}

bool ReadPayload(const DataSource& source, const Atom& atom, uint64_t maxBytes, std::vector<uint8_t>* out) {
    const uint64_t n = atom.payloadSize();
    if (n > maxBytes) return false;
    out->resize(size_t(n));
    return source.ReadExact(atom.payloadOffset(), out->data(), size_t(n));
}

std::string FourCCText(OSType type) {
    std::string s(4, '.');
    for (int i = 0; i < 4; ++i) {
        const char c = char((type >> (24 - 8 * i)) & 0xff);
        if (c >= 0x20 && c < 0x7f) s[i] = c;
    }
    return s;
}

}  // namespace mtb
