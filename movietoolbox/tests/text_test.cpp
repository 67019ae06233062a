// Text samples and descriptions in both formats, appending text samples to
// text media, and chapter tracks in the model.
#include <gtest/gtest.h>

#include "fonts/font_table.h"
#include "movietoolbox/fonts.h"
#include "model/movie.h"
#include "movietoolbox/text_media.h"
#include "text/media_handler_lookup.h"
#include "text/chapters.h"
#include "text/text_sample.h"
#include "text/text_track.h"

using namespace mtb;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

TEST(TextSample, ClassicRoundTripKeepsEveryAtom) {
    TextSample s;
    s.text = "Chapter one";
    s.styles.push_back(TextStyle{0, 0, 17, 13, 21, 0x03, 14, Color16{0x1234, 0x5678, 0x9abc}});
    s.fonts.push_back({21, "Helvetica"});
    s.highlight = std::pair{2u, 5u};
    s.highlightColor = Color16{0xffff, 0, 0};
    s.scrollDelay = 30;
    const std::vector<uint8_t> bytes = BuildTextSample(s);
    EXPECT_EQ(bytes[0] << 8 | bytes[1], 11);
    TextSample back;
    ASSERT_TRUE(ParseTextSample(kTextType, bytes.data(), bytes.size(), &back));
    EXPECT_EQ(back, s);
}

TEST(TextSample, TimedTextFromBytes) {
    // "Hi" in bold red 18 point, with a highlight and an unknown atom.
    const auto bytes = Bytes({0, 2, 'H', 'i',
                              0, 0, 0, 22, 's', 't', 'y', 'l', 0, 1, 0, 0, 0, 2, 0, 1, 1, 18, 0xff, 0, 0, 0xff,
                              0, 0, 0, 9, 'x', 'x', 'x', 'x', 7,
                              0, 0, 0, 12, 'h', 'l', 'i', 't', 0, 0, 0, 1});
    TextSample s;
    ASSERT_TRUE(ParseTextSample(kTimedTextType, bytes.data(), bytes.size(), &s));
    EXPECT_EQ(s.text, "Hi");
    ASSERT_EQ(s.styles.size(), 1u);
    EXPECT_EQ(s.styles[0].endChar, 2u);
    EXPECT_EQ(s.styles[0].face, 1);
    EXPECT_EQ(s.styles[0].size, 18);
    EXPECT_EQ(s.styles[0].color, (Color16{0xffff, 0, 0}));
    ASSERT_TRUE(s.highlight);
    EXPECT_EQ(s.highlight->second, 1u);
}

TEST(TextSample, DamageIsBounded) {
    const struct {
        std::vector<uint8_t> bytes;
        bool ok;
        const char* text;
    } kCases[] = {
        {{}, false, ""},
        {Bytes({0}), false, ""},
        {Bytes({0, 0}), true, ""},
        {Bytes({0, 5, 'a', 'b'}), false, "ab"},  // length past the sample: cut
        {Bytes({0, 1, 'a', 0, 0, 0, 200, 's', 't', 'y', 'l', 0, 9}), true, "a"},  // atom past the end: ignored
        {Bytes({0, 1, 'a', 0, 0, 0, 10, 's', 't', 'y', 'l', 0xff, 0xff}), true, "a"},  // count beyond records
    };
    for (const auto& c : kCases) {
        TextSample s;
        EXPECT_EQ(ParseTextSample(kTextType, c.bytes.data(), c.bytes.size(), &s), c.ok);
        EXPECT_EQ(s.text, c.text);
        EXPECT_TRUE(s.styles.empty());
    }
}

TEST(TextDescription, ClassicRoundTripAndTimedText) {
    TextDescription d;
    d.displayFlags = 4;
    d.justification = -2;
    d.background = {1, 2, 3};
    d.box = {0, 0, 20, 320};
    d.defaultStyle = TextStyle{0, 0, 17, 12, 3, 0x02, 12, Color16{4, 5, 6}};
    d.fontName = "Geneva";
    TextDescription back;
    ASSERT_TRUE(ParseTextDescription(kTextType, BuildTextDescription(d), &back));
    EXPECT_EQ(back, d);

    const auto timed = Bytes({0, 0, 0, 0, 1, 0xff, 0, 0, 0, 0xff, 0, 0, 0, 0, 0, 60, 1, 64,
                              0, 0, 0, 0, 0, 1, 0, 18, 0xff, 0xff, 0xff, 0xff,
                              0, 0, 0, 18, 'f', 't', 'a', 'b', 0, 1, 0, 1, 5, 'S', 'e', 'r', 'i', 'f'});
    ASSERT_TRUE(ParseTextDescription(kTimedTextType, timed, &back));
    EXPECT_EQ(back.horizontalJustification, 1);
    EXPECT_EQ(back.verticalJustification, -1);
    EXPECT_EQ(back.box.right, 320);
    EXPECT_EQ(back.defaultStyle.size, 18);
    ASSERT_EQ(back.fonts.size(), 1u);
    EXPECT_EQ(back.fonts[0].name, "Serif");
    EXPECT_FALSE(ParseTextDescription(kTextType, Bytes({0, 0, 0, 1}), &back));
}

