// The track and media calls on movies ffmpeg makes, checked against
// ffprobe: tracks by index, id and type, media scales, durations, sample
// counts and descriptions in handles; the handle rules for tracks, media
// and handlers; references and their cleanup; new media with samples; and
// the time code handler calls on a time code track made through them.
#include <gtest/gtest.h>

#include <cstring>

#include "movietoolbox/movie_files.h"
#include "movietoolbox/text_media.h"
#include "movietoolbox/track_properties.h"
#include "movietoolbox/time_codes.h"
#include "open_movie.h"
#include "oracle_support.h"

using namespace mtbtest;

namespace {

constexpr OSType k(const char (&s)[5]) { return mtb::FourCC(s); }

class TrackApi : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        path_ = dir_->Path("av.mov");
        ASSERT_TRUE(MakeMovie(path_, "-f lavfi -i testsrc=size=320x240:rate=30:duration=2 -f lavfi -i "
                                     "sine=frequency=440:duration=2:sample_rate=22050 -c:v mjpeg -c:a pcm_s16be"));
        probe_ = new Probe(RunProbe(path_));
    }
    static void TearDownTestSuite() {
        delete probe_;
        delete dir_;
    }
    void SetUp() override { movie_ = Open(path_); ASSERT_NE(movie_, 0u); }
    void TearDown() override { DisposeMovie(movie_); }

    static TempDir* dir_;
    static std::string path_;
    static Probe* probe_;
    Movie movie_ = 0;
};
TempDir* TrackApi::dir_ = nullptr;
std::string TrackApi::path_;
Probe* TrackApi::probe_ = nullptr;

TEST_F(TrackApi, TracksAndMediaAgreeWithFfprobe) {
    ASSERT_TRUE(probe_->ok);
    ASSERT_EQ(GetMovieTrackCount(movie_), int32_t(probe_->streams.size()));
    for (const ProbeStream& s : probe_->streams) {
        const Track t = GetMovieIndTrack(movie_, s.index + 1);
        ASSERT_NE(t, 0u);
        EXPECT_EQ(GetMovieTrack(movie_, GetTrackID(t)), t);
        EXPECT_EQ(GetTrackMovie(t), movie_);
        const Media m = GetTrackMedia(t);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(GetTrackMedia(t), m) << "one handle per media";
        EXPECT_EQ(GetMediaTrack(m), t);
        EXPECT_EQ("1/" + std::to_string(GetMediaTimeScale(m)), s.timeBase);
        EXPECT_EQ(GetMediaDuration(m), s.durationTs);
        EXPECT_EQ(GetMediaSampleCount(m), s.frames);
        OSType type = 0;
        uint8_t name[256];
        GetMediaHandlerDescription(m, &type, name, nullptr);
        EXPECT_EQ(type, s.type == "video" ? k("vide") : k("soun"));
        EXPECT_EQ(GetMediaSampleDescriptionCount(m), 1);
        EXPECT_NE(GetMediaHandler(m), 0u);
    }
    EXPECT_EQ(GetMovieTrack(movie_, 99), 0u);
    EXPECT_EQ(GetMoviesError(), mtb::trackIDNotFound);
}

TEST_F(TrackApi, DescriptionsInHandles) {
    Handle h = NewHandle(0);
    const Media video = GetTrackMedia(GetMovieIndTrackType(movie_, 1, k("vide"), movieTrackMediaType));
    GetMediaSampleDescription(video, 1, h);
    ASSERT_EQ(GetMoviesError(), mtb::noErr);
    ASSERT_GE(GetHandleSize(h), Size(sizeof(ImageDescription)));
    ImageDescription image;
    std::memcpy(&image, *h, sizeof image);
    EXPECT_EQ(image.idSize, GetHandleSize(h));
    EXPECT_EQ(image.cType, k("jpeg"));
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
    EXPECT_EQ(image.hRes, 0x00480000);
    EXPECT_EQ(image.depth, 24);

    const Media sound = GetTrackMedia(GetMovieIndTrackType(movie_, 1, k("soun"), movieTrackMediaType));
    GetMediaSampleDescription(sound, 1, h);
    SoundDescription audio;
    ASSERT_GE(GetHandleSize(h), Size(sizeof audio));
    std::memcpy(&audio, *h, sizeof audio);
    EXPECT_EQ(audio.dataFormat, k("twos"));
    EXPECT_EQ(audio.numChannels, 1);
    EXPECT_EQ(audio.sampleSize, 16);
    EXPECT_EQ(audio.sampleRate, 22050u << 16);

    const Size before = GetHandleSize(h);
    for (int32_t bad : {0, 2}) {
        GetMediaSampleDescription(sound, bad, h);
        EXPECT_EQ(GetMoviesError(), mtb::invalidSampleDescIndex) << bad;
    }
    EXPECT_EQ(GetHandleSize(h), before);
    DisposeHandle(h);
}

