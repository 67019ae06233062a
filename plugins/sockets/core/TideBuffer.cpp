// TideBuffer: capacity changes and consuming from the front or the back.
#include "core/TideBuffer.h"

#include <cstdlib>
#include <cstring>

namespace tidewire {

TideBuffer::TideBuffer(uint32_t capacity) { SetCapacity(capacity); }

TideBuffer::~TideBuffer() { std::free(data_); }

bool TideBuffer::SetCapacity(uint32_t n) {
    if (n == capacity_) return true;
    // Zero-filled, and never a null block, so Data() and End() stay valid at 0.
    auto* block = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
    if (!block) return false;
    const uint32_t keep = size_ < n ? size_ : n;
    if (data_) {
        if (keep) std::memcpy(block, data_, keep);
        std::free(data_);
    }
    data_ = block;
    capacity_ = n;
    size_ = keep;
    return true;
}

bool TideBuffer::Consume(int mode, uint32_t n) {
    if (n > size_) {
        size_ = 0;
        return true;
    }
    switch (mode) {
        case kFront:
            if (n) std::memmove(data_, data_ + n, size_ - n);
            size_ -= n;
            return true;
        case kBack:
            size_ -= n;
            return true;
        default:
            return false;
    }
}

}  // namespace tidewire