// The file format's 'text' entry: 43 fixed bytes (a 16-bit face, a reserved
// byte, then the size and colour) and the font name; entries of our earlier
// 42-byte layout (an 8-bit face and a pad byte) still read.
TEST(TextDescription, TheDefaultStyleHasTheFormatsLayoutAndTheOldOneReads) {
    TextDescription d;
    d.defaultStyle = TextStyle{0, 0, 0, 0, 3, 0x05, 12, Color16{0x1111, 0x2222, 0x3333}};
    d.fontName = "System";
    const std::vector<uint8_t> bytes = BuildTextDescription(d);
    ASSERT_EQ(bytes.size(), 43u + 1 + 6);
    EXPECT_EQ(bytes[30] << 8 | bytes[31], 3);     // font number
    EXPECT_EQ(bytes[32] << 8 | bytes[33], 0x05);  // face
    EXPECT_EQ(bytes[35] << 8 | bytes[36], 12);    // size, after the reserved byte
    EXPECT_EQ(bytes[37] << 8 | bytes[38], 0x1111);
    EXPECT_EQ(bytes[43], 6);
    EXPECT_FALSE(IsLegacyTextDescription(bytes));
    TextDescription back;
    ASSERT_TRUE(ParseTextDescription(kTextType, bytes, &back));
    EXPECT_EQ(back, d);

    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + 32);
    for (uint8_t b : {0x05, 0x00, 0x00, 12, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 6}) old.push_back(b);
    old.insert(old.end(), d.fontName.begin(), d.fontName.end());
    EXPECT_TRUE(IsLegacyTextDescription(old));
    ASSERT_TRUE(ParseTextDescription(kTextType, old, &back));
    EXPECT_EQ(back, d);
}

TEST(TextMedia, SamplesFollowOneAnotherAndShareDescriptions) {
    auto media = NewTextMedia(2997);
    TextSampleRequest q;
    q.font = 3;
    q.size = 12;
    q.box = {0, 0, 20, 320};
    q.text = "one";
    q.duration = 2997;
    TimeValue64 at = -1;
    ASSERT_EQ(AddTextSample(*media, q, &at), noErr);
    EXPECT_EQ(at, 0);
    q.text = "two";
    q.duration = 5994;
    q.highlightStart = 0;
    q.highlightEnd = 2;
    ASSERT_EQ(AddTextSample(*media, q, &at), noErr);
    EXPECT_EQ(at, 2997);
    q.justification = 1;  // a new description
    q.text = "";
    q.duration = 2997;
    ASSERT_EQ(AddTextSample(*media, q, &at), noErr);
    EXPECT_EQ(at, 8991);
    EXPECT_EQ(media->duration, 11988);
    EXPECT_EQ(media->samples.sampleCount(), 3u);
    EXPECT_EQ(media->samples.descriptions.size(), 2u);

    std::vector<uint8_t> bytes;
    ASSERT_EQ(media->ReadSample(2, &bytes), noErr);
    TextSample s;
    ASSERT_TRUE(ParseTextSample(kTextType, bytes.data(), bytes.size(), &s));
    EXPECT_EQ(s.text, "two");
    ASSERT_EQ(s.styles.size(), 1u);
    const FontMetrics m = *MetricsOf(3, 0, 12);
    EXPECT_EQ(s.styles[0].ascent, m.ascent);
    EXPECT_EQ(s.styles[0].height, m.ascent + m.descent + m.leading);
    ASSERT_TRUE(s.highlight);
    EXPECT_EQ(s.highlight->second, 2u);
    ASSERT_EQ(s.fonts.size(), 1u);
    EXPECT_EQ(s.fonts[0].name, "Geneva");

    TextDescription d;
    ASSERT_TRUE(ParseTextDescription(kTextType, media->samples.descriptions[1].extensions, &d));
    EXPECT_EQ(d.justification, 1);
    EXPECT_EQ(d.fontName, "Geneva");
    EXPECT_EQ(d.box.right, 320);

    q.duration = 0;
    EXPECT_EQ(AddTextSample(*media, q), invalidDuration);
    mtb::Media video;
    video.handlerType = FourCC("vide");
    q.duration = 1;
    EXPECT_EQ(AddTextSample(video, q), invalidMedia);
}

