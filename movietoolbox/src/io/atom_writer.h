// Nested atoms written to a sink with their sizes back-patched on End, and
// the media data atom: an 8-byte 'wide' placeholder then 'mdat', promoted in
// place to a 64-bit header when the data passes 4 GiB.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "io/data_sink.h"
#include "movietoolbox/types.h"

namespace mtb {

/// The one big-endian store: `v` in `bytes` bytes, most significant first.
inline void StoreBigEndian(uint64_t v, int bytes, uint8_t* out) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) out[i] = uint8_t(v);
}
/// `v` appended to `out` in `bytes` bytes, big-endian.
inline void AppendBigEndian(std::vector<uint8_t>& out, uint64_t v, int bytes = 4) {
    uint8_t b[8];
    StoreBigEndian(v, bytes, b);
    out.insert(out.end(), b, b + bytes);
}
/// A whole atom (32-bit size, type, payload) appended to `out`.
inline void AppendAtom(std::vector<uint8_t>& out, OSType type, const std::vector<uint8_t>& payload) {
    AppendBigEndian(out, payload.size() + 8);
    AppendBigEndian(out, type);
    out.insert(out.end(), payload.begin(), payload.end());
}

class AtomWriter {
public:
    explicit AtomWriter(DataSink& sink) : sink_(sink) {}

    void Begin(OSType type);
    void BeginFull(OSType type, uint8_t version, uint32_t flags);
    /// Closes the innermost atom; an atom past 4 GiB - 1 is an error here
    /// (only the media data atom grows that large, through MediaData).
    void End();

    void U8(uint8_t v) { Put(v, 1); }
    void U16(uint16_t v) { Put(v, 2); }
    void U24(uint32_t v) { Put(v, 3); }
    void U32(uint32_t v) { Put(v, 4); }
    void U64(uint64_t v) { Put(v, 8); }
    void Bytes(const void* data, size_t count);
    void Bytes(const std::vector<uint8_t>& b) { Bytes(b.data(), b.size()); }
    void Zeros(size_t count);
    void PascalField(std::string_view text, size_t fieldSize);
    void Matrix(const MatrixRecord& m);

    /// The first error of any write so far.
    OSErr status() const { return status_; }
    DataSink& sink() { return sink_; }
    uint64_t Position() const { return sink_.Position(); }

private:
    void Put(uint64_t v, int bytes);
    void Note(OSErr e) {
        if (status_ == noErr) status_ = e;
    }

    DataSink& sink_;
    std::vector<uint64_t> open_;
    OSErr status_ = noErr;
};

namespace detail {
struct MemorySinkHolder {
    MemorySink memory;
};
}  // namespace detail

/// An AtomWriter over bytes in memory, for payloads built before they are
/// stored (sample descriptions, metadata, handles).
class MemoryAtomWriter : private detail::MemorySinkHolder, public AtomWriter {
public:
    MemoryAtomWriter() : AtomWriter(memory) {}
    std::vector<uint8_t>& bytes() { return memory.bytes(); }
    std::vector<uint8_t> Take() { return std::move(memory.bytes()); }
};

/// The media data atom. Begin writes 'wide' + 'mdat' headers; payload bytes
/// then go straight to the sink; End patches the size, taking over the
/// 'wide' bytes for a 64-bit size when needed. The payload always starts
/// at payloadStart(), whichever header is chosen.
class MediaDataAtom {
public:
    explicit MediaDataAtom(DataSink& sink) : sink_(sink) {}
    OSErr Begin();
    OSErr End();
    uint64_t payloadStart() const { return start_ + 16; }
    bool largeHeader() const { return large_; }

private:
    DataSink& sink_;
    uint64_t start_ = 0;
    bool large_ = false;
};

}  // namespace mtb