TEST_F(TrackApi, StaleAndWrongKindHandles) {
    const Track t = GetMovieIndTrack(movie_, 1);
    const Media m = GetTrackMedia(t);
    const MediaHandler mh = GetMediaHandler(m);
    EXPECT_EQ(GetTrackID(m), 0);  // a media passed as a track
    EXPECT_EQ(GetMoviesError(), mtb::invalidTrack);
    EXPECT_EQ(GetMediaTimeScale(t), 0);
    EXPECT_EQ(GetMoviesError(), mtb::invalidMedia);
    int32_t flags = 7;
    EXPECT_EQ(TCGetTimeCodeFlags(mh, &flags), mtb::invalidHandler) << "not a time code media";
    DisposeMovieTrack(t);
    EXPECT_EQ(GetMovieTrackCount(movie_), 1);
    EXPECT_EQ(GetTrackID(t), 0);
    EXPECT_EQ(GetMoviesError(), mtb::invalidTrack);
    EXPECT_EQ(GetMediaDuration(m), 0);
    EXPECT_EQ(GetMoviesError(), mtb::invalidMedia);
    int16_t balance = 0;
    EXPECT_EQ(MediaGetSoundBalance(mh, &balance), mtb::invalidHandler);
}

TEST_F(TrackApi, TrackStateRoundTrips) {
    const Track t = GetMovieIndTrack(movie_, 1);
    SetTrackEnabled(t, false);
    EXPECT_FALSE(GetTrackEnabled(t));
    SetTrackLayer(t, -3);
    EXPECT_EQ(GetTrackLayer(t), -3);
    SetTrackVolume(t, 0x80);
    EXPECT_EQ(GetTrackVolume(t), 0x80);
    SetTrackDimensions(t, 100 << 16, 50 << 16);
    Fixed w = 0, h = 0;
    GetTrackDimensions(t, &w, &h);
    EXPECT_EQ(w, 100 << 16);
    EXPECT_EQ(h, 50 << 16);
    const TimeValue duration = GetTrackDuration(t);
    SetTrackOffset(t, 300);
    EXPECT_EQ(GetTrackOffset(t), 300);
    EXPECT_EQ(GetTrackDuration(t), duration + 300);
    EXPECT_EQ(TrackTimeToMediaTime(100, t), -1);
    SetTrackOffset(t, 0);
    EXPECT_EQ(GetTrackDuration(t), duration);
    MatrixRecord m;
    GetTrackMatrix(t, &m);
    TranslateMatrix(&m, Long2Fix(0), Long2Fix(240));
    SetTrackMatrix(t, &m);
    GetTrackMatrix(t, &m);
    EXPECT_EQ(m.m[2][1], 240 << 16);
    EXPECT_TRUE(HasMovieChanged(movie_));
}

