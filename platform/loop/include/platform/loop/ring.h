// A growable first-in, first-out ring: one allocation per doubling instead of
// a deque's block per handful of items, and only the slots in use are ever
// written (a burst of posts does not touch the ring's spare half). Not
// thread-safe; its owner guards it.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace platform::loop {

template <typename T>
class Ring {
public:
    Ring() = default;
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;
    ~Ring() { release(); }

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

    void push_back(T item) {
        if (count_ == capacity_) grow();
        ::new (static_cast<void*>(slots_ + ((head_ + count_) & (capacity_ - 1)))) T(std::move(item));
        ++count_;
    }

    T& front() { return slots_[head_]; }

    // The slot is emptied, so whatever the item held is released with it.
    T pop_front() {
        T out = std::move(slots_[head_]);
        slots_[head_].~T();
        head_ = (head_ + 1) & (capacity_ - 1);
        --count_;
        return out;
    }

    // Moves every item of `other` to the back, in order; `other` is left empty.
    void append(Ring& other) {
        if (empty()) {
            swap(other);
            return;
        }
        while (!other.empty()) push_back(other.pop_front());
    }

    void swap(Ring& other) noexcept {
        std::swap(slots_, other.slots_);
        std::swap(capacity_, other.capacity_);
        std::swap(head_, other.head_);
        std::swap(count_, other.count_);
    }

    void clear() {
        Ring dropped;
        swap(dropped);
    }

private:
    void grow() {
        const size_t bigger = capacity_ ? capacity_ * 2 : 16;
        T* moved = std::allocator<T>().allocate(bigger);
        for (size_t i = 0; i < count_; ++i) {
            T& from = slots_[(head_ + i) & (capacity_ - 1)];
            ::new (static_cast<void*>(moved + i)) T(std::move(from));
            from.~T();
        }
        if (slots_) std::allocator<T>().deallocate(slots_, capacity_);
        slots_ = moved;
        capacity_ = bigger;
        head_ = 0;
    }

    void release() {
        while (!empty()) pop_front();
        if (slots_) std::allocator<T>().deallocate(slots_, capacity_);
        slots_ = nullptr;
        capacity_ = 0;
    }

    T* slots_ = nullptr;
    size_t capacity_ = 0;  // a power of two, or 0
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace platform::loop
