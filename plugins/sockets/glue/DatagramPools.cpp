// The UDP and DDP datagram pools and their global methods.
#include "glue/DatagramPools.h"

#include <algorithm>

#include "glue/TidewireEvents.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"

namespace tidewire {

void DatagramPool::Empty() {
    for (HostObject o : slots_)
        if (o) bridge::REALUnlockObject(o);
    slots_.clear();
    slots_.shrink_to_fit();
    firstHeld_ = 0;
    full_ = false;
}

void DatagramPool::SetSize(int32_t n) {
    if (n <= 0) {
        Empty();
        size_ = n;
        return;
    }
    if (n == size_) return;
    firstHeld_ = 0;
    full_ = false;
    if (n < size_) {
        for (size_t i = static_cast<size_t>(n); i < slots_.size(); ++i)
            if (slots_[i]) bridge::REALUnlockObject(slots_[i]);
        slots_.resize(static_cast<size_t>(n), nullptr);
        size_ = n;
        return;
    }
    n = std::min(n, kMaxSize);
    const size_t kept = slots_.size();  // 0 when the pool had no array
    slots_.resize(static_cast<size_t>(n), nullptr);
    for (size_t i = kept; i < slots_.size(); ++i) slots_[i] = NewInstanceLocked(className_);
    size_ = n;
}

void DatagramPool::Refill() {
    if (size_ <= 0 || full_) return;
    if (slots_.empty()) slots_.assign(static_cast<size_t>(size_), nullptr);
    bool full = true;
    for (HostObject& o : slots_) {
        if (!o) o = NewInstanceLocked(className_);
        full = full && o;
    }
    firstHeld_ = 0;
    full_ = full;
}

HostObject DatagramPool::Take() {
    for (; firstHeld_ < slots_.size(); ++firstHeld_) {
        HostObject& o = slots_[firstHeld_];
        if (o) {
            HostObject taken = o;
            o = nullptr;
            full_ = false;
            return taken;
        }
    }
    return NewInstanceLocked(className_);
}

int32_t DatagramPool::Held() const {
    return static_cast<int32_t>(std::count_if(slots_.begin(), slots_.end(), [](HostObject o) { return o; }));
}

namespace {

DatagramPool& DDPDatagramPool() {
    static DatagramPool& pool = *new DatagramPool("DDPDatagramZPX");  // lives for the process
    return pool;
}

int32_t GetDatagramCount() { return 0; }
int32_t GetUDPPoolSize() { return UDPDatagramPool().Size(); }
void SetUDPPoolSize(int32_t n) { UDPDatagramPool().SetSize(n); }
int32_t GetDDPPoolSize() { return DDPDatagramPool().Size(); }
void SetDDPPoolSize(int32_t n) { DDPDatagramPool().SetSize(n); }

using bridge::Fn;

MethodDefinition gPoolMethods[] = {
    {Fn(&GetDatagramCount), nullptr, "GetDatagramCountZPX as Integer", 0},
    {Fn(&GetUDPPoolSize), nullptr, "GetUDPDatagramPoolSizeZPX as Integer", 0},
    {Fn(&SetUDPPoolSize), nullptr, "SetUDPDatagramPoolSizeZPX(poolSize as Integer)", 0},
    {Fn(&GetDDPPoolSize), nullptr, "GetDDPDatagramPoolSizeZPX as Integer", 0},
    {Fn(&SetDDPPoolSize), nullptr, "SetDDPDatagramPoolSizeZPX(poolSize as Integer)", 0},
};

}  // namespace

DatagramPool& UDPDatagramPool() {
    static DatagramPool& pool = *new DatagramPool("UDPDatagramZPX");  // lives for the process
    return pool;
}

void RefillUDPDatagramPool() { UDPDatagramPool().Refill(); }

void RegisterDatagramPoolMethods() { bridge::RegisterGlobalMethods(gPoolMethods); }

}  // namespace tidewire