TEST_F(TrackApi, ReferencesAreCleanedUpWhenATrackGoes) {
    const Track video = GetMovieIndTrack(movie_, 1), sound = GetMovieIndTrack(movie_, 2);
    Track clone = 0;
    ASSERT_EQ(AddClonedTrackToMovie(sound, movie_, 0, &clone), mtb::noErr);
    EXPECT_EQ(GetTrackMedia(clone), GetTrackMedia(sound)) << "clones share their media";
    EXPECT_EQ(GetTrackDuration(clone), GetTrackDuration(sound));
    int32_t index = 0;
    ASSERT_EQ(AddTrackReference(video, sound, k("tmcd"), &index), mtb::noErr);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(AddTrackReference(video, clone, k("tmcd"), &index), mtb::noErr);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(AddTrackReference(video, clone, k("chap"), &index), mtb::noErr);
    ASSERT_EQ(AddTrackReference(video, clone, k("tmcd"), &index), mtb::noErr);
    EXPECT_EQ(index, 2) << "an existing reference keeps its index";
    EXPECT_EQ(GetTrackReferenceCount(video, k("tmcd")), 2);
    EXPECT_EQ(GetNextTrackReferenceType(video, 0), k("tmcd"));
    EXPECT_EQ(GetNextTrackReferenceType(video, k("tmcd")), k("chap"));
    EXPECT_EQ(GetNextTrackReferenceType(video, k("chap")), 0u);
    EXPECT_EQ(GetTrackReference(video, k("tmcd"), 2), clone);
    DisposeMovieTrack(clone);
    EXPECT_EQ(GetTrackReferenceCount(video, k("tmcd")), 1);
    EXPECT_EQ(GetTrackReference(video, k("tmcd"), 1), sound);
    EXPECT_EQ(GetNextTrackReferenceType(video, 0), k("tmcd")) << "the emptied 'chap' type is gone";
    EXPECT_EQ(GetNextTrackReferenceType(video, k("tmcd")), 0u);
    EXPECT_NE(GetTrackMedia(sound), 0u) << "the shared media stays with the other track";
    EXPECT_EQ(DeleteTrackReference(video, k("tmcd"), 2), mtb::badTrackIndex);
    EXPECT_EQ(DeleteTrackReference(video, k("tmcd"), 1), mtb::noErr);
    EXPECT_EQ(GetNextTrackReferenceType(video, 0), 0u);
}

// Saving the active tracks only drops the references to the disabled ones
// with them; ffprobe otherwise looks for a chapter track that is not there.
TEST_F(TrackApi, ActiveTracksOnlyDropTheReferencesToTheOthers) {
    const Track video = GetMovieIndTrack(movie_, 1), sound = GetMovieIndTrack(movie_, 2);
    Track chapters = 0, timeCode = 0;
    ASSERT_EQ(AddClonedTrackToMovie(sound, movie_, 0, &chapters), mtb::noErr);
    ASSERT_EQ(AddClonedTrackToMovie(sound, movie_, 0, &timeCode), mtb::noErr);
    ASSERT_EQ(AddTrackReference(video, chapters, k("chap"), nullptr), mtb::noErr);
    ASSERT_EQ(AddTrackReference(video, sound, k("tmcd"), nullptr), mtb::noErr);
    ASSERT_EQ(AddTrackReference(video, timeCode, k("tmcd"), nullptr), mtb::noErr);
    SetTrackEnabled(chapters, false);
    SetTrackEnabled(timeCode, false);
    const std::string out = dir_->Path("active.mov");
    FSSpec location{};
    ASSERT_EQ(NativePathNameToFSSpec(out.c_str(), &location, 0), mtb::noErr);
    FlattenMovie(movie_, flattenAddMovieToDataFork | flattenActiveTracksOnly, &location, k("TVOD"), -1,
                 createMovieFileDeleteCurFile, nullptr, nullptr);
    ASSERT_EQ(GetMoviesError(), mtb::noErr);

    std::string said;
    ASSERT_TRUE(Capture("ffprobe -v info -show_streams '" + out + "' 2>&1", &said));
    EXPECT_EQ(said.find("Referenced QT chapter track not found"), std::string::npos) << said;
    const Movie back = Open(out);
    ASSERT_NE(back, 0u);
    EXPECT_EQ(GetMovieTrackCount(back), 2);
    const Track v = GetMovieIndTrack(back, 1);
    EXPECT_EQ(GetTrackReferenceCount(v, k("chap")), 0);
    ASSERT_EQ(GetTrackReferenceCount(v, k("tmcd")), 1);
    EXPECT_EQ(GetTrackReference(v, k("tmcd"), 1), GetMovieIndTrack(back, 2));
    DisposeMovie(back);
}

