#include "utf_convert.h"

#include <cstring>

namespace rbhost {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

}  // namespace

ptrdiff_t Utf8ToUtf16LE(std::string_view in, uint8_t* out) {
    const auto* p = reinterpret_cast<const uint8_t*>(in.data());
    const uint8_t* end = p + in.size();
    uint8_t* o = out;
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & kHighBits) break;
            for (int i = 0; i < 8; ++i) {
                o[2 * i] = p[i];
                o[2 * i + 1] = 0;
            }
            p += 8;
            o += 16;
        }
        if (p >= end) break;
        uint32_t c = *p;
        if (c < 0x80) {
            *o++ = static_cast<uint8_t>(c);
            *o++ = 0;
            ++p;
            continue;
        }
        int extra;
        uint32_t min;
        if ((c & 0xE0) == 0xC0) extra = 1, c &= 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0) extra = 2, c &= 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0) extra = 3, c &= 0x07, min = 0x10000;
        else return -1;
        if (end - p <= extra) return -1;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return -1;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
        p += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            uint32_t hi = 0xD800 + (c >> 10), lo = 0xDC00 + (c & 0x3FF);
            *o++ = static_cast<uint8_t>(hi);
            *o++ = static_cast<uint8_t>(hi >> 8);
            *o++ = static_cast<uint8_t>(lo);
            *o++ = static_cast<uint8_t>(lo >> 8);
        } else {
            *o++ = static_cast<uint8_t>(c);
            *o++ = static_cast<uint8_t>(c >> 8);
        }
    }
    return o - out;
}

ptrdiff_t Utf16LEToUtf8(std::string_view in, uint8_t* out) {
    if (in.size() % 2) return -1;
    const auto* p = reinterpret_cast<const uint8_t*>(in.data());
    const uint8_t* end = p + in.size();
    uint8_t* o = out;
    while (p < end) {
        // Runs of ASCII, four units at a time.
        while (end - p >= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0xFF80FF80FF80FF80ULL) break;
            o[0] = p[0];
            o[1] = p[2];
            o[2] = p[4];
            o[3] = p[6];
            p += 8;
            o += 4;
        }
        if (p >= end) break;
        uint32_t c = p[0] | (p[1] << 8);
        p += 2;
        if (c < 0x80) {
            *o++ = static_cast<uint8_t>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<uint8_t>(0xC0 | (c >> 6));
            *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (c > 0xDBFF || end - p < 2) return -1;
            uint32_t lo = p[0] | (p[1] << 8);
            if (lo < 0xDC00 || lo > 0xDFFF) return -1;
            p += 2;
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            *o++ = static_cast<uint8_t>(0xF0 | (c >> 18));
            *o++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<uint8_t>(0xE0 | (c >> 12));
            *o++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        }
    }
    return o - out;
}

}  // namespace rbhost
