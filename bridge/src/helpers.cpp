#include "bridge/helpers.h"

#include <cstring>
#include <vector>

#include "bridge/host_entries.h"
#include "platform/system_entries.h"

namespace bridge {

std::string_view StringBytes(HostString s) {
    if (!s || !s->buffer || s->length <= 0) return {};
    return {reinterpret_cast<const char*>(s->buffer) + 1, static_cast<size_t>(s->length)};
}

HostString BuildHostString(const void* bytes, int32_t length, uint32_t code) {
    if (!bytes || length <= 0) return nullptr;
    if (code == rbsdk::kEncodingUTF16) {
        HostString utf16;
        if (length % 2 != 0) {
            std::vector<char> even(static_cast<const char*>(bytes),
                                   static_cast<const char*>(bytes) + length);
            even.push_back(0);
            utf16 = REALBuildString(even.data(), length + 1);
        } else {
            utf16 = REALBuildString(bytes, length);
        }
        if (!utf16) return nullptr;
        REALSetStringEncoding(utf16, rbsdk::kEncodingUTF16);
        HostString utf8 = REALConvertString(utf16, rbsdk::kEncodingUTF8);
        REALUnlockString(utf16);
        return utf8;
    }
    HostString s = REALBuildString(bytes, length);
    if (!s) return nullptr;
    REALSetStringEncoding(s, code);
    return s;
}

HostString BuildHostString(std::string_view bytes, uint32_t code) {
    if (bytes.size() > 0x7FFFFFFF) return nullptr;
    return BuildHostString(bytes.data(), static_cast<int32_t>(bytes.size()), code);
}

HostMemoryBlock NewMemoryBlockFromBytes(const void* bytes, int32_t length) {
    if (!bytes || length <= 0) return nullptr;
    HostMemoryBlock block = newMemoryBlock(length);
    if (!block) return nullptr;
    void* p = memoryBlockGetPtr(block);
    if (!p) {
        REALUnlockObject(block);
        return nullptr;
    }
    std::memcpy(p, bytes, static_cast<size_t>(length));
    return block;
}

int32_t MemoryBlockReachableBytes(HostMemoryBlock block) {
    if (!block) return 0;
    const int32_t size = memoryBlockGetSize(block);
    if (size >= 0) return size;
    using ReachableFn = int32_t (*)(HostMemoryBlock);
    static const auto reachable = reinterpret_cast<ReachableFn>(ResolveEntry("rbhostMemoryBlockReachableBytes"));
    if (!reachable) return -1;
    const int32_t known = reachable(block);
    return known >= 0 ? known : -1;
}

uint32_t OSTypeFromHostString(HostString s, bool convert) {
    HostString converted = nullptr;
    if (convert && s) {
        converted = REALConvertString(s, rbsdk::kEncodingMacRoman);
        if (converted) s = converted;
    }
    uint32_t code = 0x20202020;
    std::string_view text = StringBytes(s);
    const size_t n = text.size() < 4 ? text.size() : 4;
    for (size_t i = 0; i < n; ++i) {
        const unsigned shift = 24 - 8 * static_cast<unsigned>(i);
        code = (code & ~(0xFFu << shift)) |
               (static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << shift);
    }
    if (converted) REALUnlockString(converted);
    return code;
}

HostString HostStringFromOSType(uint32_t code) {
    const char bytes[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                           static_cast<char>(code >> 8), static_cast<char>(code)};
    const bool ascii = (code & 0x80808080u) == 0;
    return BuildHostString(bytes, 4, ascii ? rbsdk::kEncodingASCII : rbsdk::kEncodingMacRoman);
}

HostString NativePathOfFolderItem(HostFolderItem item) {
    if (!item) return nullptr;
    HostString path = REALpathFromFolderItem(item);
    if (!path) return nullptr;
    HostString converted = REALConvertString(path, REALGetFontEncoding("System"));
    if (converted) {
        REALUnlockString(path);
        return converted;
    }
    return path;
}

double CachedHostVersion() {
    static bool unread = true;
    static double version = 0.0;
    if (unread) {
        version = REALGetRBVersion();
        unread = false;
    }
    return version;
}

void* LoadSystemEntry(const char* libraryName, const char* entryName) {
    platform::LibraryHandle lib = platform::LoadLibraryByName(libraryName);
    if (!lib) return nullptr;
    return platform::LookupLibraryEntry(lib, entryName);
}

void RaiseOutOfBounds() {
    if (CachedHostVersion() < 3.5) return;
    HostObject e = PluginNewInstance("OutOfBoundsException");
    if (!e) return;
    RuntimeRaiseException(e);
    REALUnlockObject(e);
}

StringRef::~StringRef() {
    if (s_) REALUnlockString(s_);
}

ObjectRef::~ObjectRef() {
    if (o_) REALUnlockObject(o_);
}

}  // namespace bridge
