// MultiByteToWideChar on UTF-8, the ANSI code page here.
#include "platform/code_pages.h"

#include <cstring>
#include <string>

#include "platform/files/files.h"

namespace platform {
namespace {

std::u16string Decode(const unsigned char* s, size_t n) {
    std::u16string out;
    for (size_t i = 0; i < n;) {
        const unsigned c = s[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t cp = 0xFFFD;
        if (len == 1) {
            cp = c;
        } else if (len > 1 && i + len <= n) {
            uint32_t v = c & (0x3F >> (len - 1));
            bool ok = true;
            for (size_t k = 1; k < len; ++k) {
                ok = ok && (s[i + k] >> 6) == 2;
                v = v << 6 | (s[i + k] & 0x3F);
            }
            static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= kMin[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) cp = v;
            else len = 1;
        } else {
            len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

}  // namespace

uint32_t GetACP() { return CP_UTF8; }

int32_t MultiByteToWideChar(uint32_t codePage, uint32_t, const char* text, int32_t length, char16_t* out,
                            int32_t outSize) {
    if (!text || length == 0 || outSize < 0 || (codePage != CP_ACP && codePage != CP_OEMCP && codePage != CP_UTF8)) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t n = length < 0 ? std::strlen(text) + 1 : static_cast<size_t>(length);
    const std::u16string wide = Decode(reinterpret_cast<const unsigned char*>(text), n);
    if (outSize == 0) return static_cast<int32_t>(wide.size());
    if (!out || wide.size() > static_cast<size_t>(outSize)) {
        files::SetLastError(122);  // ERROR_INSUFFICIENT_BUFFER
        return 0;
    }
    std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
    return static_cast<int32_t>(wide.size());
}

}  // namespace platform
