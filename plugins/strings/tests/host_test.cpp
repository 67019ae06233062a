// The string functions as host code calls them: registration, nil
// arguments, empty results, result encodings and the host's conversions.
#include <gtest/gtest.h>

#include "rbtest/host_runtime.h"
#include "text_support.h"

namespace {

using namespace std::literals;
using rbhost::Value;
using rbsdk::kEncodingASCII;
using rbsdk::kEncodingRawBytes;
using rbsdk::kEncodingUTF16;
using rbsdk::kEncodingUTF32;
using rbsdk::kEncodingUTF8;

const rbhost::PluginInfo& Plugin() {
    static const rbhost::PluginInfo& info = rbtest::Plugin("ZPXStringPlugin");
    return info;
}

Value Nil() { return Value::String(rbhost::Str()); }
Value Text(std::string_view utf8) { return Value::Text(utf8); }
Value Raw(std::string_view bytes) { return Value::Bytes(bytes); }
Value Int(int32_t v) { return Value::Integer(v); }

Value Call(std::string_view name, std::vector<Value> args) {
    Plugin();
    return rbtest::Global(name, std::move(args));
}

using Result = rbtest::StringResult;

Result StringResult(std::string_view name, std::vector<Value> args) {
    const Value v = Call(name, std::move(args));
    EXPECT_EQ(v.type(), rbhost::Type::String) << name;
    return rbtest::ReadString(v);
}

Result R(std::string_view bytes, uint32_t encoding) { return {std::string(bytes), encoding}; }
const Result kNil{};

struct StringCase {
    const char* name;
    std::vector<Value> args;
    Result expected;
};

void Check(const std::vector<StringCase>& cases) {
    for (const StringCase& c : cases) {
        std::vector<Value> args = c.args;
        EXPECT_EQ(StringResult(c.name, std::move(args)), c.expected) << c.name;
    }
}

}  // namespace

TEST(StringsHost, RegistersTheThirtySixDeclarationsInOrder) {
    const char* const expected[] = {
        "CountOccurancesZPX(s as string, find as string) as integer",
        "ClearStringContentZPX(s as string)",
        "DetectUnicodeMarkersZPX(s as string) as integer",
        "GetUnicodeMarkersZPX(kind as integer) as string",
        "StringIsHTMLreadyZPX(s as string) as boolean",
        "StringANDZPX(a as string,b as string) as string",
        "StringORZPX(a as string,b as string) as string",
        "StringXORZPX(a as string,b as string) as string",
        "UnicodeStringZPX(s as string) as string",
        "NativeStringZPX(s as string) as string",
        "EncodingToHTMLZPX(s as string) as string",
        "DecodingFromHTMLZPX(s as string) as string",
        "EncodingToURLZPX(s as string) as string",
        "EncodingToURLZPX(s as string, options as integer) as string",
        "DecodingFromURLZPX(s as string) as string",
        "DecodingFromURLZPX(s as string, options as integer) as string",
        "EncodingToQuotedPrintableZPX(s as string) as string",
        "EncodingToQuotedPrintableZPX(s as string, LineLen as integer) as string",
        "DecodingFromQuotedPrintableZPX(s as string) as string",
        "HexstringZPX(input as string, hexlen as integer, linelen as integer, linestart as string, "
        "lineend as string, spacer as string,filler as string) as string",
        "EncodingToISO8859ZPX(s as string) as string",
        "DecodingFromISO8859ZPX(s as string) as string",
        "EncodingToCP1252ZPX(s as string) as string",
        "DecodingFromCP1252ZPX(s as string) as string",
        "EncodingToHexZPX(s as string) as string",
        "DecodingFromHexZPX(s as string) as string",
        "ReplaceNonPrintableCharactersZPX(s as string, replacevalue as integer=46) as string",
        "IsASCIIStringZPX(s as string) as boolean",
        "IsASCIIStringZPX(s as string, mode as integer) as boolean",
        "RemoveHTMLTagsZPX(AsciiTextWithTags as string) as string",
        "RemoveHTMLTagsWithZPX(AsciiTextWithTags as string, Replacement as string) as string",
        "ConcatBinaryStringsZPX(a as string, b as string, c as string, d as string, e as string, f as string) as string",
        "ConcatBinaryStringsZPX(a as string, b as string, c as string, d as string, e as string) as string",
        "ConcatBinaryStringsZPX(a as string, b as string, c as string, d as string) as string",
        "ConcatBinaryStringsZPX(a as string, b as string, c as string) as string",
        "ConcatBinaryStringsZPX(a as string, b as string) as string",
    };
    const rbhost::PluginInfo& info = Plugin();
    EXPECT_EQ(info.interfaceVersion, 9);
    ASSERT_EQ(info.registrations.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& r = info.registrations[i];
        EXPECT_EQ(r.kind, rbhost::PluginInfo::Registration::Global);
        EXPECT_EQ(r.declaration, expected[i]);
        EXPECT_EQ(r.flags, 4u);
        EXPECT_FALSE(r.hasSetter);
    }
}

