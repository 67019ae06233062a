#include "literals.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "rbhost/integer_literal.h"

namespace rbtool {
namespace {

using rbhost::Value;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

[[noreturn]] void Bad(const std::string& text, const std::string& why) {
    throw std::invalid_argument("bad literal " + text + ": " + why);
}

}  // namespace

uint32_t ParseEncodingCode(const std::string& text) {
    static const struct {
        const char* name;
        uint32_t code;
    } kNames[] = {{"macroman", 0}, {"utf16", 0x0100}, {"utf-16", 0x0100}, {"cp1252", 0x0500},
                  {"windows-1252", 0x0500}, {"ascii", 0x0600}, {"utf8", 0x08000100},
                  {"utf-8", 0x08000100}, {"utf32", 0x0C000100}, {"utf-32", 0x0C000100},
                  {"raw", 0xFFFF}};
    for (const auto& n : kNames)
        if (rbhost::EqualsNoCase(text, n.name)) return n.code;
    // A 32-bit pattern such as 0xFFFFFFFF names the code it spells.
    const rbhost::IntegerLiteral v = rbhost::ParseIntegerLiteral(text, rbhost::Sign::Refused);
    if (!v.ok() || (v.patternBits != 32 && (v.value < 0 || v.value > 0xFFFFFFFFLL)))
        throw std::invalid_argument("bad encoding code @" + text);
    return static_cast<uint32_t>(v.value);
}

Value ParseLiteral(rbhost::Runtime& rt, const std::string& text) {
    if (text.empty()) Bad(text, "empty");
    const bool raw = text.size() >= 2 && (text[0] == 'x' || text[0] == 'X') && text[1] == '"';
    if (text[0] == '"' || raw) {
        size_t i = raw ? 2 : 1;
        std::string bytes;
        bool closed = false;
        if (raw) {
            std::string digits;
            for (; i < text.size(); ++i) {
                if (text[i] == '"') { closed = true; ++i; break; }
                if (std::isspace(static_cast<unsigned char>(text[i]))) continue;
                if (HexDigit(text[i]) < 0) Bad(text, "not a hexadecimal digit");
                digits += text[i];
            }
            if (digits.size() % 2) Bad(text, "odd number of hexadecimal digits");
            for (size_t k = 0; k < digits.size(); k += 2)
                bytes += static_cast<char>(HexDigit(digits[k]) * 16 + HexDigit(digits[k + 1]));
        } else {
            for (; i < text.size(); ++i) {
                char c = text[i];
                if (c == '"') { closed = true; ++i; break; }
                if (c != '\\') { bytes += c; continue; }
                if (++i >= text.size()) Bad(text, "escape at the end");
                switch (text[i]) {
                    case '"': bytes += '"'; break;
                    case '\\': bytes += '\\'; break;
                    case 'n': bytes += '\n'; break;
                    case 't': bytes += '\t'; break;
                    case 'r': bytes += '\r'; break;
                    case '0': bytes += '\0'; break;
                    case 'x': {
                        if (i + 2 >= text.size() + 0 || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0)
                            Bad(text, "\\x needs two hexadecimal digits");
                        bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                        i += 2;
                        break;
                    }
                    default: Bad(text, std::string("unknown escape \\") + text[i]);
                }
            }
        }
        if (!closed) Bad(text, "missing closing quote");
        std::string rest = text.substr(i);
        const uint32_t base = raw ? rbsdk::kEncodingRawBytes : rbsdk::kEncodingUTF8;
        rbhost::Str s = rbhost::Str::Make(bytes, base);
        if (!rest.empty()) {
            if (rest[0] != '@') Bad(text, "unexpected text after the closing quote");
            uint32_t code = ParseEncodingCode(rest.substr(1));
            if (raw) {
                s = rbhost::Str::Make(bytes, code);
            } else {
                s = rt.convert(s, code);
                if (s.isNil()) Bad(text, "text cannot be converted to that encoding");
            }
        }
        return Value::String(s);
    }
    if (rbhost::EqualsNoCase(text, "nil")) return Value();
    if (rbhost::EqualsNoCase(text, "true")) return Value::Boolean(true);
    if (rbhost::EqualsNoCase(text, "false")) return Value::Boolean(false);
    const rbhost::IntegerLiteral n = rbhost::ParseIntegerLiteral(text);
    if (n.status == rbhost::IntegerLiteral::Status::OutOfRange) Bad(text, "integer outside Int64");
    if (n.ok()) {
        if (n.value >= INT32_MIN && n.value <= INT32_MAX) return Value::Integer(static_cast<int32_t>(n.value));
        return Value::Int64(n.value);
    }
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end && *end == '\0' && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.'))
        return Value::Double(d);
    Bad(text, "not a string, number, boolean or nil");
}

}  // namespace rbtool
