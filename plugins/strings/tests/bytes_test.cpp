#include <gtest/gtest.h>

#include "core/byte_ops.h"
#include "core/charsets.h"
#include "core/unicode_marks.h"
#include "text_support.h"

using namespace strcore;
using namespace std::literals;
using strtest::Str;

TEST(StringsBitOps, Cases) {
    EXPECT_EQ(Str(CombineBytes(BitOp::Xor, "abcd", " ")), "ABCD");
    EXPECT_EQ(Str(CombineBytes(BitOp::Xor, "abc", "abcdef")), "\0\0\0"s);
    EXPECT_EQ(Str(CombineBytes(BitOp::And, "abcd", "\xDF")), "ABCD");
    EXPECT_EQ(Str(CombineBytes(BitOp::Or, "ABCD", " ")), "abcd");
    EXPECT_EQ(Str(CombineBytes(BitOp::Xor, "", "x")), "");
    // An empty key acts as one zero byte.
    EXPECT_EQ(Str(CombineBytes(BitOp::Xor, "abc", "")), "abc");
    EXPECT_EQ(Str(CombineBytes(BitOp::Or, "abc", "")), "abc");
    EXPECT_EQ(Str(CombineBytes(BitOp::And, "abc", "")), "\0\0\0"s);
}

TEST(StringsBitOps, AgreeWithAPlainLoopForEveryKeyShape) {
    const std::string a = strtest::RandomBytes(10007, 1);
    for (size_t kn : {1, 2, 3, 4, 5, 7, 8, 16, 17, 100, 4095, 4096, 4097, 10007, 20000}) {
        const std::string key = strtest::RandomBytes(kn, static_cast<uint32_t>(kn));
        for (BitOp op : {BitOp::And, BitOp::Or, BitOp::Xor}) {
            std::string expected(a.size(), '\0');
            for (size_t i = 0; i < a.size(); ++i) {
                const auto x = static_cast<unsigned char>(a[i]);
                const auto k = static_cast<unsigned char>(key[i % kn]);
                expected[i] = static_cast<char>(op == BitOp::And ? x & k : op == BitOp::Or ? x | k : x ^ k);
            }
            ASSERT_EQ(Str(CombineBytes(op, a, key)), expected) << kn;
        }
    }
}

TEST(StringsCount, Cases) {
    struct Case {
        std::string s, find;
        size_t count;
    };
    const Case cases[] = {
        {"aaaa", "aa", 2},     {"aaaaa", "aa", 2},  {"abc", "", 0},    {"", "a", 0},
        {"ab", "abc", 0},      {"abc", "abc", 1},   {"abcabc", "c", 2}, {"AbA", "a", 0},
        {"a\0b\0"s, "\0"s, 2}, {"xaxax", "xax", 1}, {"ababab", "ab", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(CountOccurrences(c.s, c.find), c.count) << c.s;
}

TEST(StringsCount, AgreesWithAPlainScan) {
    // A small alphabet makes overlapping and adjacent matches common.
    std::string s = strtest::RandomBytes(5000, 9);
    for (char& c : s) c = static_cast<char>('a' + (static_cast<unsigned char>(c) % 3));
    for (std::string find : {"a"s, "ab"s, "aa"s, "aaa"s, "abc"s, "abcab"s, "aaaaaaaaaaaaaaaaaaaa"s,
                             s.substr(100, 40)}) {
        size_t expected = 0;
        for (size_t p = s.find(find); p != std::string::npos; p = s.find(find, p + find.size())) ++expected;
        EXPECT_EQ(CountOccurrences(s, find), expected) << find;
    }
}

TEST(StringsBytes, ReplaceNonPrintable) {
    EXPECT_EQ(Str(ReplaceNonPrintable("a\t\xC3\xA9", '.')), "a...");
    EXPECT_EQ(Str(ReplaceNonPrintable("\x1F \x7E\x7F\x80"s, '#')), "# ~\x7F#");
    EXPECT_EQ(Str(ReplaceNonPrintable("", '.')), "");
}

TEST(StringsBytes, IsAscii) {
    struct Case {
        std::string s;
        int32_t mode;
        bool result;
    };
    const Case cases[] = {
        {"abc", 0, true},    {"ab\x80", 0, false}, {"a\tb", 0, true},   {"a\tb", 1, false},
        {"a\x7F", 1, true},  {"a\x80", 1, false},  {"a\x80", 2, true},  {"a\x1F", 2, false},
        {"abc", 3, false},   {"abc", -1, false},   {"", 0, false},      {"", 2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAsciiString(c.s, c.mode), c.result) << c.s << c.mode;
}

TEST(StringsBytes, Concat) {
    const std::string_view parts[] = {"ab", "", "\0c"sv, "d"};
    EXPECT_EQ(Str(ConcatBytes(parts)), "ab\0cd"s);
}

TEST(StringsMarks, Detects) {
    struct Case {
        std::string s;
        int32_t kind;
    };
    const Case cases[] = {
        {"\xFF\xFE\x00\x00\x41"s, 7}, {"\x00\x00\xFE\xFF"s, 6}, {"\xEF\xBB\xBFx", 1},
        {"\xFE\xFF", 3},              {"\xFF\xFE", 4},          {"\xFF\xFE\x00"s, 4},
        {"\xEF\xBB", 0},              {"", 0},                  {"abc", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DetectMark(c.s), c.kind);
}

TEST(StringsMarks, Bytes) {
    EXPECT_EQ(MarkBytes(1), "\xEF\xBB\xBF");
    EXPECT_EQ(MarkBytes(3), "\xFE\xFF");
    EXPECT_EQ(MarkBytes(4), "\xFF\xFE");
    EXPECT_EQ(MarkBytes(2), MarkBytes(4));
    EXPECT_EQ(MarkBytes(6), "\x00\x00\xFE\xFF"s);
    EXPECT_EQ(MarkBytes(7), "\xFF\xFE\x00\x00"s);
    EXPECT_EQ(MarkBytes(5), MarkBytes(7));
    for (int32_t kind : {0, 8, -1, 100}) EXPECT_EQ(MarkBytes(kind), "");
}

TEST(StringsCharsets, Cases) {
    EXPECT_EQ(Str(EncodeCharset(Charset::Windows1252, u"\u20ac and \u0101")), "\x80 and ");
    EXPECT_EQ(Str(EncodeCharset(Charset::Latin1, u"\u20ac and \u0101\u00ff")), " and \xFF");
    EXPECT_EQ(Str(EncodeCharset(Charset::Windows1252, u"\u0081\u0080\u0000x"s)), "\0x"s);
    EXPECT_EQ(Str(DecodeCharset(Charset::Windows1252, "\x80\x81\x9F")), u"\u20ac\u0000\u0178"s);
    EXPECT_EQ(Str(DecodeCharset(Charset::Latin1, "\x80\x81\x9F")), u"\u0080\u0081\u009f");
}

TEST(StringsCharsets, EncodingInvertsDecodingForEveryDefinedByte) {
    for (Charset set : {Charset::Latin1, Charset::Windows1252}) {
        for (int b = 0; b < 256; ++b) {
            const char16_t unit = CharsetUnit(set, static_cast<unsigned char>(b));
            const std::u16string text(1, unit);
            const std::string back = Str(EncodeCharset(set, text));
            const bool undefined = set == Charset::Windows1252 &&
                                   (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D);
            EXPECT_EQ(back, std::string(1, static_cast<char>(undefined ? 0 : b))) << b;
        }
    }
}
