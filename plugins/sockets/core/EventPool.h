// The event records and the process-wide queue of posted events. Records come
// from blocks of 1024; posting never allocates while a free record exists.
// When every record is taken the pool adds a block (at most kMaxBlocks), and
// past that Alloc gives null and the poster drops its event. Thread-safe: one
// lock guards the queue and the records' inUse flags, and nothing else is
// done while it is held.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tidewire {

// Whom an event is for and what it carries, as the poster names them:
// carried and compared, never followed.
using EventObject = void*;

struct TideEvent {
    TideEvent* next;
    uint8_t inUse;
    int32_t kind;
    EventObject target;
    int32_t code;
    int32_t a;
    int32_t b;
    int32_t c;
    EventObject objRef;
    uint8_t keep;
};

class EventPool {
public:
    static constexpr size_t kBlockRecords = 1024;
    static constexpr size_t kMaxBlocks = 64;

    explicit EventPool(size_t blockRecords = kBlockRecords, size_t maxBlocks = kMaxBlocks);
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    // A zeroed record with inUse set, or null when the pool cannot give one.
    TideEvent* Alloc();
    void Post(TideEvent* record);  // appends at the tail
    TideEvent* TakeHead();         // unlinks the head, or null
    // Unlinks every queued record of target, keeping the others in order; the
    // unlinked ones come back chained through next, in queue order.
    TideEvent* UnlinkTarget(EventObject target);
    void Free(TideEvent* record);  // clears inUse; the record can be taken again

    size_t Capacity() const;
    size_t Room() const;  // records Alloc can still give, growing to the cap
    size_t InUse() const;
    size_t Queued() const;

private:
    bool Grow();  // adds a block; false at the cap or without memory

    const size_t blockRecords_;
    const size_t maxBlocks_;
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<TideEvent[]>> blocks_;
    TideEvent* free_ = nullptr;
    TideEvent* head_ = nullptr;
    TideEvent* tail_ = nullptr;
    size_t inUse_ = 0;
    size_t queued_ = 0;
};

}  // namespace tidewire
