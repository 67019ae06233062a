// The process-wide table of handles: the 32-bit values that stand for OS and
// movie objects wherever they travel in a host Integer. A handle
//   - is never 0 (kNoHandle) and never reused while the process runs, so a
//     stale handle can never reach an object issued later;
//   - lies in [kFirstHandle, kLastHandle]: above 1000, above 0xFFFF and the
//     small device numbers, and positive as a host Integer. When the values
//     run out, Issue fails (returns kNoHandle) instead of wrapping;
//   - is typed: it is issued for one Kind, and naming another kind finds
//     nothing, exactly as for a handle never issued;
//   - owns its object: the table holds a shared_ptr and Find hands out
//     another, so an object in use outlives a Close made meanwhile.
// Every call is thread-safe. The table lives in librb_platform.so, so the host,
// every plug-in and the movie engine share one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace platform::handles {

using Handle = uint32_t;
constexpr Handle kNoHandle = 0;
constexpr Handle kFirstHandle = 0x10001;
constexpr Handle kLastHandle = 0x7FFFFFFF;

// What a handle stands for. Add new kinds at the end.
enum class Kind : uint8_t {
    Socket,
    RegistryKey,
    Bitmap,
    DeviceContext,
    Window,
    Icon,
    GlobalMemory,
    File,
    Mutex,
    Movie,
    Track,
    Media,
    Component,
    FileSearch,
    UserData,
    TimeBase,
    Token,
    Mixer,
    ConsoleInput,
    ConsoleScreenBuffer,
    DataHandler,
    MediaHandler,
    MetaData,
    Region,
    WindowProcedure,
    GWorld,
};

// The untyped table. IssueObject gives kNoHandle for a null object or when
// the values are exhausted. CloseObject removes the handle and hands back the
// object (the last owner destroys it); null when the handle is unknown or of
// another kind, so a second close fails like a handle never issued.
Handle IssueObject(Kind kind, std::shared_ptr<void> object);
std::shared_ptr<void> FindObject(Handle handle, Kind kind);
std::shared_ptr<void> CloseObject(Handle handle, Kind kind);

// Handles of `kind` open now (for leak checks in tests).
size_t OpenCount(Kind kind);

// Moves the counter forward to `next` (never back, so no value is issued
// twice); for tests of exhaustion.
void SkipToHandleForTesting(Handle next);

// Typed use: one C++ type per kind, chosen by the service that owns the kind.
template <class T>
Handle Issue(Kind kind, std::shared_ptr<T> object) {
    return IssueObject(kind, std::move(object));
}

template <class T>
std::shared_ptr<T> Find(Handle handle, Kind kind) {
    return std::static_pointer_cast<T>(FindObject(handle, kind));
}

template <class T>
std::shared_ptr<T> Close(Handle handle, Kind kind) {
    return std::static_pointer_cast<T>(CloseObject(handle, kind));
}

}  // namespace platform::handles
