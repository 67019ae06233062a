// Big-endian fields from an atom's payload held in memory. Reading past the
// end yields zeros and clears ok(), so parsers check once at the end
// instead of before every field.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace mtb {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t U8() { return uint8_t(Take(1)); }
    uint16_t U16() { return uint16_t(Take(2)); }
    uint32_t U24() { return uint32_t(Take(3)); }
    uint32_t U32() { return uint32_t(Take(4)); }
    uint64_t U64() { return Take(8); }
    int16_t I16() { return int16_t(U16()); }
    int32_t I32() { return int32_t(U32()); }
    int64_t I64() { return int64_t(U64()); }

    bool Bytes(void* dst, size_t count) {
        if (!Has(count)) return Fail(dst, count);
        std::memcpy(dst, data_ + pos_, count);
        pos_ += count;
        return true;
    }
    void Skip(size_t count) {
        if (!Has(count)) {
            ok_ = false;
            pos_ = size_;
        } else {
            pos_ += count;
        }
    }
    /// A Pascal string in a fixed field of `fieldSize` bytes (length byte first).
    std::string PascalField(size_t fieldSize) {
        uint8_t buf[256] = {};
        if (fieldSize > sizeof buf || !Bytes(buf, fieldSize) || fieldSize == 0) return {};
        const size_t n = std::min<size_t>(buf[0], fieldSize - 1);
        return std::string(reinterpret_cast<const char*>(buf + 1), n);
    }

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    const uint8_t* cursor() const { return data_ + pos_; }
    bool Has(size_t count) const { return count <= size_ - pos_; }

private:
    uint64_t Take(size_t n) {
        if (!Has(n)) {
            ok_ = false;
            pos_ = size_;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | data_[pos_ + i];
        pos_ += n;
        return v;
    }
    bool Fail(void* dst, size_t count) {
        std::memset(dst, 0, count);
        ok_ = false;
        pos_ = size_;
        return false;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace mtb
