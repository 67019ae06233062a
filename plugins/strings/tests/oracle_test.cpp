// Python's standard library as the reference for the codecs.
#include <gtest/gtest.h>

#include <random>

#include "core/charsets.h"
#include "core/html_codec.h"
#include "core/html_entities.h"
#include "core/quoted_printable.h"
#include "core/url_codec.h"
#include "text_support.h"

using namespace strcore;
using strtest::Str;

namespace {

// Text that html.unescape reads back as written: it leaves out the units
// whose numeric references HTML5 remaps (0x80-0x9F, surrogates,
// non-characters) and the two whose names HTML5 gave other characters
// (lang and rang are U+2329 and U+232A in HTML 4.01).
std::u16string HtmlSafeText(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::u16string s;
    const auto table = EntityTable();
    while (s.size() < n) {
        char16_t u;
        switch (rng() % 4) {
            case 0: u = static_cast<char16_t>(rng() % 128); break;
            case 1: u = table[rng() % table.size()].unit; break;
            case 2: u = static_cast<char16_t>(0xA0 + rng() % (0xD800 - 0xA0)); break;
            default: u = static_cast<char16_t>(0xE000 + rng() % (0xFDD0 - 0xE000)); break;
        }
        if (u != 0x2329 && u != 0x232A) s.push_back(u);
    }
    return s;
}

std::string WithoutLineBreaks(std::string s) {
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
}

}  // namespace

TEST(StringsOracle, HtmlUnescapeReadsBackTheEncoding) {
    strtest::TempDir dir;
    const std::u16string text = HtmlSafeText(200000, 5);
    dir.write("text", strtest::Utf8(text));
    dir.write("encoded", Str(EncodeHtml(text)));
    EXPECT_EQ(strtest::RunPython(dir, R"(
import html, sys
text = open("text", "rb").read().decode("utf-8")
encoded = open("encoded", "rb").read().decode("ascii")
u = html.unescape(encoded)
if u != text:
    i = next((i for i in range(min(len(u), len(text))) if u[i] != text[i]), 0)
    print("first difference:", repr(text[i:i + 5]), repr(u[i:i + 5]))
sys.exit(0 if u == text else 1)
)"), 0);
}

TEST(StringsOracle, HtmlDecodingReadsPythonsEscapes) {
    // html.escape writes &#x27; for the apostrophe, which we read too.
    strtest::TempDir dir;
    dir.write("text", strtest::Utf8(HtmlSafeText(100000, 6)));
    ASSERT_EQ(strtest::RunPython(dir, R"(
import html
t = open("text", "rb").read().decode("utf-8")
open("escaped", "wb").write(html.escape(t).encode("utf-8"))
)"), 0);
    const std::u16string escaped = strtest::Utf16(dir.read("escaped"));
    EXPECT_EQ(strtest::Utf8(Str(DecodeHtml(escaped))), dir.read("text"));
}

TEST(StringsOracle, UrlAgreesWithUrllib) {
    strtest::TempDir dir;
    const std::string data = strtest::RandomBytes(100000, 8) + " + ";
    dir.write("data", data);
    dir.write("plain", Str(EncodeUrl(data, 0)));
    dir.write("form", Str(EncodeUrl(data, kUrlFormEncoding)));
    ASSERT_EQ(strtest::RunPython(dir, R"(
import sys, urllib.parse as p
data = open("data", "rb").read()
plain = open("plain", "rb").read().decode("ascii")
form = open("form", "rb").read().decode("ascii")
ok = p.unquote_to_bytes(plain) == data
ok = ok and p.unquote_to_bytes(form.replace("+", " ")) == data
ok = ok and p.quote(data, safe="!$'()*,:@+") == plain
ok = ok and p.quote_plus(data, safe="!$'()*,:@") == form
open("quoted", "wb").write(p.quote(data).encode("ascii"))
sys.exit(0 if ok else 1)
)"), 0);
    EXPECT_EQ(Str(DecodeUrl(dir.read("quoted"), 0)), data);
}

TEST(StringsOracle, QuopriReadsBackTheEncoding) {
    strtest::TempDir dir;
    const std::string data = WithoutLineBreaks(strtest::RandomBytes(100000, 9)) + "  end \t";
    dir.write("data", data);
    for (int32_t length : {4, 20, 72, 76, 200}) {
        dir.write("qp" + std::to_string(length), Str(EncodeQuotedPrintable(data, length)));
    }
    ASSERT_EQ(strtest::RunPython(dir, R"(
import quopri, sys
data = open("data", "rb").read()
for n in (4, 20, 72, 76, 200):
    if quopri.decodestring(open("qp%d" % n, "rb").read()) != data:
        sys.exit("line length %d" % n)
open("python_qp", "wb").write(quopri.encodestring(data))
)"), 0);
    EXPECT_EQ(Str(DecodeQuotedPrintable(dir.read("python_qp"))), data);
}

TEST(StringsOracle, CharsetsAgreeWithPythonsCodecs) {
    strtest::TempDir dir;
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    dir.write("bytes", bytes);
    dir.write("latin1", strtest::Utf8(Str(DecodeCharset(Charset::Latin1, bytes))));
    dir.write("cp1252", strtest::Utf8(Str(DecodeCharset(Charset::Windows1252, bytes))));
    // Every unit up to U+2200 (past the last Windows-1252 character) and
    // some beyond, without surrogates.
    std::u16string text;
    for (char16_t u = 0; u < 0x2200; ++u) text.push_back(u);
    text += u"\u20ac\u2122\uffff\ue000";
    dir.write("text", strtest::Utf8(text));
    dir.write("text_latin1", Str(EncodeCharset(Charset::Latin1, text)));
    dir.write("text_cp1252", Str(EncodeCharset(Charset::Windows1252, text)));
    EXPECT_EQ(strtest::RunPython(dir, R"(
import sys
b = open("bytes", "rb").read()
text = open("text", "rb").read().decode("utf-8")
def rd(n): return open(n, "rb").read()
ok = rd("latin1").decode("utf-8") == b.decode("latin-1")
cp = "".join(bytes([x]).decode("cp1252", errors="replace").replace("\ufffd", "\0") for x in b)
ok = ok and rd("cp1252").decode("utf-8") == cp
ok = ok and rd("text_latin1") == text.encode("latin-1", errors="ignore")
ok = ok and rd("text_cp1252") == text.encode("cp1252", errors="ignore")
sys.exit(0 if ok else 1)
)"), 0);
}
