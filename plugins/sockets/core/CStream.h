// A growable byte array with a size and a position; the store under each
// SuperStreamZPX. Multi-byte values are stored least significant byte first.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/BaseObject.h"

namespace tidewire {

class CStream : public BaseObject {
public:
    static constexpr uint32_t kInitialCapacity = 1024;

    CStream();                                   // empty, 1024 bytes of room
    CStream(const uint8_t* bytes, uint32_t n);   // the bytes, room for 2n
    // Made() is false when the block could not be had; such a stream is empty.
    bool Made() const { return buffer_ != nullptr; }

    uint32_t Capacity() const { return capacity_; }
    uint32_t Size() const { return size_; }
    uint32_t Position() const { return position_; }
    const uint8_t* Bytes() const { return buffer_; }
    std::string_view View() const { return {reinterpret_cast<const char*>(buffer_), size_}; }

    bool EnsureRoom(uint32_t n);
    void SetSize(uint32_t n);
    void SetPosition(uint32_t p) {
        if (p <= size_) position_ = p;
    }

    // Reads of 1, 2, 4 or 8 bytes; 0 when they do not fit (nothing moves).
    uint64_t ReadBytes(uint32_t width);
    // Writes the low `width` bytes of value at the position.
    void WriteBytes(uint64_t value, uint32_t width);
    // Writes n bytes at the position as one write (size grows by n).
    void Write(const uint8_t* bytes, uint32_t n);

    // min(n, size - position) bytes at the position as a new stream, or null
    // when that is none. The position does not move.
    CStream* CopyOut(uint32_t n) const;
    void Append(const CStream& other);

    void WriteCString(std::string_view text);
    void WritePString(std::string_view text);
    // The text before the next zero byte, moving past it; false when none.
    bool ReadCString(std::string_view* text);
    bool ReadPString(std::string_view* text);

private:
    ~CStream() override;
    bool Reallocate(uint32_t capacity, uint32_t keep);

    uint32_t capacity_ = 0;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
    uint8_t* buffer_ = nullptr;
};

}  // namespace tidewire
