// Low-address record blocks: slabs mapped below 2 GiB, carved into size
// classes of 16-byte steps, with a free list per class. Every block has a
// 16-byte header naming its class, so a block from the heap fallback is told
// apart without comparing addresses. A block keeps its place and class for
// good (freed, it goes to its class's list); each slab marks where its blocks
// start and each header says whether its block is in use, so an address can
// be traced to the live record holding it.
#include "low_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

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

constexpr uint32_t kInUse = 0x4C495645;  // "LIVE"

struct Header {
    uint32_t sizeClass;
    uint32_t inUse;  // kInUse while the record is given out
    uint32_t unused[2];
};
static_assert(sizeof(Header) == kHeader);

// One bit per 16-byte step of a slab: set where a block (its header) starts.
struct Slab {
    char* start;
    std::vector<uint64_t> blockStarts = std::vector<uint64_t>(kSlabBytes / kStep / 64);
};

struct FreeBlock {
    FreeBlock* next;
};

struct LowArena {
    std::mutex lock;
    FreeBlock* freeLists[kClasses] = {};  // each at its block's record, past the header
    std::vector<Slab> slabs;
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
        slabs.push_back(Slab{slabNext});
        RB_LEAK_ROOT(p, kSlabBytes);
        RB_POISON(slabNext, kSlabBytes);
        return true;
    }

    void* takeLocked(size_t sizeClass) {
        const size_t blockBytes = kHeader + (sizeClass + 1) * kStep;
        char* block;
        if (FreeBlock* f = freeLists[sizeClass]) {
            block = reinterpret_cast<char*>(f) - kHeader;
            RB_UNPOISON(block, blockBytes);
            freeLists[sizeClass] = f->next;
            f->next = nullptr;
        } else {
            if (static_cast<size_t>(slabEnd - slabNext) < blockBytes && !growLocked()) return nullptr;
            block = slabNext;
            slabNext += blockBytes;
            RB_UNPOISON(block, blockBytes);
            Slab& slab = slabs.back();
            const size_t step = static_cast<size_t>(block - slab.start) / kStep;
            slab.blockStarts[step / 64] |= uint64_t{1} << (step % 64);
            reinterpret_cast<Header*>(block)->sizeClass = static_cast<uint32_t>(sizeClass);
        }
        reinterpret_cast<Header*>(block)->inUse = kInUse;
        return block + kHeader;
    }

    void giveLocked(char* block, size_t sizeClass) {
        // No stale pointers left in a free block: they would hide leaks. The
        // header stays readable, naming the class and that it is free.
        const size_t blockBytes = kHeader + (sizeClass + 1) * kStep;
        std::memset(block, 0, blockBytes);
        reinterpret_cast<Header*>(block)->sizeClass = static_cast<uint32_t>(sizeClass);
        auto* f = reinterpret_cast<FreeBlock*>(block + kHeader);
        f->next = freeLists[sizeClass];
        freeLists[sizeClass] = f;
        RB_POISON(block + kHeader + sizeof(FreeBlock), blockBytes - kHeader - sizeof(FreeBlock));
    }

    // The block whose record holds p, or null.
    const char* blockHoldingLocked(uintptr_t p) const {
        for (const Slab& slab : slabs) {
            const auto start = reinterpret_cast<uintptr_t>(slab.start);
            if (p < start || p >= start + kSlabBytes) continue;
            // The nearest block start at or below p's step.
            size_t step = (p - start) / kStep;
            size_t word = step / 64;
            uint64_t bits = slab.blockStarts[word] & (~uint64_t{0} >> (63 - step % 64));
            while (bits == 0) {
                if (word == 0) return nullptr;
                bits = slab.blockStarts[--word];
            }
            step = word * 64 + (63 - static_cast<size_t>(__builtin_clzll(bits)));
            const char* block = slab.start + step * kStep;
            const auto* h = reinterpret_cast<const Header*>(block);
            const uintptr_t record = reinterpret_cast<uintptr_t>(block) + kHeader;
            const uintptr_t end = reinterpret_cast<uintptr_t>(block) + kHeader + (h->sizeClass + 1) * kStep;
            return h->inUse == kInUse && p >= record && p < end ? block : nullptr;
        }
        return nullptr;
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

int64_t LowRecordBytesFrom(const void* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    if (at >= kLowLimit) return -1;
    LowArena& a = Arena();
    std::lock_guard<std::mutex> guard(a.lock);
    const char* block = a.blockHoldingLocked(at);
    if (!block) return -1;
    const auto* h = reinterpret_cast<const Header*>(block);
    return static_cast<int64_t>(reinterpret_cast<uintptr_t>(block) + kHeader + (h->sizeClass + 1) * kStep - at);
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
