// Named mutexes with the Windows lifetime, shared between processes: a name
// exists exactly while some process holds a handle to it, ownership belongs
// to a thread, and an owner that dies without releasing (kill -9 included)
// leaves the mutex abandoned for the next owner. Each name is a lock file in
// a per-user runtime folder, held with open-file-description locks, which the
// kernel drops when the holding process ends (README.md).
//
// Handles come from platform/handles (Kind::Mutex); every call sets the
// calling thread's last error as Windows does. Names are UTF-8 bytes and
// case-sensitive; "Local\" and "Global\" prefixes are accepted.
#pragma once
#include "platform/files/files.h"

namespace platform::sync {

using files::BOOL;
using files::DWORD;
using files::HANDLE;

constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;
constexpr DWORD SYNCHRONIZE = 0x100000;
constexpr DWORD INFINITE = 0xFFFFFFFF;

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

constexpr DWORD ERROR_NOT_OWNER = 288;

// Creates the named mutex, or opens it with ERROR_ALREADY_EXISTS when some
// process (this one included) holds it. A null or empty name makes an
// unnamed mutex. initialOwner takes ownership only of a mutex this call
// created. 0 on failure.
HANDLE CreateMutexA(const void* securityAttributes, BOOL initialOwner, const char* name);

// Opens a mutex someone holds; ERROR_FILE_NOT_FOUND when nobody does.
HANDLE OpenMutexA(DWORD access, BOOL inheritHandle, const char* name);

// Waits up to `milliseconds` for ownership (recursive for its owner thread).
// WAIT_ABANDONED when the previous owner ended without releasing.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Gives up one level of ownership; ERROR_NOT_OWNER for any other thread.
BOOL ReleaseMutex(HANDLE handle);

// Closes a mutex handle only: ERROR_INVALID_HANDLE for anything else, so a
// value host code made up never closes another object's file.
BOOL CloseMutex(HANDLE handle);

// Closes a mutex handle, or any other kernel handle through platform/files.
// The last handle of a name in this process lets the name go.
BOOL CloseHandle(HANDLE handle);

// Mutex handles open now (for leak checks).
size_t OpenMutexCount();

}  // namespace platform::sync
