// Values as both sides of the plug-in boundary see them.
#pragma once
#include <cstdint>

extern "C" {

// The host's reference-counted byte string. Plug-ins read the text as
// `length` bytes starting at buffer[1]; buffer[0] is a length byte kept for
// old readers (the length clamped to 255). The host keeps one zero byte after
// the text so the text can also be read up to its first zero.
struct HostStringRecord {
    int32_t refCount;
    uint8_t* buffer;
    uint32_t encoding;
    int32_t length;
};
using HostString = HostStringRecord*;

// Every host value that is an object (plain objects, memory blocks, folder
// items, pictures, graphics, movies, arrays) is a HostObjectRecord. Its layout
// is the host's own; plug-ins reach their instance data at the address of the
// object plus the system-use word of their class definition.
struct HostObjectRecord;
using HostObject = HostObjectRecord*;
using HostMemoryBlock = HostObjectRecord*;
using HostFolderItem = HostObjectRecord*;
using HostPicture = HostObjectRecord*;
using HostGraphics = HostObjectRecord*;
using HostMovie = HostObjectRecord*;
using HostArray = HostObjectRecord*;

// Resolver handed to REALPluginMain: entry name to address, or null.
using HostResolver = void* (*)(const char* entryName);

}  // extern "C"

namespace rbsdk {

// Text encoding codes carried by HostString.
enum EncodingCode : uint32_t {
    kEncodingMacRoman = 0x0000,
    kEncodingUTF16 = 0x0100,
    kEncodingWindowsLatin1 = 0x0500,
    kEncodingASCII = 0x0600,
    kEncodingUTF8 = 0x08000100,
    kEncodingUTF32 = 0x0C000100,
    kEncodingRawBytes = 0xFFFF,
};

// Host type sizes at the boundary: Integer int32, Int64, Single float,
// Double double, Boolean one byte, Color 0x00RRGGBB in 32 bits.
using HostInteger = int32_t;
using HostColor = uint32_t;
using HostBoolean = bool;

}  // namespace rbsdk
