// The core without a host: the hash, the XOR, both style readers over
// generated blobs (whole, cut and inconsistent) and the low routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bytes_ops.h"
#include "core/routines.h"
#include "core/style_formats.h"
#include "rbtest/style_blobs.h"

namespace {

using namespace std::literals;
using mainblobs::CharacterRecord;
using mainblobs::RunSpec;
using mainblobs::RunTableBlob;

TEST(Hash32, KnownValues) {
    const struct {
        std::string_view in;
        int32_t hash;
    } cases[] = {
        {"", 1}, {"a", 113}, {"A", 113}, {"ab", 938}, {"Hello", 348687}, {"hello world", 1210823045},
        {"HELLO", 348687}, {"[@`{", static_cast<int32_t>(maincore::Hash32("[@`{"))},
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<int32_t>(maincore::Hash32(c.in)), c.hash) << c.in;
    // Only A to Z are lowered: the neighbours of the letters stay apart.
    EXPECT_NE(maincore::Hash32("@"), maincore::Hash32("`"));
    EXPECT_NE(maincore::Hash32("["), maincore::Hash32("{"));
    EXPECT_NE(maincore::Hash32("\xC4"), maincore::Hash32("\xE4"));
}

TEST(XorWholeGroups, OnlyCompleteGroupsChange) {
    const struct {
        std::string in;
        uint8_t key;
        std::string out;
    } cases[] = {
        {"abcdef", 32, "ABCDef"},
        {"abc", 32, "abc"},
        {"", 7, ""},
        {"abcdefgh", 0, "abcdefgh"},
        {std::string(13, '\x0F'), 0xFF, std::string(12, '\xF0') + "\x0F"},
        {"\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A"s, 1, "\x01\x00\x03\x02\x05\x04\x07\x06\x08\x09\x0A"s},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        maincore::XorWholeGroups({reinterpret_cast<uint8_t*>(s.data()), s.size()}, c.key);
        EXPECT_EQ(s, c.out);
    }
}

TEST(RunTable, ReadsEveryField) {
    const std::string blob = RunTableBlob()
                                 .run({.start = 0, .lineHeight = 16, .fontNumber = 3, .face = 3, .textSize = 12,
                                       .red = 65535, .green = 0x1234, .blue = 1})
                                 .run({.start = 0x01020304, .lineHeight = 0xFFFF, .fontNumber = 0x8001,
                                       .face = 0x7F, .textSize = 0xFFFF})
                                 .bytes();
    const auto runs = maincore::ReadRunTable(blob);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 0u);
    EXPECT_EQ(runs[0].lineHeight, 16);
    EXPECT_EQ(runs[0].fontNumber, 3);
    EXPECT_EQ(runs[0].face, 3);
    EXPECT_EQ(runs[0].textSize, 12);
    EXPECT_EQ(runs[0].red, 65535);
    EXPECT_EQ(runs[0].green, 0x1234);
    EXPECT_EQ(runs[0].blue, 1);
    EXPECT_EQ(runs[1].start, 0x01020304u);
    EXPECT_EQ(runs[1].lineHeight, 0xFFFF);
    EXPECT_EQ(runs[1].fontNumber, 0x8001);
    EXPECT_EQ(runs[1].face, 0x7F);
    EXPECT_EQ(runs[1].textSize, 0xFFFF);
}

