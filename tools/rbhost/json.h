// A small JSON writer for the command's --json output.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace rbtool {

inline std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Text as a `call` literal writes it: quoted, \" \\ \n \t, and every other
// byte that is not printable (controls, DEL, C1 controls, bytes of no valid
// UTF-8 sequence) as \xNN, so what is shown can be typed back.
inline std::string LiteralText(std::string_view s) {
    std::string out = "\"";
    auto escape = [&](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
    };
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else if (c < 0x80) escape(c);
        else {
            // A whole UTF-8 sequence of a printable character stays as it is.
            const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
            uint32_t cp = n == 4 ? c & 0x07 : n == 3 ? c & 0x0F : c & 0x1F;
            bool ok = n >= 2 && i + n <= s.size();
            for (size_t k = 1; ok && k < n; ++k) {
                const unsigned char t = static_cast<unsigned char>(s[i + k]);
                ok = (t & 0xC0) == 0x80;
                cp = cp << 6 | (t & 0x3F);
            }
            static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = ok && cp >= kLeast[n] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp >= 0xA0;
            if (ok) {
                out.append(s.substr(i, n));
                i += n;
                continue;
            }
            escape(c);
        }
        ++i;
    }
    return out + "\"";
}

inline std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace rbtool
