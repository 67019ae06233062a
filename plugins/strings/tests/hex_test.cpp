#include <gtest/gtest.h>

#include "core/hex_codec.h"
#include "text_support.h"

using namespace strcore;
using namespace std::literals;
using strtest::Str;

namespace {

std::string ReferenceHex(std::string_view in) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : in) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

int ReferenceDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

std::optional<std::string> Dump(std::string_view in, int32_t hexlen, int32_t linelen,
                                std::string_view start, std::string_view end,
                                std::string_view spacer, std::string_view filler) {
    auto out = HexDump(in, {hexlen, linelen, start, end, spacer, filler});
    if (!out) return std::nullopt;
    return out->str();
}

// The dump built the slow way: the whole digit-and-filler text, all lines,
// then cut at the first zero.
std::string ReferenceDump(std::string_view in, int32_t hexlen, int32_t linelen,
                          std::string_view start, std::string_view end, std::string_view spacer,
                          std::string_view filler) {
    std::string d = ReferenceHex(in);
    const size_t digits = d.size();
    const std::string p = filler.empty() ? "0" : std::string(filler);
    for (int64_t i = 0; i < int64_t{hexlen} * linelen; ++i) d += p;
    std::string out;
    size_t t = 0;
    while (t < digits) {
        out += start;
        for (int32_t g = 0; g < linelen; ++g) {
            if (g) out += spacer;
            out += d.substr(t, hexlen);
            t += hexlen;
        }
        out += end;
    }
    return out.substr(0, out.find('\0'));
}

}  // namespace

TEST(StringsHex, EncodesAndDecodesAllLengths) {
    // Lengths around the vector widths, both ways, against a plain loop.
    const std::string data = strtest::RandomBytes(300, 3);
    for (size_t n = 0; n < data.size(); n += (n < 70 ? 1 : 37)) {
        const std::string_view in(data.data(), n);
        const std::string hex = Str(EncodeHex(in));
        ASSERT_EQ(hex, ReferenceHex(in)) << n;
        EXPECT_EQ(Str(DecodeHex(hex)), in) << n;
    }
}

TEST(StringsHex, DecodesEveryCharacterPair) {
    std::string text;
    for (int c = 0; c < 256; ++c) text += {static_cast<char>(c), static_cast<char>(255 - c)};
    std::string expected;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        expected.push_back(static_cast<char>(ReferenceDigit(text[i]) * 16 + ReferenceDigit(text[i + 1])));
    EXPECT_EQ(Str(DecodeHex(text)), expected);
}

TEST(StringsHex, DecodeCases) {
    EXPECT_EQ(Str(DecodeHex("4G7")), "\x40");
    EXPECT_EQ(Str(DecodeHex("ff00aB")), "\xFF\x00\xAB"s);
    EXPECT_EQ(Str(DecodeHex("7")), "");
    EXPECT_EQ(Str(EncodeHex("\x00\xFF\x5A"s)), "00FF5A");
}

TEST(StringsHexDump, Formats) {
    struct Case {
        std::string in;
        int32_t hexlen, linelen;
        std::string start, end, spacer, filler;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"ABC", 2, 2, "<", ">", " ", ".", "<41 42><43 ..>"},
        {"ABC", 2, 2, "<", ">", " ", "", "<41 42><43 00>"},
        {"ABC", 4, 1, "", "\n", "", "xy", "4142\n43xy\n"},
        {"ABC", 1, 3, "[", "]", ",", "-", "[4,1,4][2,4,3]"},
        {"A", 3, 2, "", "", "|", "ab", "41a|bab"},
        {"AB", 2, 1, "", "|", "", "", "41|42|"},
        {"", 2, 2, "<", ">", " ", ".", ""},
        {"ABC", 0, 2, "", "", "", "", std::nullopt},
        {"ABC", 2, 0, "", "", "", "", std::nullopt},
        {"ABC", -1, 2, "", "", "", "", std::nullopt},
        // a zero byte anywhere ends the text there
        {"ABC", 2, 2, "<"s + '\0' + "x", ">", " ", ".", "<"},
        {"ABC", 2, 2, "<", ">"s + '\0', " ", ".", "<41 42>"},
        {"ABC", 2, 2, "<", ">", "-"s + '\0', ".", "<41-"},
        {"ABC", 2, 2, "<", ">", " ", "."s + '\0', "<41 42><43 ."},
        {"ABCD", 2, 2, "<", ">", " ", "\0"s, "<41 42><43 44>"},  // filler never shown
    };
    for (const Case& c : cases) {
        const auto got = Dump(c.in, c.hexlen, c.linelen, c.start, c.end, c.spacer, c.filler);
        EXPECT_EQ(got, c.out) << c.in << " " << c.hexlen << "x" << c.linelen;
        if (c.hexlen >= 1 && c.linelen >= 1) {
            EXPECT_EQ(got, ReferenceDump(c.in, c.hexlen, c.linelen, c.start, c.end, c.spacer, c.filler));
        }
    }
}

TEST(StringsHexDump, AgreesWithTheSlowWayOnMixedLayouts) {
    const std::string data = strtest::RandomBytes(61, 11);
    const std::string pieces[] = {""s, "-"s, "ab"s, "\0"s, "x\0y"s};
    for (int32_t hexlen : {1, 2, 3, 7}) {
        for (int32_t linelen : {1, 2, 5}) {
            for (const std::string& a : pieces) {
                for (const std::string& b : pieces) {
                    for (size_t n : {1, 5, 61}) {
                        const std::string_view in(data.data(), n);
                        EXPECT_EQ(Dump(in, hexlen, linelen, a, b, b, a),
                                  ReferenceDump(in, hexlen, linelen, a, b, b, a))
                            << hexlen << "x" << linelen << " " << n;
                    }
                }
            }
        }
    }
}

TEST(StringsHexDump, HugeLayoutsFailInsteadOfExhaustingMemory) {
    const int32_t big = 0x7FFFFFFF;
    EXPECT_EQ(Dump("A", big, big, "", "", "", ""), std::nullopt);
    EXPECT_EQ(Dump("A", 2, big, "", "", " ", ""), std::nullopt);
    // The same layouts cut early by a zero byte are small.
    EXPECT_EQ(Dump("A", big, big, "<"s + '\0', "", "", ""), "<");
    EXPECT_EQ(Dump("A", big, big, "", "", "", "\0"s), "41");
    EXPECT_EQ(Dump("A", 2, big, "", "", "\0"s, ""), "41");
}