TEST_F(TrackApi, InsertMediaIntoTrackMapsMediaTime) {
    // 2997 + 5994 + 2997 units at 2997 show as 2400 units at 600.
    SetMovieTimeScale(movie_, 600);
    const Track t = NewMovieTrack(movie_, 0, 0, 0);
    const Media m = NewTrackMedia(t, k("gnrc"), 2997, nullptr, 0);
    ASSERT_NE(m, 0u);
    Handle data = NewHandleClear(4);
    Handle desc = NewHandleClear(16);
    SampleDescriptionHeader head{16, k("gnrc"), 0, 0, 1};
    std::memcpy(*desc, &head, sizeof head);
    EXPECT_EQ(AddMediaSample(m, data, 0, 4, 2997, desc, 1, 0, nullptr), mtb::invalidEditState);
    ASSERT_EQ(BeginMediaEdits(m), mtb::noErr);
    TimeValue at = 0;
    for (TimeValue d : {2997, 5994, 2997}) {
        **data = char(d / 2997);
        ASSERT_EQ(AddMediaSample(m, data, 0, 4, d, desc, 1, 0, &at), mtb::noErr);
    }
    EXPECT_EQ(at, 8991);
    ASSERT_EQ(EndMediaEdits(m), mtb::noErr);
    EXPECT_EQ(GetMediaSampleCount(m), 3);
    EXPECT_EQ(GetMediaSampleDescriptionCount(m), 1) << "the same description is shared";
    ASSERT_EQ(InsertMediaIntoTrack(t, 0, 0, GetMediaDuration(m), 0x10000), mtb::noErr);
    EXPECT_EQ(GetTrackDuration(t), 2400);
    EXPECT_EQ(TrackTimeToMediaTime(1200, t), 5994);
    EXPECT_EQ(InsertMediaIntoTrack(t, 0, 0, GetMediaDuration(m) + 1, 0x10000), mtb::timeNotInMedia);
    int32_t size = 0;
    TimeValue start = 0;
    ASSERT_EQ(GetMediaSample(m, data, 0, &size, 4000, &start, nullptr, nullptr, nullptr, 0, nullptr, nullptr), mtb::noErr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(start, 2997);
    EXPECT_EQ(**data, 2);
    DisposeHandle(data);
    DisposeHandle(desc);
}

TEST_F(TrackApi, TimeCodeTrackThroughTheHandler) {
    const Track video = GetMovieIndTrackType(movie_, 1, k("vide"), movieTrackMediaType);
    const Track t = NewMovieTrack(movie_, 320 << 16, 16 << 16, 0);
    const Media m = NewTrackMedia(t, k("tmcd"), GetMovieTimeScale(movie_), nullptr, 0);
    const MediaHandler mh = GetMediaHandler(m);
    ASSERT_NE(mh, 0u);
    TimeCodeDef def;  // 29.97 drop frame
    TimeCodeRecord start{};
    start.t = {1, 0, 0, 0};
    int32_t frame = 0;
    ASSERT_EQ(TCTimeCodeToFrameNumber(mh, &def, &start, &frame), mtb::noErr);
    EXPECT_EQ(frame, 107892);

    Handle desc = NewHandleClear(38);
    TimeCodeDescription d{};
    d.descSize = 38;
    d.dataFormat = k("tmcd");
    d.dataRefIndex = 1;
    d.tcFlags = def.flags;
    d.fTimeScale = def.fTimeScale;
    d.frameDuration = def.frameDuration;
    d.numFrames = def.numFrames;
    std::memcpy(*desc, &d, 38);
    UserData source = 0;
    ASSERT_EQ(NewUserData(&source), mtb::noErr);
    const char entry[] = {0, 5, 0, 0, 'T', 'A', 'P', 'E', '1'};
    ASSERT_EQ(SetUserDataItem(source, entry, sizeof entry, k("name"), 1), mtb::noErr);
    ASSERT_EQ(TCSetSourceRef(mh, desc, source), mtb::noErr);
    EXPECT_EQ(DisposeUserData(source), mtb::noErr);
    EXPECT_EQ(DisposeUserData(GetMovieUserData(movie_)), mtb::paramErr) << "a movie's user data stays";

    Handle sample = NewHandle(4);
    for (int i = 0; i < 4; ++i) (*sample)[i] = char(uint32_t(frame) >> (24 - 8 * i));
    ASSERT_EQ(BeginMediaEdits(m), mtb::noErr);
    ASSERT_EQ(AddMediaSample(m, sample, 0, 4, GetMovieDuration(movie_), desc, 1, 0, nullptr), mtb::noErr);
    ASSERT_EQ(EndMediaEdits(m), mtb::noErr);
    ASSERT_EQ(InsertMediaIntoTrack(t, 0, 0, GetMediaDuration(m), 0x10000), mtb::noErr);
    ASSERT_EQ(AddTrackReference(video, t, k("tmcd"), nullptr), mtb::noErr);

    TimeCodeDef got;
    TimeCodeRecord rec;
    UserData name = 0;
    ASSERT_EQ(TCGetTimeCodeAtTime(mh, GetMovieTimeScale(movie_), &frame, &got, &rec, &name), mtb::noErr);
    EXPECT_EQ(frame, 107892 + 29);  // one second at 29.97 holds 29 whole frames
    uint8_t text[256];
    ASSERT_EQ(TCTimeCodeToString(mh, &got, &rec, text), mtb::noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "01:00:00;29");
    ASSERT_NE(name, 0u);
    char back[sizeof entry] = {};
    EXPECT_EQ(GetUserDataItem(name, back, sizeof back, k("name"), 1), mtb::noErr);
    EXPECT_EQ(std::memcmp(back, entry, sizeof entry), 0);
    DisposeUserData(name);

    int32_t flags = 0;
    ASSERT_EQ(TCSetTimeCodeFlags(mh, tcdShowTimeCode, tcdShowTimeCode), mtb::noErr);
    TCGetTimeCodeFlags(mh, &flags);
    EXPECT_EQ(flags, tcdShowTimeCode);
    TCTextOptions options;
    ASSERT_EQ(TCGetDisplayOptions(mh, &options), mtb::noErr);
    EXPECT_EQ(options.txSize, 12);
    options.txSize = 18;
    options.foreColor = {0xffff, 0, 0};
    ASSERT_EQ(TCSetDisplayOptions(mh, &options), mtb::noErr);
    ASSERT_EQ(TCGetCurrentTimeCode(mh, &frame, nullptr, &rec, nullptr), mtb::noErr);
    EXPECT_EQ(frame, 107892);

    // Saved, the track reads back in ffprobe with its time code and reel name.
    FSSpec location{};
    const std::string out = dir_->Path("tc.mov");
    ASSERT_EQ(NativePathNameToFSSpec(out.c_str(), &location, 0), mtb::noErr);
    FlattenMovie(movie_, flattenAddMovieToDataFork, &location, k("TVOD"), 0, createMovieFileDeleteCurFile, nullptr, nullptr);
    ASSERT_EQ(GetMoviesError(), mtb::noErr);
    std::string tags;
    ASSERT_TRUE(Capture("ffprobe -v error -show_entries stream_tags=timecode,reel_name -of compact=p=0 '" + out + "'", &tags));
    EXPECT_NE(tags.find("timecode=01:00:00;00"), std::string::npos) << tags;
    EXPECT_NE(tags.find("reel_name=TAPE1"), std::string::npos) << tags;
    DisposeHandle(desc);
    DisposeHandle(sample);
}

}  // namespace

