// Helpers every deliverable carries.
#pragma once
#include <cstdint>
#include <string_view>

#include "rbsdk/values.h"

namespace bridge {

// The text of a host string: `length` bytes after the length byte; nil is "".
std::string_view StringBytes(HostString s);

// A new host string of the bytes with the given encoding code, or nil.
// Code 0x0100 (UTF-16) builds the UTF-16 string and returns it as UTF-8.
HostString BuildHostString(const void* bytes, int32_t length, uint32_t code);
HostString BuildHostString(std::string_view bytes, uint32_t code);

HostMemoryBlock NewMemoryBlockFromBytes(const void* bytes, int32_t length);

// The bytes a plug-in may read or write from a block's address: its size when
// the host reports one; for a block of unknown size (-1), what our host says
// lies behind the address (its "rbhostMemoryBlockReachableBytes" entry: to the
// end of the string or record the block points into); -1 when neither knows,
// as under a host without that entry. 0 for nil.
int32_t MemoryBlockReachableBytes(HostMemoryBlock block);

// Four-character codes: "abcd" is 0x61626364; short strings pad with spaces.
uint32_t OSTypeFromHostString(HostString s, bool convert);
HostString HostStringFromOSType(uint32_t code);

// Native path of a folder item in the system font's encoding, or nil.
HostString NativePathOfFolderItem(HostFolderItem item);

// Host version, read once.
double CachedHostVersion();

// Address of a system entry from the platform's table, or null.
void* LoadSystemEntry(const char* libraryName, const char* entryName);

// Raises "OutOfBoundsException" in host code (hosts of 3.5 and later); it
// takes effect when the plug-in function returns.
void RaiseOutOfBounds();

// Gives a held string or object back when the scope ends.
class StringRef {
public:
    explicit StringRef(HostString s = nullptr) : s_(s) {}
    ~StringRef();
    StringRef(const StringRef&) = delete;
    StringRef& operator=(const StringRef&) = delete;
    HostString get() const { return s_; }
    HostString release() {
        HostString s = s_;
        s_ = nullptr;
        return s;
    }
    explicit operator bool() const { return s_ != nullptr; }

private:
    HostString s_;
};

class ObjectRef {
public:
    explicit ObjectRef(HostObject o = nullptr) : o_(o) {}
    ~ObjectRef();
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;
    HostObject get() const { return o_; }
    HostObject release() {
        HostObject o = o_;
        o_ = nullptr;
        return o;
    }
    explicit operator bool() const { return o_ != nullptr; }

private:
    HostObject o_;
};

}  // namespace bridge
