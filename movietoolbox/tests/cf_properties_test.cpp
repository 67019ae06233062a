// CoreFoundation strings from each encoding and back, their reference
// counts, and movies from properties: the path, active, audio properties
// set on the new movie, statuses of what is not known.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "movietoolbox/cf_strings.h"
#include "movietoolbox/importers.h"
#include "movietoolbox/movie_properties.h"

namespace {

TEST(CFStrings, FromEachEncodingAndBack) {
    struct Case {
        const char* bytes;
        CFStringEncoding encoding;
        CFIndex units;
        const char* utf8;  // nullptr: not text in that encoding
    } cases[] = {
        {"plain", kCFStringEncodingASCII, 5, "plain"},
        {"caf\xC3\xA9", kCFStringEncodingUTF8, 4, "caf\xC3\xA9"},
        {"caf\xE9", kCFStringEncodingWindowsLatin1, 4, "caf\xC3\xA9"},
        {"caf\xE9", kCFStringEncodingISOLatin1, 4, "caf\xC3\xA9"},
        {"caf\x8E", kCFStringEncodingMacRoman, 4, "caf\xC3\xA9"},
        {"\x80", kCFStringEncodingWindowsLatin1, 1, "\xE2\x82\xAC"},
        {"caf\xC3", kCFStringEncodingUTF8, 0, nullptr},
        {"\xE9", kCFStringEncodingASCII, 0, nullptr},
        {"x", 0x12345, 0, nullptr},
    };
    for (const Case& c : cases) {
        CFStringRef s = CFStringCreateWithCString(nullptr, c.bytes, c.encoding);
        EXPECT_EQ(s != nullptr, c.utf8 != nullptr) << c.bytes;
        if (!s) continue;
        EXPECT_EQ(CFStringGetLength(s), c.units) << c.bytes;
        char buf[64];
        ASSERT_TRUE(CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8));
        EXPECT_STREQ(buf, c.utf8);
        EXPECT_FALSE(CFStringGetCString(s, buf, 2, kCFStringEncodingUTF8));  // does not fit
        CFRelease(s);
    }
    const UniChar units[] = {'a', 0xE9, 0x20AC};
    CFStringRef u = CFStringCreateWithCharacters(nullptr, units, 3);
    char buf[16];
    ASSERT_TRUE(CFStringGetCString(u, buf, sizeof buf, kCFStringEncodingUTF8));
    EXPECT_STREQ(buf, "a\xC3\xA9\xE2\x82\xAC");
    EXPECT_FALSE(CFStringGetCString(u, buf, sizeof buf, kCFStringEncodingASCII));
    CFRelease(u);
    EXPECT_EQ(CFStringCreateWithCharacters(nullptr, nullptr, 2), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

TEST(CFStrings, ReferencesAndForeignPointers) {
    const long live = MtbCFLiveStringCount();
    CFStringRef s = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingUTF8);
    EXPECT_EQ(CFRetain(s), s);
    CFRelease(s);
    EXPECT_EQ(CFStringGetLength(s), 1);  // one reference left
    CFRelease(s);
    EXPECT_EQ(MtbCFLiveStringCount(), live);
    CFRelease(s);  // released twice, or never ours: nothing happens
    int other = 0;
    CFRelease(&other);
    CFRelease(nullptr);
    EXPECT_EQ(CFStringGetLength(s), 0);
}

class MovieFromProperties : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = ::testing::TempDir() + "/mtb_properties.mov";
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mjpeg '" +
                               path_ + "'").c_str()),
                  0);
    }
    static std::string path_;
};
std::string MovieFromProperties::path_;

TEST_F(MovieFromProperties, PathActiveAndAudioProperties) {
    CFStringRef path = CFStringCreateWithCString(nullptr, path_.c_str(), kCFStringEncodingUTF8);
    Boolean pitch = true, active = true, async = true;
    uint32_t bogus = 1;
    QTNewMoviePropertyElement props[] = {
        {kQTPropertyClass_DataLocation, kQTDataLocationPropertyID_CFStringWindowsPath, sizeof path, &path, 99},
        {kQTPropertyClass_Audio, kQTAudioPropertyID_RateChangesPreservePitch, 1, &pitch, 99},
        {kQTPropertyClass_NewMovieProperty, kQTNewMoviePropertyID_Active, 1, &active, 99},
        {kQTPropertyClass_MovieInstantiation, kQTMovieInstantiationPropertyID_AsyncOK, 1, &async, 99},
        {0x7A7A7A7A, 0x7A7A7A7A, 4, &bogus, 99},
    };
    Movie m = 0;
    ASSERT_EQ(NewMovieFromProperties(5, props, 0, nullptr, &m), 0);
    ASSERT_NE(m, 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(props[i].propStatus, 0) << i;
    EXPECT_EQ(props[4].propStatus, kQTPropertyNotSupportedErr);
    EXPECT_TRUE(GetMovieActive(m));
    Boolean kept = false;
    EXPECT_EQ(QTGetMovieProperty(m, kQTPropertyClass_Audio, kQTAudioPropertyID_RateChangesPreservePitch, 1, &kept, nullptr), 0);
    EXPECT_TRUE(kept);
    DisposeMovie(m);

    active = false;
    ASSERT_EQ(NewMovieFromProperties(3, props, 0, nullptr, &m), 0);
    EXPECT_FALSE(GetMovieActive(m));
    DisposeMovie(m);
    CFRelease(path);
}

TEST_F(MovieFromProperties, Failures) {
    Movie m = 77;
    EXPECT_EQ(NewMovieFromProperties(0, nullptr, 0, nullptr, &m), -50);  // no location
    EXPECT_EQ(m, 0u);
    CFStringRef missing = CFStringCreateWithCString(nullptr, "/no/such/movie.mov", kCFStringEncodingUTF8);
    QTNewMoviePropertyElement where = {kQTPropertyClass_DataLocation, kQTDataLocationPropertyID_CFStringNativePath,
                                       sizeof missing, &missing, 0};
    EXPECT_EQ(NewMovieFromProperties(1, &where, 0, nullptr, &m), -43);
    where.propValueSize = 4;  // not the size of a string reference
    EXPECT_EQ(NewMovieFromProperties(1, &where, 0, nullptr, &m), -50);
    EXPECT_EQ(where.propStatus, kQTPropertyBadValueSizeErr);
    CFRelease(missing);
    CFStringRef released = missing;  // a string no longer alive reads as nothing
    where = {kQTPropertyClass_DataLocation, kQTDataLocationPropertyID_CFStringPosixPath, sizeof released, &released, 0};
    EXPECT_EQ(NewMovieFromProperties(1, &where, 0, nullptr, &m), -50);
    EXPECT_EQ(m, 0u);
}

}  // namespace