namespace {

// The handler a text track's media gives out takes the samples, and the
// movie counts as changed.
TEST(TextMedia, AddTextSampleThroughTheMediaApi) {
    ASSERT_EQ(EnterMovies(), mtb::noErr);
    const ::Movie movie = NewMovie(0);
    const ::Track track = NewMovieTrack(movie, 160 << 16, 20 << 16, 0);
    const ::Media media = NewTrackMedia(track, k("text"), 600, nullptr, 0);
    ASSERT_NE(media, 0u);
    ClearMovieChanged(movie);
    const MediaHandler handler = GetMediaHandler(media);
    TimeValue at = -1;
    ASSERT_EQ(TextMediaAddTextSample(handler, "One", 3, 0, 12, 0, nullptr, nullptr, 0, nullptr, 0, 0, -1, -1,
                                     nullptr, 600, &at),
              mtb::noErr);
    ASSERT_EQ(TextMediaAddTextSample(handler, "Two", 3, 0, 12, 0, nullptr, nullptr, 0, nullptr, 0, 0, -1, -1,
                                     nullptr, 300, &at),
              mtb::noErr);
    EXPECT_EQ(at, 600);
    EXPECT_EQ(GetMediaSampleCount(media), 2);
    EXPECT_TRUE(HasMovieChanged(movie));
    DisposeMovie(movie);
    EXPECT_EQ(TextMediaAddTextSample(handler, "x", 1, 0, 12, 0, nullptr, nullptr, 0, nullptr, 0, 0, -1, -1, nullptr,
                                     1, nullptr),
              mtb::invalidHandler);
}

// A sound track's channel layout: set, read back, refused where it does not
// belong, and kept in the file ('chan' in the sound description).
TEST_F(TrackApi, ChannelLayoutOfASoundTrack) {
    const Track sound = GetMovieIndTrackType(movie_, 1, k("soun"), movieTrackMediaType);
    const Track video = GetMovieIndTrackType(movie_, 1, k("vide"), movieTrackMediaType);
    ASSERT_NE(sound, 0u);
    struct {
        uint32_t tag = 0, bitmap = 0, count = 2;
        AudioChannelDescription d[2] = {{1, 0, {0, 0, 0}}, {2, 0, {0.5f, 0, 0}}};
    } layout;
    static_assert(sizeof layout == 12 + 2 * 20);
    const auto kAudio = kQTPropertyClass_Audio;
    const auto kLayout = kQTAudioPropertyID_ChannelLayout;
    // ffmpeg writes a layout tag for its mono sound and no channel descriptions.
    decltype(layout) written{};
    ByteCount used = 0;
    ASSERT_EQ(QTGetTrackProperty(sound, kAudio, kLayout, sizeof written, &written, &used), mtb::noErr);
    EXPECT_EQ(used, 12u);
    EXPECT_EQ(written.tag, (100u << 16) | 1);  // mono
    EXPECT_EQ(written.count, 0u);
    EXPECT_EQ(QTSetTrackProperty(sound, kAudio, kLayout, sizeof layout - 4, &layout), kQTPropertyBadValueSizeErr);
    EXPECT_EQ(QTSetTrackProperty(video, kAudio, kLayout, sizeof layout, &layout), kQTPropertyNotSupportedErr);
    EXPECT_EQ(QTSetTrackProperty(sound, kAudio, k("xxxx"), sizeof layout, &layout), kQTPropertyNotSupportedErr);
    EXPECT_EQ(QTSetTrackProperty(0, kAudio, kLayout, sizeof layout, &layout), mtb::invalidTrack);
    ClearMovieChanged(movie_);
    ASSERT_EQ(QTSetTrackProperty(sound, kAudio, kLayout, sizeof layout, &layout), mtb::noErr);
    ASSERT_EQ(QTSetTrackProperty(sound, kAudio, kLayout, sizeof layout, &layout), mtb::noErr);  // replaces, not adds
    EXPECT_TRUE(HasMovieChanged(movie_));

    FSSpec location{};
    const std::string out = dir_->Path("layout.mov");
    ASSERT_EQ(NativePathNameToFSSpec(out.c_str(), &location, 0), mtb::noErr);
    FlattenMovie(movie_, flattenAddMovieToDataFork, &location, k("TVOD"), 0, createMovieFileDeleteCurFile, nullptr, nullptr);
    ASSERT_EQ(GetMoviesError(), mtb::noErr);
    const Movie again = Open(out);
    ASSERT_NE(again, 0u);
    const Track reread = GetMovieIndTrackType(again, 1, k("soun"), movieTrackMediaType);
    decltype(layout) back{};
    back.count = 0;
    EXPECT_EQ(QTGetTrackProperty(reread, kAudio, kLayout, 12, &back, &used), kQTPropertyBadValueSizeErr);
    EXPECT_EQ(used, sizeof layout);
    ASSERT_EQ(QTGetTrackProperty(reread, kAudio, kLayout, sizeof back, &back, &used), mtb::noErr);
    EXPECT_EQ(std::memcmp(&back, &layout, sizeof layout), 0);
    DisposeMovie(again);
}

TEST(TrackMatrix, QuadToQuadMapsRectanglesAndRefusesPerspective) {
    auto F = [](int v) { return Fixed(v * 65536); };
    const Fixed box[8] = {0, 0, F(160), 0, F(160), F(120), 0, F(120)};
    const Fixed target[8] = {F(10), F(20), F(330), F(20), F(330), F(260), F(10), F(260)};
    MatrixRecord m;
    ASSERT_EQ(QuadToQuadMatrix(box, target, &m), mtb::noErr);
    EXPECT_EQ(m.m[0][0], F(2));
    EXPECT_EQ(m.m[1][1], F(2));
    EXPECT_EQ(m.m[0][1], 0);
    EXPECT_EQ(m.m[1][0], 0);
    EXPECT_EQ(m.m[2][0], F(10));
    EXPECT_EQ(m.m[2][1], F(20));
    EXPECT_EQ(m.m[2][2], 0x40000000);
    const Fixed kite[8] = {0, 0, F(100), 0, F(120), F(130), 0, F(100)};
    EXPECT_EQ(QuadToQuadMatrix(box, kite, &m), mtb::featureUnsupported);
    const Fixed flat[8] = {0, 0, F(10), 0, F(20), 0, F(30), 0};
    EXPECT_EQ(QuadToQuadMatrix(flat, target, &m), mtb::paramErr);
}

}  // namespace
