// Memory Manager handles: real master pointers (plug-ins dereference them),
// with a registry of the live ones so that a handle the toolbox did not
// make, or one already disposed, is refused with nilHandleErr instead of
// being followed. MemError gives the last call's result. Main thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/errors.h"

extern "C" {

typedef char* Ptr;
typedef char** Handle;
typedef int32_t Size;  // 32-bit, as the toolbox's long on Windows

Handle NewHandle(Size size);       // nullptr with memFullErr (or paramErr for a negative size)
Handle NewHandleClear(Size size);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);      // 0 with nilHandleErr for an unknown handle
void SetHandleSize(Handle h, Size size);  // memFullErr on a locked handle that must move
void HLock(Handle h);
void HUnlock(Handle h);
void MoveHHi(Handle h);
mtb::OSErr PtrToHand(const void* source, Handle* h, Size size);
mtb::OSErr MemError(void);

}  // extern "C"

namespace mtb {
/// True when `h` is a live handle of this registry.
bool IsLiveHandle(Handle h);
}  // namespace mtb
