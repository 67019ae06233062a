// Global memory blocks: owned by the handle table, locked by count.
#include "platform/memory/global_memory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/handles/handles.h"
#include "platform/memory/pixel_blocks.h"

namespace platform::memory {
namespace {

namespace h = platform::handles;

struct GlobalBlock {
    Block bytes;
    size_t size = 0;
    std::mutex lock;  // guards locks
    uint32_t locks = 0;
};

std::shared_ptr<GlobalBlock> FindBlock(HGLOBAL block) { return h::Find<GlobalBlock>(block, h::Kind::GlobalMemory); }

}  // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
    if (bytes > kMaxGlobalBlock) return 0;
    auto block = std::make_shared<GlobalBlock>();
    block->size = bytes;
    if (bytes > 0) {
        block->bytes = Block::Make(bytes, (flags & GMEM_ZEROINIT) != 0);
        if (!block->bytes) return 0;
    }
    return h::Issue(h::Kind::GlobalMemory, std::move(block));
}

void* GlobalLock(HGLOBAL handle) {
    auto block = FindBlock(handle);
    if (!block || block->size == 0) return nullptr;
    std::lock_guard<std::mutex> guard(block->lock);
    ++block->locks;
    return block->bytes.data();
}

bool GlobalUnlock(HGLOBAL handle) {
    auto block = FindBlock(handle);
    if (!block) return false;
    std::lock_guard<std::mutex> guard(block->lock);
    if (block->locks == 0) return false;
    return --block->locks > 0;
}

size_t GlobalSize(HGLOBAL handle) {
    auto block = FindBlock(handle);
    return block ? block->size : 0;
}

uint32_t GlobalLockCount(HGLOBAL handle) {
    auto block = FindBlock(handle);
    if (!block) return 0;
    std::lock_guard<std::mutex> guard(block->lock);
    return block->locks;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    return h::Close<GlobalBlock>(handle, h::Kind::GlobalMemory) ? 0 : handle;
}

}  // namespace platform::memory
