// CoreFoundation strings: UTF-16 units behind a registry of live strings, so
// that releasing something else or releasing twice does no harm.
#include "movietoolbox/cf_strings.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

struct MtbCFString {
    std::u16string units;
};

namespace {

std::mutex gLock;
std::map<const void*, long>& Live() {  // string -> references
    static std::map<const void*, long> live;
    return live;
}

const char* CharsetOf(CFStringEncoding e) {
    switch (e) {
        case kCFStringEncodingMacRoman: return "MACINTOSH";
        case kCFStringEncodingISOLatin1: return "ISO-8859-1";
        case kCFStringEncodingWindowsLatin1: return "CP1252";
        case kCFStringEncodingASCII: return "ASCII";
        case kCFStringEncodingUTF8: return "UTF-8";
        case kCFStringEncodingUnicode: return "UTF-16LE";
        default: return nullptr;
    }
}

bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    out->clear();
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    bool ok = true;
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        if (iconv(cd, &src, &left, &dst, &room) == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
        out->append(buf, size_t(dst - buf));
    }
    iconv_close(cd);
    return ok;
}

CFStringRef Adopt(std::u16string units) {
    auto* s = new MtbCFString{std::move(units)};
    std::lock_guard<std::mutex> lock(gLock);
    Live()[s] = 1;
    return s;
}

const MtbCFString* Checked(CFStringRef s) {
    std::lock_guard<std::mutex> lock(gLock);
    return s && Live().count(s) ? s : nullptr;
}

}  // namespace

extern "C" {

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex n) {
    if (n < 0 || (!chars && n > 0)) return nullptr;
    return Adopt(std::u16string(reinterpret_cast<const char16_t*>(chars), reinterpret_cast<const char16_t*>(chars) + n));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    const char* charset = CharsetOf(encoding);
    if (!cStr || !charset || encoding == kCFStringEncodingUnicode) return nullptr;
    std::string utf16;
    if (!Convert("UTF-16LE", charset, cStr, &utf16)) return nullptr;
    std::u16string units(utf16.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(uint8_t(utf16[2 * i]) | uint8_t(utf16[2 * i + 1]) << 8);
    return Adopt(std::move(units));
}

CFIndex CFStringGetLength(CFStringRef s) {
    const MtbCFString* str = Checked(s);
    return str ? CFIndex(str->units.size()) : 0;
}

Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex size, CFStringEncoding encoding) {
    const MtbCFString* str = Checked(s);
    const char* charset = CharsetOf(encoding);
    if (!str || !buffer || size <= 0 || !charset || encoding == kCFStringEncodingUnicode) return false;
    std::string utf16;
    for (char16_t u : str->units) utf16.push_back(char(u & 0xFF)), utf16.push_back(char(u >> 8));
    std::string out;
    if (!Convert(charset, "UTF-16LE", utf16, &out) || out.find('\0') != std::string::npos ||
        out.size() + 1 > size_t(size))
        return false;
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}

CFTypeRef CFRetain(CFTypeRef cf) {
    std::lock_guard<std::mutex> lock(gLock);
    auto it = cf ? Live().find(cf) : Live().end();
    if (it != Live().end()) ++it->second;
    return cf;
}

void CFRelease(CFTypeRef cf) {
    const MtbCFString* dead = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLock);
        auto it = cf ? Live().find(cf) : Live().end();
        if (it == Live().end()) return;
        if (--it->second == 0) {
            dead = static_cast<const MtbCFString*>(it->first);
            Live().erase(it);
        }
    }
    delete dead;
}

long MtbCFLiveStringCount(void) {
    std::lock_guard<std::mutex> lock(gLock);
    return long(Live().size());
}

}  // extern "C"
