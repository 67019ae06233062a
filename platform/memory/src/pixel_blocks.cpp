// Big blocks on their own mappings with a small cache of freed ones.
#include "platform/memory/pixel_blocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RB_POISON(p, n) ((void)(p), (void)(n))
#define RB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform::memory {
namespace {

constexpr size_t kBigBlock = size_t{1} << 20;   // from here on a block gets its own mapping
constexpr size_t kHugePage = size_t{2} << 20;   // mappings are whole huge pages
constexpr size_t kKeptBlocks = 4;               // freed blocks kept for reuse
constexpr size_t kKeptBytes = size_t{256} << 20;
constexpr size_t kAlignment = 64;

size_t Whole(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

struct Mapping {
    uint8_t* data;
    size_t bytes;
};

// Freed mappings, newest last; their pages stay faulted in.
class Cache {
public:
    Mapping Take(size_t bytes) {
        std::lock_guard<std::mutex> guard(lock_);
        for (size_t k = kept_.size(); k-- > 0;) {
            // A kept block serves requests up to a quarter smaller, so that
            // memory is not held much beyond what is asked for.
            if (kept_[k].bytes >= bytes && kept_[k].bytes - bytes <= kept_[k].bytes / 4) {
                const Mapping m = kept_[k];
                kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(k));
                keptBytes_ -= m.bytes;
                return m;
            }
        }
        return {nullptr, 0};
    }

    void Give(Mapping m) {
        std::vector<Mapping> evicted;
        {
            std::lock_guard<std::mutex> guard(lock_);
            kept_.push_back(m);
            keptBytes_ += m.bytes;
            while (kept_.size() > kKeptBlocks || keptBytes_ > kKeptBytes) {
                evicted.push_back(kept_.front());
                keptBytes_ -= kept_.front().bytes;
                kept_.erase(kept_.begin());
            }
        }
        for (const Mapping& e : evicted) Unmap(e);
    }

    static void Unmap(Mapping m) {
        RB_UNPOISON(m.data, m.bytes);
        munmap(m.data, m.bytes);
    }

private:
    std::mutex lock_;
    std::vector<Mapping> kept_;
    size_t keptBytes_ = 0;
};

Cache& TheCache() {
    static Cache* cache = new Cache;  // outlives every static picture
    return *cache;
}

// Fresh zero pages aligned to a huge page: maps one huge page more and trims.
Mapping MapFresh(size_t bytes) {
    const size_t over = bytes + kHugePage;
    void* raw = mmap(nullptr, over, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return {nullptr, 0};
    auto* start = static_cast<uint8_t*>(raw);
    auto* aligned = reinterpret_cast<uint8_t*>(Whole(reinterpret_cast<uintptr_t>(start), kHugePage));
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    const size_t tail = over - static_cast<size_t>(aligned - start) - bytes;
    if (tail > 0) munmap(aligned + bytes, tail);
#ifdef MADV_HUGEPAGE
    madvise(aligned, bytes, MADV_HUGEPAGE);  // advice only: 4 KiB pages work as well
#endif
    return {aligned, bytes};
}

// Streams one row's bytes to `to`: whole aligned 16-byte pieces bypass the
// cache, the ragged ends are stored plainly.
void StreamRow(uint8_t* to, const uint8_t* row, size_t stride) {
#ifdef __SSE2__
    size_t k = (16 - reinterpret_cast<uintptr_t>(to) % 16) % 16;
    if (k > stride) k = stride;
    std::memcpy(to, row, k);
    for (; k + 16 <= stride; k += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k)));
    std::memcpy(to + k, row + k, stride - k);
#else
    std::memcpy(to, row, stride);
#endif
}

}  // namespace

void RepeatRow(uint8_t* to, const void* row, size_t stride, size_t rows) {
    const auto* from = static_cast<const uint8_t*>(row);
    if (stride * rows < kBigBlock) {
        for (size_t y = 0; y < rows; ++y) std::memcpy(to + y * stride, from, stride);
        return;
    }
    for (size_t y = 0; y < rows; ++y) StreamRow(to + y * stride, from, stride);
#ifdef __SSE2__
    _mm_sfence();
#endif
}

Block& Block::operator=(Block&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = other.data_, size_ = other.size_, mapped_ = other.mapped_;
        other.data_ = nullptr, other.size_ = other.mapped_ = 0;
    }
    return *this;
}

Block Block::Make(size_t size, bool zeroed) {
    Block b;
    if (size == 0) return b;
    if (size < kBigBlock) {
        b.data_ = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, Whole(size, kAlignment)));
        if (!b.data_) return b;
        if (zeroed) std::memset(b.data_, 0, size);
        b.size_ = size;
        return b;
    }
    const size_t bytes = Whole(size, kHugePage);
    if (bytes < size) return b;
    Mapping m = TheCache().Take(bytes);
    if (m.data) {
        RB_UNPOISON(m.data, m.bytes);
        if (zeroed) std::memset(m.data, 0, size);
    } else {
        m = MapFresh(bytes);  // zero already
        if (!m.data) return b;
    }
    b.data_ = m.data, b.size_ = size, b.mapped_ = m.bytes;
    return b;
}

void Block::Release() {
    if (!data_) return;
    if (mapped_ == 0) {
        std::free(data_);
    } else {
        RB_POISON(data_, mapped_);
        TheCache().Give({data_, mapped_});
    }
    data_ = nullptr, size_ = mapped_ = 0;
}

}  // namespace platform::memory
