// CStream: the growable byte store under each SuperStreamZPX.
#include "core/CStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tidewire {

CStream::CStream() { Reallocate(kInitialCapacity, 0); }

CStream::CStream(const uint8_t* bytes, uint32_t n) {
    const uint64_t room = uint64_t{n} * 2;
    if (room > UINT32_MAX || !Reallocate(static_cast<uint32_t>(room ? room : kInitialCapacity), 0))
        return;
    if (n) std::memcpy(buffer_, bytes, n);
    size_ = n;
}

CStream::~CStream() { std::free(buffer_); }

// New zero-filled block keeping the first `keep` bytes; bytes a stream counts
// but never wrote therefore read as 0.
bool CStream::Reallocate(uint32_t capacity, uint32_t keep) {
    auto* block = static_cast<uint8_t*>(std::calloc(capacity ? capacity : 1, 1));
    if (!block) return false;
    if (buffer_) {
        if (keep) std::memcpy(block, buffer_, keep);
        std::free(buffer_);
    }
    buffer_ = block;
    capacity_ = capacity;
    return true;
}

bool CStream::EnsureRoom(uint32_t n) {
    if (!buffer_) return false;
    if (uint64_t{size_} + n < capacity_) return true;
    int64_t grown = int64_t{size_} * 2;
    if (grown - int64_t{capacity_} < int64_t{n}) grown = (int64_t{size_} + n) * 2;
    if (grown > UINT32_MAX) return false;
    return Reallocate(static_cast<uint32_t>(grown), capacity_);
}

void CStream::SetSize(uint32_t n) {
    if (n == size_) return;
    if (n == 0) {
        std::free(buffer_);
        buffer_ = nullptr;
        capacity_ = size_ = position_ = 0;
        Reallocate(kInitialCapacity, 0);
        return;
    }
    if (n > size_) {
        if (!EnsureRoom(n)) return;
        std::memset(buffer_ + size_, 0, n - size_);
        size_ = n;
        position_ = 0;
        return;
    }
    size_ = n;
    position_ = 0;
    if (n < capacity_ / 4) Reallocate(capacity_ / 2, n);
}

uint64_t CStream::ReadBytes(uint32_t width) {
    if (position_ == size_ || uint64_t{position_} + width > size_) return 0;
    uint64_t v = 0;
    for (uint32_t i = 0; i < width; ++i) v |= uint64_t{buffer_[position_ + i]} << (8 * i);
    position_ += width;
    return v;
}

void CStream::Write(const uint8_t* bytes, uint32_t n) {
    if (!buffer_ || n == 0) return;
    if (position_ == capacity_ || uint64_t{position_} + n > capacity_) {
        if (!EnsureRoom(n)) return;
    }
    if (uint64_t{size_} + n > capacity_ && !EnsureRoom(n)) return;
    std::memmove(buffer_ + position_, bytes, n);
    // The size grows by n even when the bytes overwrite earlier data; the
    // bytes that counts beyond both the old data and the written ones are
    // cleared. (The room check on the size keeps size within capacity.)
    const uint32_t written = position_ + n;
    const uint32_t grown = size_ + n;
    const uint32_t clearFrom = written > size_ ? written : size_;
    if (grown > clearFrom) std::memset(buffer_ + clearFrom, 0, grown - clearFrom);
    position_ = written;
    size_ = grown;
}

void CStream::WriteBytes(uint64_t value, uint32_t width) {
    uint8_t bytes[8];
    for (uint32_t i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    Write(bytes, width);
}

CStream* CStream::CopyOut(uint32_t n) const {
    const uint32_t left = size_ - position_;
    const uint32_t m = n < left ? n : left;
    if (m == 0) return nullptr;
    auto* copy = new CStream(buffer_ + position_, m);
    if (!copy->Made()) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

void CStream::Append(const CStream& other) {
    if (&other == this) {
        const std::vector<uint8_t> copy(buffer_, buffer_ + size_);
        Write(copy.data(), static_cast<uint32_t>(copy.size()));
        return;
    }
    Write(other.buffer_, other.size_);
}

void CStream::WriteCString(std::string_view text) {
    const size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    if (text.size() >= UINT32_MAX) return;
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void CStream::WritePString(std::string_view text) {
    // Longer texts are cut to the 255 bytes a length byte can count.
    const size_t n = text.size() < 255 ? text.size() : 255;
    std::vector<uint8_t> bytes;
    bytes.reserve(n + 1);
    bytes.push_back(static_cast<uint8_t>(n));
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<long>(n));
    Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool CStream::ReadCString(std::string_view* text) {
    if (!buffer_) return false;
    const void* zero = std::memchr(buffer_ + position_, 0, size_ - position_);
    if (!zero) return false;
    const auto end = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - buffer_);
    *text = {reinterpret_cast<const char*>(buffer_) + position_, end - position_};
    position_ = end + 1;
    return true;
}

bool CStream::ReadPString(std::string_view* text) {
    if (position_ >= size_) return false;
    const uint32_t length = buffer_[position_];
    if (uint64_t{position_} + 1 + length > size_) return false;
    *text = {reinterpret_cast<const char*>(buffer_) + position_ + 1, length};
    position_ += 1 + length;
    return true;
}

}  // namespace tidewire