TEST(RunTable, CountsAndCuts) {
    const RunTableBlob two = RunTableBlob().run({.start = 0}).run({.start = 3});
    const std::string whole = two.bytes();
    const struct {
        const char* what;
        std::string blob;
        size_t runs;
    } cases[] = {
        {"whole", whole, 2},
        {"one byte short of the second run", whole.substr(0, whole.size() - 1), 1},
        {"one whole run", whole.substr(0, 22), 1},
        {"shorter than one run", whole.substr(0, 21), 0},
        {"empty", "", 0},
        {"count beyond the records", RunTableBlob(two).count(500).bytes(), 2},
        {"count below the records", RunTableBlob(two).count(1).bytes(), 1},
        {"count 0", RunTableBlob(two).count(0).bytes(), 0},
        {"negative count", RunTableBlob(two).count(-1).bytes(), 0},
        {"count 0x7FFF over two records", RunTableBlob(two).count(0x7FFF).bytes() + "tail", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(maincore::ReadRunTable(c.blob).size(), c.runs) << c.what;
}

TEST(RunTable, TextRanges) {
    using Range = std::optional<std::pair<size_t, size_t>>;
    const auto runs = maincore::ReadRunTable(RunTableBlob().run({.start = 0}).run({.start = 3}).bytes());
    EXPECT_EQ(maincore::RunTextRange(runs, 0, 6), (Range{{0, 3}}));
    EXPECT_EQ(maincore::RunTextRange(runs, 1, 6), (Range{{3, 6}}));
    EXPECT_EQ(maincore::RunTextRange(runs, 1, 2), Range{}) << "start beyond the text";
    EXPECT_EQ(maincore::RunTextRange(runs, 0, 2), Range{}) << "end beyond the text";
    EXPECT_EQ(maincore::RunTextRange(runs, 2, 6), Range{});
    const auto backwards = maincore::ReadRunTable(RunTableBlob().run({.start = 4}).run({.start = 2}).bytes());
    EXPECT_EQ(maincore::RunTextRange(backwards, 0, 6), Range{}) << "next start before own start";
    EXPECT_EQ(maincore::RunTextRange(backwards, 1, 6), (Range{{2, 6}}));
    const auto huge = maincore::ReadRunTable(RunTableBlob().run({.start = 0xFFFFFFFF}).bytes());
    EXPECT_EQ(maincore::RunTextRange(huge, 0, 6), Range{});
}

TEST(CharacterStyles, WorkedExample) {
    const auto recs = maincore::ReadCharacterStyles("\x11\xFF\x00\x80\x0C\x00\x0A"sv);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].flags, 0x11);
    EXPECT_TRUE(recs[0].hasColor);
    EXPECT_EQ(recs[0].red, 0xFF);
    EXPECT_EQ(recs[0].blue, 0x00);
    EXPECT_EQ(recs[0].green, 0x80);
    EXPECT_EQ(recs[0].textSize, 12);
    EXPECT_FALSE(recs[1].hasColor);
    EXPECT_EQ(recs[1].red, 0xFF) << "colour carries over";
    EXPECT_EQ(recs[1].green, 0x80);
    EXPECT_EQ(recs[1].textSize, 10);
}

TEST(CharacterStyles, NamesColoursAndCuts) {
    const std::string named = CharacterRecord({.flags = 2, .name = "Geneva", .size = 9});
    const std::string coloured = CharacterRecord({.red = 1, .blue = 2, .green = 3, .size = 14});
    const std::string emptyName = CharacterRecord({.name = "", .size = 8});
    const std::string all = named + coloured + emptyName;
    const auto recs = maincore::ReadCharacterStyles(all);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].fontName, "Geneva");
    EXPECT_EQ(recs[0].flags, 0x0A);
    EXPECT_EQ(recs[1].fontName, "");
    EXPECT_EQ(recs[1].red, 1);
    EXPECT_EQ(recs[1].blue, 2);
    EXPECT_EQ(recs[1].green, 3);
    EXPECT_EQ(recs[2].fontName, "");
    EXPECT_EQ(recs[2].textSize, 8);
    EXPECT_EQ(recs[2].green, 3);
    // Every cut ends the walk at the last whole record.
    for (size_t cut = 0; cut <= all.size(); ++cut) {
        const size_t whole = cut >= all.size() ? 3 : cut >= named.size() + coloured.size() ? 2 : cut >= named.size() ? 1 : 0;
        EXPECT_EQ(maincore::ReadCharacterStyles(std::string_view(all).substr(0, cut)).size(), whole) << cut;
    }
    // A name length that runs past the end.
    EXPECT_EQ(maincore::ReadCharacterStyles("\x00\x01\x08\xFF" "abc"sv).size(), 1u);
    EXPECT_EQ(maincore::ReadCharacterStyles("\x08"sv).size(), 0u);
}

TEST(Colors, FromComponents) {
    EXPECT_EQ(maincore::ColorFromComponents(65535, 32896, 0), 0xFF8000u);
    EXPECT_EQ(maincore::ColorFromComponents(0x1234, 0x5678, 0x9ABC), 0x12569Au);
    EXPECT_EQ(maincore::ColorFromComponents(0, 0, 0), 0u);
}

TEST(Routines, ReturnTheirThirdArgumentOrZero) {
    const maincore::LowRoutines& r = maincore::RoutinesInLowMemory();
    EXPECT_EQ(maincore::ReturnThird(1, 2, 3), 3);
    EXPECT_EQ(maincore::ReturnZero(1, 2, 3), 0);
#if defined(__x86_64__)
    ASSERT_NE(r.returnThird, nullptr);
    ASSERT_NE(r.returnZero, nullptr);
    EXPECT_LE(reinterpret_cast<uintptr_t>(r.returnThird), 0x7FFFFFFFu);
    for (int32_t third : {0, 7, -1, INT32_MIN}) {
        EXPECT_EQ(r.returnThird(11, 22, third), third);
        EXPECT_EQ(r.returnZero(11, 22, third), 0);
    }
#endif
}

}  // namespace
