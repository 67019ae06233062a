// Nested atoms with back-patched sizes, and the media data atom.
#include "io/atom_writer.h"

#include <cstring>

namespace mtb {

void AtomWriter::Put(uint64_t v, int bytes) {
    uint8_t b[8];
    StoreBigEndian(v, bytes, b);
    Bytes(b, size_t(bytes));
}

void AtomWriter::Bytes(const void* data, size_t count) {
    if (status_ == noErr && count) Note(sink_.Write(data, count));
}

void AtomWriter::Zeros(size_t count) {
    static const uint8_t zeros[64] = {};
    while (count) {
        const size_t n = std::min(count, sizeof zeros);
        Bytes(zeros, n);
        count -= n;
    }
}

void AtomWriter::PascalField(std::string_view text, size_t fieldSize) {
    if (fieldSize == 0) return;
    const size_t n = std::min(text.size(), std::min<size_t>(fieldSize - 1, 255));
    U8(uint8_t(n));
    Bytes(text.data(), n);
    Zeros(fieldSize - 1 - n);
}

void AtomWriter::Matrix(const MatrixRecord& m) {
    for (const auto& row : m.m)
        for (Fixed v : row) U32(uint32_t(v));
}

void AtomWriter::Begin(OSType type) {
    open_.push_back(sink_.Position());
    U32(0);
    U32(type);
}

void AtomWriter::BeginFull(OSType type, uint8_t version, uint32_t flags) {
    Begin(type);
    U8(version);
    U24(flags);
}

void AtomWriter::End() {
    if (open_.empty()) {
        Note(paramErr);
        return;
    }
    const uint64_t start = open_.back();
    open_.pop_back();
    const uint64_t size = sink_.Position() - start;
    if (size > UINT32_MAX) {
        Note(paramErr);
        return;
    }
    uint8_t b[4];
    StoreBigEndian(size, 4, b);
    if (status_ == noErr) Note(sink_.WriteAt(start, b, 4));
}

OSErr MediaDataAtom::Begin() {
    start_ = sink_.Position();
    uint8_t head[16] = {0, 0, 0, 8, 'w', 'i', 'd', 'e', 0, 0, 0, 8, 'm', 'd', 'a', 't'};
    return sink_.Write(head, sizeof head);
}

OSErr MediaDataAtom::End() {
    const uint64_t payload = sink_.Position() - payloadStart();
    uint8_t head[16];
    if (payload + 8 <= UINT32_MAX) {
        StoreBigEndian(payload + 8, 4, head);
        return sink_.WriteAt(start_ + 8, head, 4);
    }
    large_ = true;
    StoreBigEndian(1, 4, head);
    std::memcpy(head + 4, "mdat", 4);
    StoreBigEndian(payload + 16, 8, head + 8);
    return sink_.WriteAt(start_, head, 16);
}

}  // namespace mtb
