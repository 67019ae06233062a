// Big byte blocks for pixels and global memory: fresh pages from the kernel
// (already zero, on huge pages where the kernel offers them), and a few freed
// blocks kept for the next request of about their size, so that making a
// picture after freeing one does not fault in and clear every page again.
// Small blocks come from the ordinary heap. Every call is thread-safe.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::memory {

// An owned block of at least `size` bytes, aligned to 64 bytes.
class Block {
public:
    Block() = default;
    ~Block() { Release(); }
    Block(Block&& other) noexcept { *this = static_cast<Block&&>(other); }
    Block& operator=(Block&& other) noexcept;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

    // A block of `size` bytes (0 gives an empty block); zero-filled when
    // asked, otherwise holding whatever it held before. Empty when memory runs out.
    static Block Make(size_t size, bool zeroed);

private:
    void Release();
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;  // bytes mapped for a big block, 0 for a heap block
};

// Writes `rows` copies of the `stride` bytes at `row` one after another from
// `to`; big runs are streamed past the cache, since they would not stay in
// it and whoever fills them next need not read them first.
void RepeatRow(uint8_t* to, const void* row, size_t stride, size_t rows);

}  // namespace platform::memory