TEST(StringsHost, Html) {
    Check({
        {"EncodingToHTMLZPX", {Text("<a href='x'>")}, R("&lt;a href=&#39;x&#39;&gt;", kEncodingUTF8)},
        {"EncodingToHTMLZPX", {Text("\u00e9")}, R("&eacute;", kEncodingUTF8)},
        {"EncodingToHTMLZPX", {Text("\u0101")}, R("&#257;", kEncodingUTF8)},
        {"EncodingToHTMLZPX", {Value::Bytes("caf\xE9", rbsdk::kEncodingWindowsLatin1)}, R("caf&eacute;", kEncodingUTF8)},
        {"EncodingToHTMLZPX", {Text("")}, kNil},
        {"EncodingToHTMLZPX", {Nil()}, kNil},
        {"DecodingFromHTMLZPX", {Text("&amp;lt;")}, R("&lt;", kEncodingUTF8)},
        {"DecodingFromHTMLZPX", {Text("&#8364; &#x20AC;")}, R("\u20ac \u20ac", kEncodingUTF8)},
        {"DecodingFromHTMLZPX", {Text("&#x1F600;")}, R("&#x1F600;", kEncodingUTF8)},
        {"DecodingFromHTMLZPX", {Text("&amp")}, R("&", kEncodingUTF8)},
        {"DecodingFromHTMLZPX", {Text("&a;&#0;&#-5;")}, R("&a;&#0;&#-5;", kEncodingUTF8)},
        {"DecodingFromHTMLZPX", {Text("&#70000;")}, R("\u1170", kEncodingUTF8)},
        {"DecodingFromHTMLZPX", {Text("")}, kNil},
        {"DecodingFromHTMLZPX", {Nil()}, kNil},
        {"RemoveHTMLTagsWithZPX", {Text("a<br>b"), Text(" ")}, R("a  b", kEncodingASCII)},
        {"RemoveHTMLTagsWithZPX", {Text("a<br>b"), Nil()}, R("ab", kEncodingASCII)},
        {"RemoveHTMLTagsZPX", {Text("x>y<z")}, R("xz", kEncodingASCII)},
        {"RemoveHTMLTagsZPX", {Text("<b>")}, kNil},
        {"RemoveHTMLTagsZPX", {Nil()}, kNil},
    });
}

