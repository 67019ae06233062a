// The event records, their blocks and the queue of posted events.
#include "core/EventPool.h"

#include <new>

namespace tidewire {

EventPool::EventPool(size_t blockRecords, size_t maxBlocks)
    : blockRecords_(blockRecords), maxBlocks_(maxBlocks) {
    Grow();
}

bool EventPool::Grow() {
    {
        std::lock_guard guard(lock_);
        if (blocks_.size() >= maxBlocks_) return false;
    }
    // Made outside the lock: a peer thread never allocates while others wait.
    std::unique_ptr<TideEvent[]> block(new (std::nothrow) TideEvent[blockRecords_]());
    if (!block) return false;
    std::lock_guard guard(lock_);
    if (blocks_.size() >= maxBlocks_) return true;  // another thread grew it meanwhile
    for (size_t i = blockRecords_; i-- > 0;) {
        block[i].next = free_;
        free_ = &block[i];
    }
    blocks_.push_back(std::move(block));
    return true;
}

TideEvent* EventPool::Alloc() {
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if (TideEvent* r = free_) {
                free_ = r->next;
                *r = TideEvent{};
                r->inUse = 1;
                ++inUse_;
                return r;
            }
        }
        if (!Grow()) return nullptr;
    }
}

void EventPool::Post(TideEvent* record) {
    if (!record) return;
    std::lock_guard guard(lock_);
    record->next = nullptr;
    if (tail_)
        tail_->next = record;
    else
        head_ = record;
    tail_ = record;
    ++queued_;
}

TideEvent* EventPool::TakeHead() {
    std::lock_guard guard(lock_);
    TideEvent* r = head_;
    if (!r) return nullptr;
    head_ = r->next;
    if (!head_) tail_ = nullptr;
    r->next = nullptr;
    --queued_;
    return r;
}

TideEvent* EventPool::UnlinkTarget(EventObject target) {
    std::lock_guard guard(lock_);
    TideEvent* taken = nullptr;
    TideEvent** takenEnd = &taken;
    TideEvent** link = &head_;
    TideEvent* last = nullptr;
    while (TideEvent* r = *link) {
        if (r->target == target) {
            *link = r->next;
            r->next = nullptr;
            *takenEnd = r;
            takenEnd = &r->next;
            --queued_;
        } else {
            last = r;
            link = &r->next;
        }
    }
    tail_ = last;
    return taken;
}

void EventPool::Free(TideEvent* record) {
    if (!record) return;
    std::lock_guard guard(lock_);
    record->inUse = 0;
    record->next = free_;
    free_ = record;
    --inUse_;
}

size_t EventPool::Capacity() const {
    std::lock_guard guard(lock_);
    return blocks_.size() * blockRecords_;
}

size_t EventPool::Room() const {
    std::lock_guard guard(lock_);
    return maxBlocks_ * blockRecords_ - inUse_;
}

size_t EventPool::InUse() const {
    std::lock_guard guard(lock_);
    return inUse_;
}

size_t EventPool::Queued() const {
    std::lock_guard guard(lock_);
    return queued_;
}

}  // namespace tidewire
