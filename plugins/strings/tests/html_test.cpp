#include <gtest/gtest.h>

#include "core/html_codec.h"
#include "core/html_entities.h"
#include "core/tag_removal.h"
#include "rbsdk/values.h"
#include "text_support.h"

using namespace strcore;
using strtest::Str;
using strtest::Utf16;

TEST(StringsEntities, TableIsTheHtml401SetPlusApos) {
    const auto table = EntityTable();
    ASSERT_EQ(table.size(), 253u);
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].unit, table[i].unit);
    EXPECT_EQ(table.front().unit, 34);
    EXPECT_STREQ(table.front().name, "quot");
    EXPECT_EQ(table[2].unit, 39);
    EXPECT_STREQ(table[2].name, "apos");
    EXPECT_EQ(table.back().unit, 9830);
    EXPECT_STREQ(table.back().name, "diams");
    for (const EntityRow& row : table) {
        EXPECT_STREQ(EntityNameFor(row.unit), row.name);
        const std::u16string name = Utf16(row.name);
        EXPECT_EQ(EntityUnitFor(name), row.unit) << row.name;
    }
    EXPECT_EQ(EntityUnitFor(u"AMP"), 0);  // names are case-sensitive
    EXPECT_EQ(EntityNameFor(u'a'), nullptr);
}

TEST(StringsHtml, Encodes) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"<a href='x'>", "&lt;a href=&#39;x&#39;&gt;"},
        {u"\u00e9", "&eacute;"},
        {u"\u0101", "&#257;"},
        {u"", ""},
        {u"\"&", "&quot;&amp;"},
        {u"\u0080\u009f\u00a0\u00ff\u00bd", "&#128;&#159;&nbsp;&yuml;&frac12;"},
        {u"\u20ac\u03b5\u2135\u03d1", "&euro;&epsilon;&alefsym;&thetasym;"},
        {u"\U0001F600", "&#55357;&#56832;"},  // each half of the pair
        {u"\uffff", "&#65535;"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {u"plain text, no refs", "plain text, no refs"},
        {u"0123456789abcdef<", "0123456789abcdef&lt;"},  // a reference after whole blocks
    };
    for (const Case& c : cases) EXPECT_EQ(Str(EncodeHtml(c.in)), c.out) << strtest::Utf8(c.in);
}

TEST(StringsHtml, EncodesLongTextAcrossBlocks) {
    std::u16string in;
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        in += u"x<\u00e9 plain words \u4e2d";
        expected += "x&lt;&eacute; plain words &#20013;";
    }
    EXPECT_EQ(Str(EncodeHtml(in)), expected);
}

TEST(StringsHtml, Decodes) {
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"&amp;lt;", u"&lt;"},
        {u"&#8364;", u"\u20ac"},
        {u"&#x20AC;", u"\u20ac"},
        {u"&#x20ac;", u"\u20ac"},
        {u"&#x1F600;", u"&#x1F600;"},   // seven units before ";"
        {u"&amp", u"&"},                // name runs to the end
        {u"x&lt", u"x<"},
        {u"&a;", u"&a;"},
        {u"&#0;", u"&#0;"},
        {u"&#-5;", u"&#-5;"},
        {u"&#x-1;", u"&#x-1;"},
        {u"&#70000;", std::u16string(1, char16_t(4464))},
        {u"&#65536;", std::u16string(1, char16_t(0))},
        {u"&#65;x", u"Ax"},
        {u"&#65x;", u"A"},              // digits stop at the first other unit
        {u"&#X41;", u"&#X41;"},         // only a small x starts hex
        {u"&#x;", u"&#x;"},
        {u"&;", u"&;"},
        {u"&", u"&"},
        {u"&&amp;", u"&&"},
        {u"&epsilon;", u"&epsilon;"},   // names longer than 6 are never read
        {u"&thetasym;", u"&thetasym;"},
        {u"x&epsilon", u"x&epsilon"},   // also where the text ends in the name
        {u"&#x1F600", u"&#x1F600"},
        {u"&#x1F60", u"\u1f60"},
        {u"&Omicron;", u"&Omicron;"},
        {u"&AMP;", u"&AMP;"},
        {u"&apos;&quot;&diams;", u"'\"\u2666"},
        {u"&abcdefgh", u"&abcdefgh"},
        {u"a&b c;d", u"a&b c;d"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(DecodeHtml(c.in)), c.out) << strtest::Utf8(c.in);
}

TEST(StringsHtml, EveryShortNameRoundTrips) {
    for (const EntityRow& row : EntityTable()) {
        const std::u16string unit(1, row.unit);
        const std::u16string encoded = Utf16(Str(EncodeHtml(unit)));
        const std::u16string decoded = Str(DecodeHtml(encoded));
        if (std::string_view(row.name).size() <= 6)
            EXPECT_EQ(decoded, unit) << row.name;
        else
            EXPECT_EQ(decoded, encoded) << row.name;
    }
}

TEST(StringsHtml, IsHtmlReady) {
    struct Case {
        std::string text;
        uint32_t encoding;
        bool ready;
    };
    const Case cases[] = {
        {"plain text 123", rbsdk::kEncodingUTF8, true},
        {"", rbsdk::kEncodingASCII, true},
        {"plain", rbsdk::kEncodingMacRoman, true},
        {"plain", rbsdk::kEncodingWindowsLatin1, true},
        {"plain", rbsdk::kEncodingUTF16, false},
        {"plain", rbsdk::kEncodingRawBytes, false},
        {"a<b", rbsdk::kEncodingUTF8, false},
        {"a>b", rbsdk::kEncodingUTF8, false},
        {"a&b", rbsdk::kEncodingUTF8, false},
        {"a'b", rbsdk::kEncodingUTF8, false},
        {"a\"b", rbsdk::kEncodingUTF8, false},
        {"caf\xC3\xA9", rbsdk::kEncodingUTF8, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsHtmlReady(c.text, c.encoding), c.ready) << c.text;
}

TEST(StringsTags, RemovesTags) {
    struct Case {
        std::string in;
        std::optional<std::string> with;
        std::string out;
    };
    const Case cases[] = {
        {"a<br>b", " ", "a  b"},
        {"x>y<z", std::nullopt, "xz"},
        {"<p>Hello</p> <b>world</b>", std::nullopt, "Hello world"},
        {"a<b>c", std::string("--\0ignored", 9), "a--c"},
        {"a<b>c", "", "ac"},
        {"<<a>>b", std::nullopt, "b"},
        {"<tag>", std::nullopt, ""},
        {"no tags", std::nullopt, "no tags"},
        {std::string("a\0<x>b", 6), "_", std::string("a\0_b", 4)},
    };
    for (const Case& c : cases) {
        std::optional<std::string_view> with;
        if (c.with) with = *c.with;
        EXPECT_EQ(Str(RemoveTags(c.in, with)), c.out) << c.in;
    }
}