TEST(Chapters, AddedTrackReadsBackInMovieTime) {
    mtb::Movie movie;
    auto video = std::make_shared<mtb::Track>();
    video->id = movie.nextTrackId++;
    video->media = std::make_shared<mtb::Media>();
    video->media->handlerType = FourCC("vide");
    video->media->timeScale = 2997;
    video->edits.edits.push_back({2400, 0, kFixed1});
    movie.tracks.push_back(video);

    mtb::Track* added = nullptr;
    ASSERT_EQ(AddChapterTrack(movie, video->id, {{"Intro", 600}, {"Middle", 1200}, {"End", 600}}, &added), noErr);
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->flags & kTrackEnabled);
    EXPECT_EQ(added->media->timeScale, 2997);
    SampleInfo info;
    ASSERT_TRUE(added->media->samples.Info(2, &info));
    EXPECT_EQ(info.duration, 5994u);
    EXPECT_EQ(ChapterTrackOf(movie), added);
    const auto chapters = ReadChapters(movie);
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[1].start, 600);
    EXPECT_EQ(chapters[1].title, "Middle");
    EXPECT_EQ(chapters[2].start, 1800);

    // Only an enabled track's reference makes a chapter list.
    video->flags &= ~uint32_t(kTrackEnabled);
    EXPECT_EQ(ChapterTrackOf(movie), nullptr);
    EXPECT_TRUE(ReadChapters(movie).empty());

    EXPECT_EQ(AddChapterTrack(movie, 99, {{"x", 1}}), trackIDNotFound);
    EXPECT_EQ(AddChapterTrack(movie, video->id, {{"x", 0}}), invalidDuration);
    EXPECT_EQ(movie.tracks.size(), 2u);
}

std::shared_ptr<mtb::Media> gHandlerMedia;

TEST(TextMedia, AddTextSampleThroughItsHandler) {
    constexpr MediaHandler kHandler = 0x12345;
    gHandlerMedia = NewTextMedia(600);
    SetMediaHandlerLookup([](uint32_t handler, HandlerTarget* out) {
        if (handler != kHandler) return false;
        out->media = gHandlerMedia;
        return true;
    });
    const RGBColor red{0xffff, 0, 0}, grey{0x8000, 0x8000, 0x8000};
    const Rect box{0, 0, 20, 160};
    TimeValue at = -1;
    EXPECT_EQ(TextMediaAddTextSample(kHandler, "Hello", 5, 21, 14, bold, &red, &grey, teCenter, &box,
                                     dfClipToTextBox, 0, 1, 3, nullptr, 600, &at),
              noErr);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(TextMediaAddTextSample(kHandler, nullptr, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0, 0, 0, 0,
                                     nullptr, 300, &at),
              noErr);
    EXPECT_EQ(at, 600);
    const struct {
        MediaHandler handler;
        const char* text;
        uint32_t size;
        TimeValue duration;
        OSErr result;
    } kRefused[] = {{0, "x", 1, 1, invalidHandler}, {kHandler + 1, "x", 1, 1, invalidHandler},
                    {kHandler, nullptr, 4, 1, paramErr}, {kHandler, "x", 1, 0, invalidDuration}};
    for (const auto& c : kRefused) {
        EXPECT_EQ(TextMediaAddTextSample(c.handler, c.text, c.size, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0, 0, 0,
                                         0, nullptr, c.duration, nullptr),
                  c.result);
        EXPECT_EQ(GetMoviesError(), c.result);
    }
    EXPECT_EQ(gHandlerMedia->samples.sampleCount(), 2u);

    TextDescription d;
    ASSERT_TRUE(ParseTextDescription(kTextType, gHandlerMedia->samples.descriptions[0].extensions, &d));
    EXPECT_EQ(d.justification, teCenter);
    EXPECT_EQ(d.displayFlags, dfClipToTextBox);
    EXPECT_EQ(d.background, (Color16{0x8000, 0x8000, 0x8000}));
    EXPECT_EQ(d.defaultStyle.color, (Color16{0xffff, 0, 0}));
    EXPECT_EQ(d.defaultStyle.face, bold);
    EXPECT_EQ(d.fontName, "Helvetica");
    std::vector<uint8_t> bytes;
    ASSERT_EQ(gHandlerMedia->ReadSample(1, &bytes), noErr);
    TextSample s;
    ASSERT_TRUE(ParseTextSample(kTextType, bytes.data(), bytes.size(), &s));
    EXPECT_EQ(s.text, "Hello");
    ASSERT_TRUE(s.highlight);
    EXPECT_EQ(*s.highlight, (std::pair{1u, 3u}));
    SetMediaHandlerLookup(nullptr);
    gHandlerMedia.reset();
}

}  // namespace
