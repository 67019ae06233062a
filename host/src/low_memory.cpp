// Low-address record blocks: slabs mapped below 2 GiB, carved into size
// classes of 16-byte steps, with a free list per class. Every block has a
// 16-byte header naming its class, so a block from the heap fallback is told
// apart without comparing addresses.
#include "low_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RB_LOW_MEMORY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RB_LOW_MEMORY_ASAN 1
#endif
// Under the address sanitizer freed blocks are poisoned, and the slabs are
// roots of the leak checker: what live records point at is not a leak.
#ifdef RB_LOW_MEMORY_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define RB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#define RB_LEAK_ROOT(p, n) __lsan_register_root_region(p, n)
#else
#define RB_POISON(p, n) ((void)(p), (void)(n))
#define RB_UNPOISON(p, n) ((void)(p), (void)(n))
#define RB_LEAK_ROOT(p, n) ((void)(p), (void)(n))
#endif

namespace rbhost {
namespace {

constexpr size_t kStep = 16;
constexpr size_t kHeader = 16;
constexpr size_t kClasses = 64;            // blocks of up to 1 KiB live low
constexpr size_t kSlabBytes = 1 << 20;
constexpr uintptr_t kLowLimit = 0x80000000u;  // a positive 32-bit Integer
constexpr uint32_t kHeapClass = 0xFFFFFFFFu;

struct Header {
    uint32_t sizeClass;
    uint32_t unused[3];
};
static_assert(sizeof(Header) == kHeader);

struct FreeBlock {
    FreeBlock* next;
};

struct LowArena {
    std::mutex lock;
    FreeBlock* freeLists[kClasses] = {};
    char* slabNext = nullptr;
    char* slabEnd = nullptr;
    bool exhausted = false;

    // A fresh slab below the limit, or false once the low range is used up.
    bool growLocked() {
        if (exhausted) return false;
        int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_32BIT
        flags |= MAP_32BIT;
#endif
        void* p = mmap(reinterpret_cast<void*>(0x10000000), kSlabBytes, PROT_READ | PROT_WRITE, flags, -1, 0);
        if (p == MAP_FAILED) {
            exhausted = true;
            return false;
        }
        if (reinterpret_cast<uintptr_t>(p) + kSlabBytes > kLowLimit) {
            munmap(p, kSlabBytes);
            exhausted = true;
            return false;
        }
        slabNext = static_cast<char*>(p);
        slabEnd = slabNext + kSlabBytes;
        RB_LEAK_ROOT(p, kSlabBytes);
        RB_POISON(slabNext, kSlabBytes);
        return true;
    }

    void* takeLocked(size_t sizeClass) {
        const size_t blockBytes = kHeader + (sizeClass + 1) * kStep;
        char* block;
        if (FreeBlock* f = freeLists[sizeClass]) {
            RB_UNPOISON(f, blockBytes);
            freeLists[sizeClass] = f->next;
            block = reinterpret_cast<char*>(f);
        } else {
            if (static_cast<size_t>(slabEnd - slabNext) < blockBytes && !growLocked()) return nullptr;
            block = slabNext;
            slabNext += blockBytes;
            RB_UNPOISON(block, blockBytes);
        }
        reinterpret_cast<Header*>(block)->sizeClass = static_cast<uint32_t>(sizeClass);
        return block + kHeader;
    }

    void giveLocked(char* block, size_t sizeClass) {
        // No stale pointers left in a free block: they would hide leaks.
        std::memset(block, 0, kHeader + (sizeClass + 1) * kStep);
        auto* f = reinterpret_cast<FreeBlock*>(block);
        f->next = freeLists[sizeClass];
        freeLists[sizeClass] = f;
        RB_POISON(block + sizeof(FreeBlock), kHeader + (sizeClass + 1) * kStep - sizeof(FreeBlock));
    }
};

LowArena& Arena() {
    static LowArena* arena = new LowArena;  // records outlive every static destructor
    return *arena;
}

void* FromHeap(size_t size) {
    void* p = std::aligned_alloc(kStep, kHeader + (size + kStep - 1) / kStep * kStep);
    if (!p) return nullptr;
    static_cast<Header*>(p)->sizeClass = kHeapClass;
    return static_cast<char*>(p) + kHeader;
}

}  // namespace

void* AllocateLowRecord(size_t size) {
    if (size == 0) size = 1;
    const size_t sizeClass = (size - 1) / kStep;
    if (sizeClass < kClasses) {
        LowArena& a = Arena();
        std::lock_guard<std::mutex> guard(a.lock);
        if (void* p = a.takeLocked(sizeClass)) return p;
    }
    return FromHeap(size);
}

void FreeLowRecord(void* record) {
    if (!record) return;
    char* block = static_cast<char*>(record) - kHeader;
    const uint32_t sizeClass = reinterpret_cast<Header*>(block)->sizeClass;
    if (sizeClass == kHeapClass) {
        std::free(block);
        return;
    }
    LowArena& a = Arena();
    std::lock_guard<std::mutex> guard(a.lock);
    a.giveLocked(block, sizeClass);
}

}  // namespace rbhost
