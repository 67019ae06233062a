// The process-wide pools of ready datagram objects: the UDP pool, which the
// receive path takes from, and the DDP pool, which is only sized. Host's
// thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rbsdk/values.h"

namespace tidewire {

class DatagramPool {
public:
    static constexpr int32_t kMaxSize = 1024;

    explicit DatagramPool(const char* className) : className_(className) {}

    int32_t Size() const { return size_; }
    // n <= 0 empties the pool; a larger size is capped at kMaxSize and the
    // new slots get new objects; a smaller one gives back the slots past n.
    void SetSize(int32_t n);
    // Gives back every object and drops the slots; the size setting stays.
    void Empty();
    // Puts a new object into every empty slot (making the slots if needed).
    void Refill();
    // The first object in a slot, its reference passed to the caller; a new
    // object when the pool has none; nil when none can be made.
    HostObject Take();
    // Objects in the pool now (tests).
    int32_t Held() const;

private:
    const char* className_;
    std::vector<HostObject> slots_;  // empty when the pool has no array
    int32_t size_ = 0;
    // Slots before this one are empty: a take starts here, not at slot 0.
    size_t firstHeld_ = 0;
    bool full_ = false;  // every slot holds an object: a refill has nothing to do
};

DatagramPool& UDPDatagramPool();

void RegisterDatagramPoolMethods();

}  // namespace tidewire
