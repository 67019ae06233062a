// Memory Manager handles: each live master pointer is a registry key, its
// block a separate allocation the master pointer points at.
#include "movietoolbox/memory.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace mtb {
namespace {

struct Block {
    Size size = 0;
    bool locked = false;
};

std::unordered_map<Handle, Block>& Live() {
    static std::unordered_map<Handle, Block> live;
    return live;
}
OSErr gMemError = noErr;

Block* Find(Handle h) {
    auto it = Live().find(h);
    gMemError = it == Live().end() ? nilHandleErr : noErr;
    return it == Live().end() ? nullptr : &it->second;
}

Handle Make(Size size, bool clear) {
    if (size < 0) {
        gMemError = paramErr;
        return nullptr;
    }
    // One byte at least, so an empty handle still has a block of its own.
    char* block = static_cast<char*>(clear ? std::calloc(size_t(size) + 1, 1) : std::malloc(size_t(size) + 1));
    Handle h = block ? new (std::nothrow) char*(block) : nullptr;
    if (!h) {
        std::free(block);
        gMemError = memFullErr;
        return nullptr;
    }
    Live()[h] = Block{size, false};
    gMemError = noErr;
    return h;
}

}  // namespace

bool IsLiveHandle(Handle h) { return h && Live().count(h) != 0; }

}  // namespace mtb

extern "C" {

Handle NewHandle(Size size) { return mtb::Make(size, false); }
Handle NewHandleClear(Size size) { return mtb::Make(size, true); }

void DisposeHandle(Handle h) {
    if (!mtb::Find(h)) return;
    mtb::Live().erase(h);  // forget it while the pointer is still valid
    std::free(*h);
    delete h;
}

Size GetHandleSize(Handle h) {
    const mtb::Block* b = mtb::Find(h);
    return b ? b->size : 0;
}

void SetHandleSize(Handle h, Size size) {
    mtb::Block* b = mtb::Find(h);
    if (!b) return;
    if (size < 0) {
        mtb::gMemError = mtb::paramErr;
        return;
    }
    if (b->locked) {  // a locked block must stay where it is: it shrinks in place, never grows
        if (size > b->size) mtb::gMemError = mtb::memFullErr;
        else b->size = size;
        return;
    }
    char* grown = static_cast<char*>(std::realloc(*h, size_t(size) + 1));
    if (!grown) {
        mtb::gMemError = mtb::memFullErr;
        return;
    }
    *h = grown;
    b->size = size;
}

void HLock(Handle h) {
    if (mtb::Block* b = mtb::Find(h)) b->locked = true;
}

void HUnlock(Handle h) {
    if (mtb::Block* b = mtb::Find(h)) b->locked = false;
}

void MoveHHi(Handle h) { mtb::Find(h); }  // blocks never move on their own here

mtb::OSErr PtrToHand(const void* source, Handle* h, Size size) {
    if (!h || (!source && size > 0)) return mtb::gMemError = mtb::paramErr;
    *h = mtb::Make(size, false);
    if (*h && size > 0) std::memcpy(**h, source, size_t(size));
    return mtb::gMemError;
}

mtb::OSErr MemError(void) { return mtb::gMemError; }

}  // extern "C"
