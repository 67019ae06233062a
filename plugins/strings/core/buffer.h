// Growable output buffer whose new space is left uninitialised: the codecs
// write every byte they keep, so zero-filling megabytes first would be waste.
#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace strcore {

template <typename T>
class Buffer {
public:
    Buffer() = default;
    explicit Buffer(size_t capacity) { reserve(capacity); }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t byteSize() const { return size_ * sizeof(T); }

    void reserve(size_t capacity) {
        if (capacity <= capacity_) return;
        std::unique_ptr<T[]> bigger(new T[capacity]);
        if (size_) std::memcpy(bigger.get(), data_.get(), size_ * sizeof(T));
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    // Room for n more elements; returns where they go. The caller writes
    // them all, or hands back the unused tail with shrinkTo.
    T* extend(size_t n) {
        if (size_ + n > capacity_) reserve(grownCapacity(size_ + n));
        T* p = data_.get() + size_;
        size_ += n;
        return p;
    }
    void shrinkTo(size_t n) {
        if (n < size_) size_ = n;
    }
    void push_back(T c) { *extend(1) = c; }
    void append(const T* p, size_t n) {
        if (n) std::memcpy(extend(n), p, n * sizeof(T));
    }
    void append(std::basic_string_view<T> s) { append(s.data(), s.size()); }

    std::basic_string_view<T> view() const { return {data_.get(), size_}; }
    std::basic_string<T> str() const { return std::basic_string<T>(view()); }

private:
    static size_t grownCapacity(size_t need) { return need + need / 2 + 4096; }

    std::unique_ptr<T[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

using Bytes = Buffer<char>;
using Units = Buffer<char16_t>;

}  // namespace strcore
