// International text in user data: texts by language in one item, items by
// index, removal, and the bytes the items hold.
#include <gtest/gtest.h>

#include <string>

#include "metadata/international_text.h"
#include "movietoolbox/user_data_text.h"

using namespace mtb;

namespace {

constexpr OSType kName = 0xA96E616D;  // '©nam'
constexpr int16_t kEnglish = 0, kGerman = 2;

struct HandleText {
    Handle h = NewHandle(0);
    ~HandleText() { DisposeHandle(h); }
    void Set(const std::string& s) {
        SetHandleSize(h, Size(s.size()));
        if (!s.empty()) std::copy(s.begin(), s.end(), *h);
    }
    std::string Get() const { return std::string(*h, size_t(GetHandleSize(h))); }
};

class UserDataText : public testing::Test {
protected:
    void SetUp() override {
        movie_ = NewMovie(0);
        ud_ = GetMovieUserData(movie_);
    }
    void TearDown() override { DisposeMovie(movie_); }
    OSErr Add(const std::string& text, int32_t index, int16_t language) {
        in_.Set(text);
        return AddUserDataText(ud_, in_.h, kName, index, language);
    }
    std::string Get(int32_t index, int16_t language, OSErr expect = noErr) {
        EXPECT_EQ(GetUserDataText(ud_, out_.h, kName, index, language), expect);
        return out_.Get();
    }
    ::Movie movie_ = 0;
    ::UserData ud_ = 0;
    HandleText in_, out_;
};

TEST_F(UserDataText, LanguagesShareAnItem) {
    ASSERT_EQ(Add("A title", 1, kEnglish), noErr);
    ASSERT_EQ(Add("Ein Titel", 1, kGerman), noErr);
    EXPECT_EQ(CountUserDataType(ud_, kName), 1);
    EXPECT_EQ(Get(1, kEnglish), "A title");
    EXPECT_EQ(Get(1, kGerman), "Ein Titel");
    ASSERT_EQ(Add("The title", 1, kEnglish), noErr);  // replaces that language only
    EXPECT_EQ(Get(1, kEnglish), "The title");
    EXPECT_EQ(GetHandleSize(out_.h), 9);
    EXPECT_EQ(Get(1, kGerman), "Ein Titel");
    EXPECT_TRUE(HasMovieChanged(movie_));

    std::vector<uint8_t> bytes(64);
    const std::vector<TextEntry> expect{{kEnglish, "The title"}, {uint16_t(kGerman), "Ein Titel"}};
    const std::vector<uint8_t> built = BuildTextEntries(expect);
    bytes.resize(built.size());
    ASSERT_EQ(GetUserDataItem(ud_, bytes.data(), int32_t(bytes.size()), kName, 1), noErr);
    EXPECT_EQ(bytes, built);
    EXPECT_EQ(ParseTextEntries(bytes), expect);
}

TEST_F(UserDataText, IndexesAndRemoval) {
    ASSERT_EQ(Add("first", 1, kEnglish), noErr);
    ASSERT_EQ(Add("second", 2, kEnglish), noErr);
    ASSERT_EQ(Add("", 2, kGerman), noErr);
    EXPECT_EQ(CountUserDataType(ud_, kName), 2);
    EXPECT_EQ(Get(2, kEnglish), "second");
    EXPECT_EQ(Get(2, kGerman), "");
    EXPECT_EQ(GetHandleSize(out_.h), 0);

    const struct {
        int32_t index;
        OSErr add;
    } kIndexes[] = {{0, paramErr}, {4, paramErr}, {-1, paramErr}};
    for (const auto& c : kIndexes) EXPECT_EQ(Add("x", c.index, kEnglish), c.add) << c.index;
    Get(3, kEnglish, userDataItemNotFound);
    Get(1, kGerman, userDataItemNotFound);

    EXPECT_EQ(RemoveUserDataText(ud_, kName, 2, kEnglish), noErr);
    EXPECT_EQ(CountUserDataType(ud_, kName), 2);  // the German text stays
    EXPECT_EQ(RemoveUserDataText(ud_, kName, 2, kEnglish), userDataItemNotFound);
    EXPECT_EQ(RemoveUserDataText(ud_, kName, 2, kGerman), noErr);
    EXPECT_EQ(CountUserDataType(ud_, kName), 1);  // an item without text goes
    EXPECT_EQ(RemoveUserDataText(ud_, kName, 5, kEnglish), userDataItemNotFound);
    EXPECT_EQ(GetUserDataText(0, out_.h, kName, 1, 0), paramErr);
    EXPECT_EQ(AddUserDataText(ud_, nullptr, kName, 1, 0), paramErr);
}

TEST(TextEntries, CutEntriesAreDropped) {
    const std::vector<uint8_t> bytes{0, 2, 0, 0, 'h', 'i', 0, 9, 0, 1, 'x'};
    const auto entries = ParseTextEntries(bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "hi");
    EXPECT_EQ(TextOf(entries, 1), std::nullopt);
}

}  // namespace
