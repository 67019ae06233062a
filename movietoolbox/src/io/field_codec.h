// A fixed-layout atom is described once, by a record's Fields(io, record):
// run with a FieldReader it fills the record from a payload, run with a
// FieldWriter it writes the same fields in the same order, so the reader
// and the writer of an atom cannot disagree. A record carries its version
// and flags; 'wide' fields are 64-bit in version 1 and 32-bit otherwise.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "io/atom_writer.h"
#include "io/byte_reader.h"
#include "movietoolbox/types.h"

namespace mtb {

/// Reads fields from a payload; past its end fields read 0 and ok() turns false.
class FieldReader {
public:
    explicit FieldReader(ByteReader& r) : r_(r) {}

    template <class T> void U8(T& v) { v = T(r_.U8()); }
    template <class T> void U16(T& v) { v = T(r_.U16()); }
    template <class T> void I16(T& v) { v = T(r_.I16()); }
    template <class T> void U32(T& v) { v = T(r_.U32()); }
    template <class T> void I32(T& v) { v = T(r_.I32()); }
    template <class T> void Wide(T& v, bool wide) { v = wide ? T(r_.U64()) : T(r_.U32()); }
    template <class T> void SignedWide(T& v, bool wide) { v = wide ? T(r_.I64()) : T(r_.I32()); }
    void Reserved(size_t count) { r_.Skip(count); }
    void Matrix(MatrixRecord& m) {
        for (auto& row : m.m)
            for (Fixed& v : row) v = r_.I32();
    }
    void Double(double& v) { v = std::bit_cast<double>(r_.U64()); }
    /// A Pascal string in a field of `fieldSize` bytes.
    void PascalField(std::string& text, size_t fieldSize) { text = r_.PascalField(fieldSize); }
    /// A field that always holds `value` when written: skipped when read.
    void Constant(uint64_t, int bytes) { r_.Skip(size_t(bytes)); }
    /// Everything after the fixed fields.
    void Rest(std::vector<uint8_t>& bytes) {
        bytes.assign(r_.cursor(), r_.cursor() + r_.remaining());
        r_.Skip(r_.remaining());
    }
    /// A 32-bit count then that many entries of `entrySize` bytes; a count
    /// larger than the payload holds is cut to the entries present.
    template <class Vec, class Entry> void Table(Vec& entries, size_t entrySize, Entry entry) {
        const uint32_t declared = r_.U32();
        const uint64_t fits = r_.remaining() / entrySize;
        const uint32_t n = uint32_t(std::min<uint64_t>(declared, fits));
        if (n != declared || !r_.ok()) truncated_ = true;
        entries.resize(n);
        for (auto& e : entries) entry(*this, e);
    }

    bool ok() const { return r_.ok(); }
    /// A table held fewer entries than it declared.
    bool truncated() const { return truncated_ || !r_.ok(); }

private:
    ByteReader& r_;
    bool truncated_ = false;
};

/// Writes the same fields, big-endian, through an AtomWriter.
class FieldWriter {
public:
    explicit FieldWriter(AtomWriter& w) : w_(w) {}

    template <class T> void U8(const T& v) { w_.U8(uint8_t(v)); }
    template <class T> void U16(const T& v) { w_.U16(uint16_t(v)); }
    template <class T> void I16(const T& v) { w_.U16(uint16_t(v)); }
    template <class T> void U32(const T& v) { w_.U32(uint32_t(v)); }
    template <class T> void I32(const T& v) { w_.U32(uint32_t(v)); }
    template <class T> void Wide(const T& v, bool wide) {
        if (wide) w_.U64(uint64_t(v));
        else w_.U32(uint32_t(v));
    }
    template <class T> void SignedWide(const T& v, bool wide) {
        if (wide) w_.U64(uint64_t(v));  // -1 stays -1 in 64 bits
        else w_.U32(uint32_t(int32_t(v)));
    }
    void Reserved(size_t count) { w_.Zeros(count); }
    void Matrix(const MatrixRecord& m) { w_.Matrix(m); }
    void Double(double v) { w_.U64(std::bit_cast<uint64_t>(v)); }
    void PascalField(const std::string& text, size_t fieldSize) { w_.PascalField(text, fieldSize); }
    void Constant(uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) w_.U8(uint8_t(value >> (8 * i)));
    }
    void Rest(const std::vector<uint8_t>& bytes) { w_.Bytes(bytes); }
    template <class Vec, class Entry> void Table(const Vec& entries, size_t, Entry entry) {
        w_.U32(uint32_t(entries.size()));
        for (const auto& e : entries) entry(*this, e);
    }

private:
    AtomWriter& w_;
};

/// Reads a full atom's payload (version, flags, fields) into `record`;
/// false when the payload ends early or a table was cut.
template <class Record> bool ReadFields(ByteReader r, Record& record) {
    record.version = r.U8();
    record.flags = r.U24();
    FieldReader io(r);
    Record::Fields(io, record);
    return !io.truncated();
}

/// Writes `record` as a whole full atom of its type.
template <class Record> void WriteFields(AtomWriter& w, const Record& record) {
    w.BeginFull(record.type(), record.version, record.flags);
    FieldWriter io(w);
    Record::Fields(io, record);
    w.End();
}

}  // namespace mtb
