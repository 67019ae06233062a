// A growable first-in, first-out ring: one allocation per doubling instead of
// a deque's block per handful of items. Not thread-safe; its owner guards it.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace platform::loop {

template <typename T>
class Ring {
public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

    void push_back(T item) {
        if (count_ == slots_.size()) grow();
        slots_[(head_ + count_) & (slots_.size() - 1)] = std::move(item);
        ++count_;
    }

    T& front() { return slots_[head_]; }

    // The slot is reset, so whatever the item held is released now.
    T pop_front() {
        T out = std::move(slots_[head_]);
        slots_[head_] = T{};
        head_ = (head_ + 1) & (slots_.size() - 1);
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
        slots_.swap(other.slots_);
        std::swap(head_, other.head_);
        std::swap(count_, other.count_);
    }

    void clear() {
        Ring dropped;
        swap(dropped);
    }

private:
    void grow() {
        std::vector<T> bigger(slots_.empty() ? 16 : slots_.size() * 2);
        for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(slots_[(head_ + i) & (slots_.size() - 1)]);
        slots_.swap(bigger);
        head_ = 0;
    }

    std::vector<T> slots_;  // a power of two long, or empty
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace platform::loop
