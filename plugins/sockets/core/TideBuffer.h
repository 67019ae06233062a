// A fixed-capacity byte block holding a run of bytes from its start: bytes
// are placed at End() and consumed from the front. No locking; the owner
// serialises access.
#pragma once
#include <cstdint>

namespace tidewire {

class TideBuffer {
public:
    enum ConsumeMode : int { kFront = 1, kBack = 2 };

    explicit TideBuffer(uint32_t capacity);
    ~TideBuffer();
    TideBuffer(const TideBuffer&) = delete;
    TideBuffer& operator=(const TideBuffer&) = delete;

    bool Made() const { return data_ != nullptr; }  // false when construction found no memory
    uint32_t Capacity() const { return capacity_; }
    uint32_t Size() const { return size_; }
    uint32_t Available() const { return capacity_ - size_; }
    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    uint8_t* End() { return data_ + size_; }

    // Grows or shrinks to exactly n bytes, keeping the first min(size, n).
    // False (and nothing changed) when the new block cannot be had.
    bool SetCapacity(uint32_t n);
    void SetSize(uint32_t n) { size_ = n < capacity_ ? n : capacity_; }
    bool Consume(int mode, uint32_t n);

private:
    uint32_t capacity_ = 0;
    uint32_t size_ = 0;
    uint8_t* data_ = nullptr;
};

}  // namespace tidewire
