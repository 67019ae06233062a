// A small CoreFoundation layer: immutable, reference-counted strings of
// UTF-16 units, made from UTF-16 or from bytes in one of a few encodings,
// as the movie-from-properties call takes its paths. Only what callers use.
#pragma once
#include <cstdint>

#include "movietoolbox/movies.h"

extern "C" {

typedef const struct MtbCFString* CFStringRef;
typedef const void* CFTypeRef;
typedef const void* CFAllocatorRef;  // accepted and not used
typedef long CFIndex;
typedef uint16_t UniChar;
typedef uint32_t CFStringEncoding;

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingUnicode = 0x0100,  // UTF-16, native order
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

/// nullptr for a negative count or nil characters with a count.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
/// nullptr for nil, an unknown encoding or bytes that are not text in it.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
/// UTF-16 units; 0 for nil or a string that is not one.
CFIndex CFStringGetLength(CFStringRef s);
/// The text as a zero-terminated string in the encoding (UTF-8, ASCII,
/// Mac Roman or the Latin ones); false when it does not fit or convert.
Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
/// Nothing happens for nil or an object this layer did not make.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);

}  // extern "C"

/// Strings alive now (not CoreFoundation API).
extern "C" long MtbCFLiveStringCount(void);
