#include <gtest/gtest.h>

#include <random>

#include "core/quoted_printable.h"
#include "core/url_codec.h"
#include "reference_codecs.h"
#include "text_support.h"

using namespace strcore;
using namespace std::literals;
using strtest::Str;

TEST(StringsUrl, Encodes) {
    struct Case {
        std::string in;
        int options;
        std::string out;
    };
    const Case cases[] = {
        {"a b+c/\xC3\xA9", 0, "a%20b+c%2F%C3%A9"},
        {"a b+c/\xC3\xA9", 1, "a+b%2Bc%2F%C3%A9"},
        {"a b+", 3, "a+b%2B"},  // only bit 0 counts
        {"a b+", 2, "a%20b+"},
        {"\"#%&/;<=>?[\\]^`{|}", 0, "%22%23%25%26%2F%3B%3C%3D%3E%3F%5B%5C%5D%5E%60%7B%7C%7D"},
        {"!$'()*,-.:@_~azAZ09", 0, "!$'()*,-.:@_~azAZ09"},
        {"\x00\x1F\x7F\x80\xFF"s, 0, "%00%1F%7F%80%FF"},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(EncodeUrl(c.in, c.options)), c.out) << c.in;
}

TEST(StringsUrl, EncodesEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string out = Str(EncodeUrl(all, 0));
    // 76 bytes stay: letters, digits, "+" and !$'()*,-.:@_~
    EXPECT_EQ(out.size(), 76 + 3 * (256 - 76));
    EXPECT_EQ(Str(DecodeUrl(out, 0)), all);
}

TEST(StringsUrl, Decodes) {
    struct Case {
        std::string in;
        int options;
        std::string out;
    };
    const Case cases[] = {
        {"%41%4a%zz+", 0, "AJ\0+"s},
        {"%41%4a%zz+", 1, "AJ\0 "s},
        {"%4", 0, "\x40"},
        {"%", 0, "\0"s},
        {"a%g1b", 0, "a\x01" "b"},
        {"%%41", 0, "\x04" "1"},
        {"plain", 0, "plain"},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(DecodeUrl(c.in, c.options)), c.out) << c.in;
}

TEST(StringsQuotedPrintable, Encodes) {
    struct Case {
        std::string in;
        int32_t length;
        std::string out;
    };
    const Case cases[] = {
        {"a =b\r\n", 72, "a =3Db\r\n"},
        {"x \r\n", 72, "x=20\r\n"},
        {"x\t\n", 72, "x=09\r\n"},
        {std::string(100, 'a'), 72, std::string(70, 'a') + "=\r\n" + std::string(30, 'a') + "=\r\n"},
        {std::string(50, 'a'), 40, std::string(38, 'a') + "=\r\n" + std::string(12, 'a') + "=\r\n"},
        {"a\r\rb", 72, "a\r\n\r\nb=\r\n"},
        {"a\n\rb", 72, "a\r\nb=\r\n"},
        {"a\n\nb", 72, "a\r\n\r\nb=\r\n"},
        {"a ", 72, "a =\r\n"},
        {"a  b", 72, "a  b=\r\n"},
        {"\xE9\x00="s, 72, "=E9=00=3D=\r\n"s},
        {"\r\n", 72, "\r\n"},
        {"", 72, ""},
        {"ab", 2, "=\r\na=\r\nb=\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(EncodeQuotedPrintable(c.in, c.length)), c.out) << c.in;
}

TEST(StringsQuotedPrintable, EscapesDoNotStraddleLines) {
    const std::string in = std::string(69, 'a') + "\xFF";
    EXPECT_EQ(Str(EncodeQuotedPrintable(in, 72)), std::string(69, 'a') + "=\r\n=FF=\r\n");
}

TEST(StringsQuotedPrintable, Decodes) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a=3D=\r\nb", "a=b"},
        {"x=4", "x"},
        {"=G5", ""},
        {"= \r\nc", "c"},
        {"= x", ""},
        {"=\t\n\rc", "c"},
        {"a\r\nb\n\rc\rd\ne", "a\nb\nc\nd\ne"},
        {"a\r\r\n", "a\n\n"},
        {"=\nx", "x"},
        {"=", ""},
        {"=3d=41", "=A"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(DecodeQuotedPrintable(c.in)), c.out) << c.in;
}

TEST(StringsQuotedPrintable, RoundTripsTextWithoutBreaks) {
    const std::string in = strtest::RandomBytes(100000, 7);
    std::string noBreaks;
    for (char c : in)
        if (c != '\r' && c != '\n') noBreaks.push_back(c);
    for (int32_t length : {2, 3, 4, 5, 20, 72, 1000}) {
        EXPECT_EQ(Str(DecodeQuotedPrintable(Str(EncodeQuotedPrintable(noBreaks, length)))), noBreaks)
            << length;
    }
}

TEST(StringsQuotedPrintable, VectorPathsAgreeWithThePlainRules) {
    // Texts dense in every kind of special, at lengths around the vector
    // widths, so blocks end inside escapes, soft breaks and pairs.
    const std::string alphabet = "==\r\n \tA3fGx";
    std::mt19937 rng(4);
    for (int round = 0; round < 3000; ++round) {
        std::string s(rng() % 100, ' ');
        for (char& c : s) c = alphabet[rng() % alphabet.size()];
        ASSERT_EQ(Str(DecodeQuotedPrintable(s)), strref::DecodeQuotedPrintable(s)) << s;
    }
    const std::string text = Str(EncodeQuotedPrintable(strtest::RandomBytes(50000, 2), 72));
    EXPECT_EQ(Str(DecodeQuotedPrintable(text)), strref::DecodeQuotedPrintable(text));
}