TEST(StringsHost, HtmlReady) {
    struct Case {
        Value s;
        bool ready;
    };
    const Case cases[] = {
        {Nil(), true},
        {Text(""), true},
        {Text("plain text"), true},
        {Value::Bytes("plain", rbsdk::kEncodingMacRoman), true},
        {Value::Bytes("plain", rbsdk::kEncodingWindowsLatin1), true},
        {Value::Bytes("plain", kEncodingASCII), true},
        {Value::Bytes("p\0l\0"sv, kEncodingUTF16), false},
        {Raw("plain"), false},
        {Text("a<b"), false},
        {Text("caf\u00e9"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("StringIsHTMLreadyZPX", {c.s}).asBoolean(), c.ready) << c.s.bytes();
}

TEST(StringsHost, UrlAndQuotedPrintable) {
    Check({
        {"EncodingToURLZPX", {Text("a b+c/\u00e9")}, R("a%20b+c%2F%C3%A9", kEncodingASCII)},
        {"EncodingToURLZPX", {Text("a b+c/\u00e9"), Int(1)}, R("a+b%2Bc%2F%C3%A9", kEncodingASCII)},
        {"EncodingToURLZPX", {Nil()}, kNil},
        {"EncodingToURLZPX", {Text("")}, kNil},
        {"DecodingFromURLZPX", {Text("%41%4a%zz+")}, R("AJ\0+"sv, kEncodingRawBytes)},
        {"DecodingFromURLZPX", {Text("%41%4a%zz+"), Int(1)}, R("AJ\0 "sv, kEncodingRawBytes)},
        {"DecodingFromURLZPX", {Nil(), Int(1)}, kNil},
        {"EncodingToQuotedPrintableZPX", {Text("a =b\r\n")}, R("a =3Db\r\n", kEncodingASCII)},
        {"EncodingToQuotedPrintableZPX", {Text("x \r\n")}, R("x=20\r\n", kEncodingASCII)},
        {"EncodingToQuotedPrintableZPX", {Text("")}, kNil},
        {"DecodingFromQuotedPrintableZPX", {Text("a=3D=\r\nb")}, R("a=b", kEncodingASCII)},
        {"DecodingFromQuotedPrintableZPX", {Text("x=4")}, R("x", kEncodingASCII)},
        {"DecodingFromQuotedPrintableZPX", {Text("=G5")}, kNil},
        {"DecodingFromQuotedPrintableZPX", {Text("= \r\nc")}, R("c", kEncodingASCII)},
        {"DecodingFromQuotedPrintableZPX", {Nil()}, kNil},
    });
}

TEST(StringsHost, QuotedPrintableLineLengthLastsBetweenCalls) {
    const std::string hundred(100, 'a');
    const Result at72 = R(std::string(70, 'a') + "=\r\n" + std::string(30, 'a') + "=\r\n", kEncodingASCII);
    const Result at40 = R(std::string(38, 'a') + "=\r\n" + std::string(38, 'a') + "=\r\n" +
                              std::string(24, 'a') + "=\r\n",
                          kEncodingASCII);
    EXPECT_EQ(StringResult("EncodingToQuotedPrintableZPX", {Text(hundred)}), at72);
    EXPECT_EQ(StringResult("EncodingToQuotedPrintableZPX", {Text(hundred), Int(40)}), at40);
    EXPECT_EQ(StringResult("EncodingToQuotedPrintableZPX", {Text(hundred), Int(0)}), at40);
    EXPECT_EQ(StringResult("EncodingToQuotedPrintableZPX", {Text(hundred), Int(1)}), at40);
    EXPECT_EQ(StringResult("EncodingToQuotedPrintableZPX", {Text(hundred)}), at72);
    // A nil text still sets the length.
    EXPECT_EQ(StringResult("EncodingToQuotedPrintableZPX", {Nil(), Int(40)}), kNil);
    EXPECT_EQ(StringResult("EncodingToQuotedPrintableZPX", {Text(hundred), Int(-3)}), at40);
    EXPECT_EQ(StringResult("EncodingToQuotedPrintableZPX", {Text(hundred), Int(72)}), at72);
}

TEST(StringsHost, Hex) {
    const auto dump = [](Value input, int32_t hexlen, int32_t linelen, Value filler) {
        return StringCase{"HexstringZPX", {input, Int(hexlen), Int(linelen), Text("<"), Text(">"), Text(" "), filler}, {}};
    };
    std::vector<StringCase> cases = {
        {"EncodingToHexZPX", {Raw("\x00\xFF\x5A"sv)}, R("00FF5A", kEncodingASCII)},
        {"EncodingToHexZPX", {Raw("")}, kNil},
        {"EncodingToHexZPX", {Nil()}, kNil},
        {"DecodingFromHexZPX", {Text("4G7")}, R("\x40", kEncodingRawBytes)},
        {"DecodingFromHexZPX", {Text("7")}, kNil},
        {"DecodingFromHexZPX", {Nil()}, kNil},
    };
    struct DumpCase {
        StringCase c;
        Result expected;
    };
    const DumpCase dumps[] = {
        {dump(Text("ABC"), 2, 2, Text(".")), R("<41 42><43 ..>", kEncodingASCII)},
        {dump(Text("ABC"), 2, 2, Text("")), R("<41 42><43 00>", kEncodingASCII)},
        {dump(Text("ABC"), 2, 2, Nil()), R("<41 42><43 00>", kEncodingASCII)},
        {dump(Nil(), 2, 2, Text(".")), kNil},
        {dump(Text(""), 2, 2, Text(".")), kNil},
        {dump(Text("ABC"), 0, 2, Text(".")), kNil},
        {dump(Text("ABC"), 2, -1, Text(".")), kNil},
        {dump(Text("ABC"), 0x7FFFFFFF, 0x7FFFFFFF, Text(".")), kNil},
    };
    for (const DumpCase& d : dumps) {
        StringCase c = d.c;
        c.expected = d.expected;
        cases.push_back(c);
    }
    Check(cases);
}

TEST(StringsHost, CharsetsAndConversions) {
    Check({
        {"EncodingToCP1252ZPX", {Text("\u20ac and \u0101")}, R("\x80 and ", kEncodingRawBytes)},
        {"EncodingToISO8859ZPX", {Text("\u00e9\u20ac")}, R("\xE9", kEncodingRawBytes)},
        {"EncodingToISO8859ZPX", {Nil()}, kNil},
        {"EncodingToISO8859ZPX", {Text("\u20ac")}, kNil},
        {"DecodingFromCP1252ZPX", {Raw("\x80\x9F")}, R("\u20ac\u0178", kEncodingUTF8)},
        {"DecodingFromISO8859ZPX", {Raw("\xE9")}, R("\u00e9", kEncodingUTF8)},
        {"DecodingFromISO8859ZPX", {Raw("")}, kNil},
        {"DecodingFromCP1252ZPX", {Nil()}, kNil},
        {"UnicodeStringZPX", {Text("\u00e9a")}, R("\xE9\0a\0"sv, kEncodingUTF16)},
        {"UnicodeStringZPX", {Nil()}, kNil},
        {"NativeStringZPX", {Value::Bytes("\xE9\0"sv, kEncodingUTF16)}, R("\u00e9", kEncodingUTF8)},
        {"NativeStringZPX", {Value::Bytes("\xE9", rbsdk::kEncodingWindowsLatin1)}, R("\u00e9", kEncodingUTF8)},
        {"NativeStringZPX", {Nil()}, kNil},
    });
}

TEST(StringsHost, ByteStrings) {
    Check({
        {"StringXORZPX", {Text("abcd"), Raw(" ")}, R("ABCD", kEncodingRawBytes)},
        {"StringXORZPX", {Text("abc"), Text("abcdef")}, R("\0\0\0"sv, kEncodingRawBytes)},
        {"StringANDZPX", {Text("abcd"), Raw("\xDF")}, R("ABCD", kEncodingRawBytes)},
        {"StringORZPX", {Text("ABCD"), Raw(" ")}, R("abcd", kEncodingRawBytes)},
        {"StringXORZPX", {Nil(), Raw(" ")}, kNil},
        {"StringXORZPX", {Text("a"), Nil()}, kNil},
        {"StringXORZPX", {Text(""), Raw(" ")}, kNil},
        {"StringXORZPX", {Text("ab"), Text("")}, R("ab", kEncodingRawBytes)},
        {"StringANDZPX", {Text("ab"), Text("")}, R("\0\0"sv, kEncodingRawBytes)},
        {"ReplaceNonPrintableCharactersZPX", {Text("a\t\u00e9")}, R("a...", kEncodingASCII)},
        {"ReplaceNonPrintableCharactersZPX", {Text("a\t"), Int(0x123)}, R("a#", kEncodingASCII)},
        {"ReplaceNonPrintableCharactersZPX", {Text("")}, kNil},
        {"ReplaceNonPrintableCharactersZPX", {Nil()}, kNil},
        {"ConcatBinaryStringsZPX", {Text("ab"), Raw("\0"sv)}, R("ab\0"sv, kEncodingRawBytes)},
        {"ConcatBinaryStringsZPX", {Text("a"), Nil(), Text("c")}, R("ac", kEncodingRawBytes)},
        {"ConcatBinaryStringsZPX", {Text("a"), Text("b"), Text("c"), Text("d")}, R("abcd", kEncodingRawBytes)},
        {"ConcatBinaryStringsZPX", {Text("a"), Text("b"), Text("c"), Text("d"), Text("e")}, R("abcde", kEncodingRawBytes)},
        {"ConcatBinaryStringsZPX", {Text("a"), Text("b"), Text("c"), Text("d"), Text("e"), Text("f")}, R("abcdef", kEncodingRawBytes)},
        {"ConcatBinaryStringsZPX", {Nil(), Nil()}, kNil},
        {"ConcatBinaryStringsZPX", {Text(""), Text("")}, kNil},
    });
}

TEST(StringsHost, CountsAndTests) {
    struct Case {
        const char* name;
        std::vector<Value> args;
        int64_t expected;
    };
    const Case cases[] = {
        {"CountOccurancesZPX", {Text("aaaa"), Text("aa")}, 2},
        {"CountOccurancesZPX", {Text("abc"), Text("")}, 0},
        {"CountOccurancesZPX", {Text("abc"), Nil()}, 0},
        {"CountOccurancesZPX", {Nil(), Text("a")}, 0},
        {"CountOccurancesZPX", {Raw("a\0a\0"sv), Raw("\0"sv)}, 2},
        {"IsASCIIStringZPX", {Text("abc")}, 1},
        {"IsASCIIStringZPX", {Text("\u00e9")}, 0},
        {"IsASCIIStringZPX", {Nil()}, 0},
        {"IsASCIIStringZPX", {Text("a\tb"), Int(1)}, 0},
        {"IsASCIIStringZPX", {Text("a\u00e9"), Int(2)}, 1},
        {"IsASCIIStringZPX", {Text("abc"), Int(3)}, 0},
        {"DetectUnicodeMarkersZPX", {Raw("\xFF\xFE\x00\x00\x41"sv)}, 7},
        {"DetectUnicodeMarkersZPX", {Raw("\xFF\xFE\x41")}, 4},
        {"DetectUnicodeMarkersZPX", {Nil()}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Value> args = c.args;
        const Value v = Call(c.name, std::move(args));
        EXPECT_EQ(v.type() == rbhost::Type::Boolean ? int64_t{v.asBoolean()} : v.asInt64(), c.expected) << c.name;
    }
}

TEST(StringsHost, UnicodeMarkers) {
    Check({
        {"GetUnicodeMarkersZPX", {Int(1)}, R("\xEF\xBB\xBF", kEncodingUTF8)},
        // FF FE read as one UTF-16 unit is U+FEFF, which comes back as UTF-8.
        {"GetUnicodeMarkersZPX", {Int(4)}, R("\xEF\xBB\xBF", kEncodingUTF8)},
        {"GetUnicodeMarkersZPX", {Int(2)}, R("\xEF\xBB\xBF", kEncodingUTF8)},
        {"GetUnicodeMarkersZPX", {Int(6)}, R("\x00\x00\xFE\xFF"sv, kEncodingUTF32)},
        {"GetUnicodeMarkersZPX", {Int(7)}, R("\xFF\xFE\x00\x00"sv, kEncodingUTF32)},
        {"GetUnicodeMarkersZPX", {Int(5)}, R("\xFF\xFE\x00\x00"sv, kEncodingUTF32)},
        {"GetUnicodeMarkersZPX", {Int(0)}, kNil},
        {"GetUnicodeMarkersZPX", {Int(8)}, kNil},
    });
    const Result be = StringResult("GetUnicodeMarkersZPX", {Int(3)});
    // FE FF as one unit is U+FFFE; the host's converter decides whether that
    // has a UTF-8 form.
    EXPECT_TRUE(be == kNil || be == R("\xEF\xBF\xBE", kEncodingUTF8)) << be;
}

TEST(StringsHost, ClearStringContentZeroesInPlace) {
    Value s = Raw("secret");
    EXPECT_TRUE(Call("ClearStringContentZPX", {s}).isNil());
    EXPECT_EQ(s.bytes(), "\0\0\0\0\0\0"sv);
    EXPECT_NO_THROW(Call("ClearStringContentZPX", {Nil()}));
}

TEST(StringsHost, HtmlUnescapeReadsBackTheHostsResult) {
    // The whole road: UTF-8 in, the host's UTF-16 conversion, the entity
    // coding, and the host's conversion of the result back to UTF-8.
    std::string text;
    // (No names longer than six letters, which decoding leaves as text.)
    for (int i = 0; i < 300; ++i) text += "x<y & 'z' \"\u00e9\u20ac\u03b1\u4e2d\U0001F600 ";
    const Result encoded = StringResult("EncodingToHTMLZPX", {Text(text)});
    ASSERT_TRUE(encoded.bytes);
    strtest::TempDir dir;
    dir.write("text", text);
    dir.write("encoded", *encoded.bytes);
    EXPECT_EQ(strtest::RunPython(dir, R"(
import html, re, sys
text = open("text", "rb").read().decode("utf-8")
encoded = open("encoded", "rb").read().decode("ascii")
# each half of a pair is its own reference; join them before unescaping
joined = re.sub(r"&#(5[5-6]\d{3});&#(5[6-7]\d{3});",
                lambda m: chr(0x10000 + ((int(m[1]) - 0xD800) << 10) + int(m[2]) - 0xDC00), encoded)
sys.exit(0 if html.unescape(joined) == text else 1)
)"), 0);
    const Result decoded = StringResult("DecodingFromHTMLZPX", {Text(*encoded.bytes)});
    EXPECT_EQ(decoded, R(text, kEncodingUTF8));
}
