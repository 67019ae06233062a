// The noted extents by start address, under one lock; then the records of
// low memory, which trace themselves.
#include "known_extents.h"

#include <map>
#include <mutex>

#include "low_memory.h"

namespace rbhost {
namespace {

struct Extents {
    std::mutex lock;
    std::map<uintptr_t, size_t> byStart;
};

Extents& Table() {
    static Extents* table = new Extents;  // records are freed after static destructors ran
    return *table;
}

}  // namespace

void NoteKnownExtent(const void* start, size_t bytes) {
    if (!start) return;
    Extents& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.byStart[reinterpret_cast<uintptr_t>(start)] = bytes;
}

void ForgetKnownExtent(const void* start) {
    if (!start) return;
    Extents& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.byStart.erase(reinterpret_cast<uintptr_t>(start));
}

int64_t KnownBytesFrom(const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    Extents& t = Table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.byStart.upper_bound(at);
        if (it != t.byStart.begin()) {
            --it;
            const uintptr_t end = it->first + it->second;
            if (at <= end) return static_cast<int64_t>(end - at);
        }
    }
    return LowRecordBytesFrom(p);
}

}  // namespace rbhost
