// The handle table: one map under a reader-writer lock, and a counter that
// only counts up.
#include "platform/handles/handles.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

namespace platform::handles {
namespace {

static_assert(kFirstHandle > 0xFFFF && kFirstHandle > 1000, "handles stay clear of small numbers");
static_assert(kLastHandle <= 0x7FFFFFFF, "handles are positive host Integers");

struct Entry {
    Kind kind;
    std::shared_ptr<void> object;
};

struct Table {
    std::shared_mutex lock;  // guards everything below
    std::unordered_map<Handle, Entry> entries;
    // 64 bits, so stepping past kLastHandle cannot wrap to a used value.
    uint64_t next = kFirstHandle;
};

Table& table() {
    // Never destroyed: an object still open at exit may have its deleter in a
    // plug-in that is already unloaded, and closes from other statics' late
    // destructors must still find a table.
    static Table* t = new Table;
    return *t;
}

}  // namespace

Handle IssueObject(Kind kind, std::shared_ptr<void> object) {
    if (!object) return kNoHandle;
    Table& t = table();
    std::unique_lock guard(t.lock);
    if (t.next > kLastHandle) return kNoHandle;
    const auto handle = static_cast<Handle>(t.next++);
    t.entries.emplace(handle, Entry{kind, std::move(object)});
    return handle;
}

std::shared_ptr<void> FindObject(Handle handle, Kind kind) {
    Table& t = table();
    std::shared_lock guard(t.lock);
    const auto it = t.entries.find(handle);
    if (it == t.entries.end() || it->second.kind != kind) return nullptr;
    return it->second.object;
}

std::shared_ptr<void> CloseObject(Handle handle, Kind kind) {
    std::shared_ptr<void> object;
    {
        Table& t = table();
        std::unique_lock guard(t.lock);
        const auto it = t.entries.find(handle);
        if (it == t.entries.end() || it->second.kind != kind) return nullptr;
        object = std::move(it->second.object);
        t.entries.erase(it);
    }
    return object;  // destroyed by the caller's last copy, outside the lock
}

size_t OpenCount(Kind kind) {
    Table& t = table();
    std::shared_lock guard(t.lock);
    size_t n = 0;
    for (const auto& [handle, entry] : t.entries) n += entry.kind == kind;
    return n;
}

void SkipToHandleForTesting(Handle next) {
    Table& t = table();
    std::unique_lock guard(t.lock);
    if (next > t.next) t.next = next;
}

}  // namespace platform::handles
