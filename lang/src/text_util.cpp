#include "text_util.h"

namespace rblang {

namespace {
// Length of the UTF-8 sequence starting at s[i], or 1 for a malformed byte.
size_t SeqLen(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) return 1;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    }
    return n;
}
}  // namespace

std::vector<size_t> CharStarts(std::string_view s) {
    std::vector<size_t> r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); i += SeqLen(s, i)) r.push_back(i);
    return r;
}

size_t CharCount(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;  // ASCII: a byte each
    size_t n = i;
    for (; i < s.size(); i += SeqLen(s, i)) ++n;
    return n;
}

std::string EncodeUtf8(uint32_t cp) {
    std::string r;
    if (cp < 0x80) {
        r += static_cast<char>(cp);
    } else if (cp < 0x800) {
        r += static_cast<char>(0xC0 | (cp >> 6));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        r += static_cast<char>(0xE0 | (cp >> 12));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        r += static_cast<char>(0xF0 | (cp >> 18));
        r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return r;
}

uint32_t FirstCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    size_t n = SeqLen(s, 0);
    unsigned char c = static_cast<unsigned char>(s[0]);
    if (n == 1) return c;
    uint32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
    return cp;
}

std::string FoldCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return r;
}

std::string ChangeCase(std::string_view s, bool upper) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t n = SeqLen(s, i);
        uint32_t cp = n == 1 ? static_cast<unsigned char>(s[i]) : FirstCodePoint(s.substr(i, n));
        if (n == 1 && cp >= 0x80) {
            r += s[i];
            ++i;
            continue;
        }
        if (upper) {
            if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) cp -= 32;
        } else {
            if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 32;
        }
        r += EncodeUtf8(cp);
        i += n;
    }
    return r;
}

size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from) {
    std::string h = FoldCase(hay), n = FoldCase(needle);
    return h.find(n, from);
}

}  // namespace rblang
