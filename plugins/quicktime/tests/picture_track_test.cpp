// QTPictureMovieTrackZPX through the host: with the defaults ten pictures
// become a 'vide' track of ten 600-unit Animation frames at normal quality
// that ffprobe lists and ffmpeg decodes to the pictures' pixels; a frame
// duration of 0.04 s gives 24 units; other sizes are scaled; a second
// CreateTrack leaves the first track behind; Photo JPEG keeps PSNR 35 dB;
// the settings dialog, cancelled or answered, scripted or through the
// engine's dialog handler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "movietoolbox/image_compression.h"
#include "movietoolbox/media.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/standard_compression.h"
#include "rbtest/host_runtime.h"
#include "rbtest/run_command.h"

namespace {

using rbhost::Value;
constexpr int kW = 320, kH = 240, kPictures = 10;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PictureTrack : public rbtest::HostTest {
protected:
    PictureTrack() : HostTest({.plugins = {"ZPXQuickTimePlugin"}}) {}
    static void SetUpTestSuite() {
        std::string tmpl = ::testing::TempDir() + "/quicktime_picture_track.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(std::system(("exec 2>'" + dir_ + "/setup.log'; cd '" + dir_ + "' && ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=10 -frames:v 10 "
                               "p%02d.png && ffmpeg -nostdin -v error -y -i p%02d.png -f rawvideo -pix_fmt rgb24 src.rgb && "
                               "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=1 -frames:v 1 small.png && "
                               "ffmpeg -nostdin -v error -y -i small.png -f rawvideo -pix_fmt rgb24 small.rgb && "
                               "ffmpeg -nostdin -v error -y -f lavfi -i gradients=size=320x240:rate=10:seed=5 -frames:v 3 "
                               "g%02d.png && ffmpeg -nostdin -v error -y -i g%02d.png -f rawvideo -pix_fmt rgb24 g.rgb")
                                  .c_str()),
                  0)
            << ReadAll(dir_ + "/setup.log");
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    Value Picture(const std::string& file) {
        std::vector<Value> args = {rbtest::Global("GetFolderItem", {Value::Text(dir_ + "/" + file)})};
        return rt().callShared("Picture", "Open", args);
    }
    Value NewMovie(const std::string& name) {
        return rbtest::Call(rbtest::Global("GetFolderItem", {Value::Text(dir_ + "/" + name)}), "CreateMovie");
    }
    int32_t Int(const Value& v) { return int32_t(v.asInt64()); }
    // Saves the engine movie of the picture track's track as a flat file.
    std::string Flatten(const Value& pt, const std::string& name) {
        const uint32_t track = uint32_t(Int(rbtest::Get(pt, "TrackHandle")));
        const std::string path = dir_ + "/" + name;
        FSSpec fileSpec{};
        EXPECT_EQ(NativePathNameToFSSpec(path.c_str(), &fileSpec, 0), 0);
        Movie flat = FlattenMovieData(GetTrackMovie(track), 0, &fileSpec, 0x54564F44, 0, int32_t(0x80000000));
        EXPECT_NE(flat, 0u);
        DisposeMovie(flat);
        return path;
    }
    std::string Decode(const std::string& movie) {
        const std::string out = movie + ".rgb";
        EXPECT_EQ(std::system(("ffmpeg -nostdin -v error -y -i '" + movie + "' -f rawvideo -pix_fmt rgb24 '" + out + "'").c_str()), 0);
        return ReadAll(out);
    }
    static std::string dir_;
};
std::string PictureTrack::dir_;

TEST_F(PictureTrack, DefaultsGiveAnAnimationTrackFfmpegDecodesExactly) {
    Value pt = rbtest::New("QTPictureMovieTrackZPX");
    EXPECT_EQ(Int(rbtest::Get(pt, "Quality")), 512);
    EXPECT_EQ(Int(rbtest::Get(pt, "Depth")), 32);
    EXPECT_EQ(Int(rbtest::Get(pt, "TimeScale")), 600);
    EXPECT_EQ(rbtest::Bytes(rbtest::Get(pt, "CompressionCodec")), "rle ");
    EXPECT_EQ(rbtest::Get(pt, "FrameDuration").asDouble(), 1.0);
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), 0);
    rbtest::Call(pt, "AddPicture", {Picture("p01.png")});
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), -1);  // no track yet
    Value movie = NewMovie("defaults.mov");
    ASSERT_FALSE(movie.isNil());
    ASSERT_TRUE(rbtest::Call(pt, "CreateTrack", {movie, Value::Integer(kW), Value::Integer(kH)}).asBoolean());
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), 0);
    for (int i = 1; i <= kPictures; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.png", i);
        rbtest::Call(pt, "AddPicture", {Picture(name)});
        ASSERT_EQ(Int(rbtest::Get(pt, "Lasterror")), 0) << name;
    }
    rbtest::Call(pt, "AddPicture", {Value()});
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), -1);
    rbtest::Call(pt, "CloseTrack");
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), 0);
    rbtest::Call(pt, "AddPicture", {Picture("p01.png")});  // after closing: nothing
    const uint32_t media = uint32_t(Int(rbtest::Get(pt, "MediaHandle")));
    EXPECT_EQ(GetMediaSampleCount(media), kPictures);
    EXPECT_EQ(GetMediaDuration(media), kPictures * 600);
    OSType type = 0;
    GetMediaHandlerDescription(media, &type, nullptr, nullptr);
    EXPECT_EQ(type, 0x76696465u);
    Handle desc = NewHandle(0);
    GetMediaSampleDescription(media, 1, desc);
    const ImageDescription& d = **reinterpret_cast<ImageDescriptionHandle>(desc);
    EXPECT_EQ(d.cType, 0x726C6520u);
    EXPECT_EQ(d.spatialQuality, 512u);
    EXPECT_EQ(d.width, kW);
    DisposeHandle(desc);
    const std::string path = Flatten(pt, "defaults_flat.mov");
    EXPECT_EQ(rbtest::CommandOutput(
                  "ffprobe -v error -select_streams v -show_entries stream=codec_name,codec_tag_string,width,height,"
                  "nb_frames,time_base,duration_ts -of default=nw=1 '" +
                  path + "'"),
              "codec_name=qtrle\ncodec_tag_string=rle \nwidth=320\nheight=240\ntime_base=1/600\nduration_ts=6000\n"
              "nb_frames=10\n");
    EXPECT_TRUE(Decode(path) == ReadAll(dir_ + "/src.rgb"));
}

TEST_F(PictureTrack, FrameDurationScalingAndASecondCreateTrack) {
    Value pt = rbtest::New("QTPictureMovieTrackZPX");
    rbtest::Set(pt, "FrameDuration", Value::Double(0.04));
    Value movie = NewMovie("short.mov");
    ASSERT_TRUE(rbtest::Call(pt, "CreateTrack", {movie, Value::Integer(kW), Value::Integer(kH)}).asBoolean());
    const uint32_t first = uint32_t(Int(rbtest::Get(pt, "TrackHandle")));
    rbtest::Call(pt, "AddPicture", {Picture("p01.png")});
    // Again: the first track stays in the movie, never inserted.
    ASSERT_TRUE(rbtest::Call(pt, "CreateTrack", {movie, Value::Integer(kW), Value::Integer(kH)}).asBoolean());
    const uint32_t second = uint32_t(Int(rbtest::Get(pt, "TrackHandle")));
    EXPECT_NE(first, second);
    EXPECT_EQ(GetMovieTrackCount(GetTrackMovie(second)), 2);
    EXPECT_EQ(GetTrackDuration(first), 0);
    rbtest::Call(pt, "AddPicture", {Picture("small.png")});  // 160 x 120, scaled up
    rbtest::Call(pt, "AddPicture", {Picture("small.png")});
    rbtest::Call(pt, "CloseTrack");
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), 0);
    const uint32_t media = uint32_t(Int(rbtest::Get(pt, "MediaHandle")));
    EXPECT_EQ(GetMediaSampleCount(media), 2);
    EXPECT_EQ(GetMediaDuration(media), 48);  // 24 units each
    SetTrackEnabled(first, 0);
    const std::string decoded = Decode(Flatten(pt, "short_flat.mov"));
    const std::string small = ReadAll(dir_ + "/small.rgb");
    ASSERT_GE(decoded.size(), size_t(kW) * kH * 3);
    bool same = true;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c)
                same &= decoded[(size_t(y) * kW + x) * 3 + c] == small[(size_t(y / 2) * (kW / 2) + x / 2) * 3 + c];
    EXPECT_TRUE(same);
}

TEST_F(PictureTrack, PhotoJpegKeepsPsnr35) {
    Value pt = rbtest::New("QTPictureMovieTrackZPX");
    rbtest::Set(pt, "CompressionCodec", Value::Text("jpeg"));
    Value movie = NewMovie("jpeg.mov");
    ASSERT_TRUE(rbtest::Call(pt, "CreateTrack", {movie, Value::Integer(kW), Value::Integer(kH)}).asBoolean());
    // A photograph-like picture (smooth gradients): what Photo JPEG is for.
    for (int i = 1; i <= 3; ++i) rbtest::Call(pt, "AddPicture", {Picture("g0" + std::to_string(i) + ".png")});
    rbtest::Call(pt, "CloseTrack");
    const std::string decoded = Decode(Flatten(pt, "jpeg_flat.mov"));
    const std::string src = ReadAll(dir_ + "/g.rgb");
    ASSERT_EQ(decoded.size(), size_t(kW) * kH * 3 * 3);
    double se = 0;
    for (size_t i = 0; i < decoded.size(); ++i) se += std::pow(double(uint8_t(decoded[i])) - uint8_t(src[i]), 2);
    const double psnr = 10 * std::log10(255.0 * 255.0 / (se / double(decoded.size())));
    EXPECT_GE(psnr, 35.0);
}

TEST_F(PictureTrack, SettingsDialogCancelledOrAnswered) {
    Value pt = rbtest::New("QTPictureMovieTrackZPX");
    EXPECT_FALSE(rbtest::Call(pt, "RequestSettingsDialog").asBoolean());
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), -128);
    EXPECT_EQ(rbtest::Bytes(rbtest::Get(pt, "CompressionCodec")), "rle ");
    EXPECT_EQ(Int(rbtest::Get(pt, "Quality")), 512);
    EXPECT_EQ(Int(rbtest::Get(pt, "Depth")), 32);
    const SCSpatialSettings answer{0x6A706567, 0, 24, 768};
    SCSetDialogAnswerForTesting(&answer);
    EXPECT_TRUE(rbtest::Call(pt, "RequestSettingsDialog", {Value()}).asBoolean());
    SCSetDialogAnswerForTesting(nullptr);
    EXPECT_EQ(rbtest::Bytes(rbtest::Get(pt, "CompressionCodec")), "jpeg");
    EXPECT_EQ(Int(rbtest::Get(pt, "Quality")), 768);
    EXPECT_EQ(Int(rbtest::Get(pt, "Depth")), 24);
    rbtest::Call(pt, "Close");
    EXPECT_FALSE(rbtest::Call(pt, "CreateTrack", {Value(), Value::Integer(kW), Value::Integer(kH)}).asBoolean());
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), -1);
}

// What the engine's dialog handler is shown and answers (a stand-in for the
// host's desktop dialog, which needs a window: see compression_dialog.rbs).
struct HandlerCall {
    std::vector<std::pair<uint32_t, std::string>> compressors;
    SCSpatialSettings shown{};
    bool accept = false;
    SCSpatialSettings answer{};
    int calls = 0;
};
HandlerCall gCall;
bool FakeHandler(const SCCompressorChoice* compressors, int count, SCSpatialSettings* settings) {
    ++gCall.calls;
    gCall.compressors.clear();
    for (int i = 0; i < count; ++i) gCall.compressors.emplace_back(compressors[i].codecType, compressors[i].name);
    gCall.shown = *settings;
    if (gCall.accept) *settings = gCall.answer;
    return gCall.accept;
}

TEST_F(PictureTrack, SettingsDialogThroughTheEnginesHandler) {
    MTBSetCompressionDialogHandler(&FakeHandler);
    Value pt = rbtest::New("QTPictureMovieTrackZPX");
    rbtest::Set(pt, "Quality", Value::Integer(300));
    // Cancelled: nothing changes.
    EXPECT_FALSE(rbtest::Call(pt, "RequestSettingsDialog").asBoolean());
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), -128);
    ASSERT_EQ(gCall.calls, 1);
    const std::vector<std::pair<uint32_t, std::string>> offered = {
        {0x72617720, "None"}, {0x726C6520, "Animation"}, {0x6A706567, "Photo - JPEG"}};
    EXPECT_EQ(gCall.compressors, offered);
    EXPECT_EQ(uint32_t{gCall.shown.codecType}, 0x726C6520u);
    EXPECT_EQ(uint32_t{gCall.shown.spatialQuality}, 300u);  // a copy: the record is packed
    EXPECT_EQ(int{gCall.shown.depth}, 32);
    // Accepted: the chosen codec, quality and depth.
    gCall.accept = true;
    gCall.answer = {0x6A706567, 0, 24, 0x400};
    EXPECT_TRUE(rbtest::Call(pt, "RequestSettingsDialog").asBoolean());
    EXPECT_EQ(rbtest::Bytes(rbtest::Get(pt, "CompressionCodec")), "jpeg");
    EXPECT_EQ(Int(rbtest::Get(pt, "Quality")), 0x400);
    EXPECT_EQ(Int(rbtest::Get(pt, "Depth")), 24);
    // A compressor the engine lacks or a quality past lossless is refused
    // (paramErr), the settings kept.
    const SCSpatialSettings refused[] = {{0x61766331, 0, 24, 0x200}, {0x726C6520, 0, 24, 0x401}};
    for (const SCSpatialSettings& bad : refused) {
        gCall.answer = bad;
        EXPECT_FALSE(rbtest::Call(pt, "RequestSettingsDialog").asBoolean());
        EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), -50);
        EXPECT_EQ(rbtest::Bytes(rbtest::Get(pt, "CompressionCodec")), "jpeg");
        EXPECT_EQ(Int(rbtest::Get(pt, "Quality")), 0x400);
    }
    // A scripted answer comes first; the handler is not asked.
    const int before = gCall.calls;
    const SCSpatialSettings scripted{0x72617720, 0, 8, 0x100};
    SCSetDialogAnswerForTesting(&scripted);
    EXPECT_TRUE(rbtest::Call(pt, "RequestSettingsDialog").asBoolean());
    SCSetDialogAnswerForTesting(nullptr);
    EXPECT_EQ(gCall.calls, before);
    EXPECT_EQ(rbtest::Bytes(rbtest::Get(pt, "CompressionCodec")), "raw ");
    MTBSetCompressionDialogHandler(nullptr);
    EXPECT_FALSE(rbtest::Call(pt, "RequestSettingsDialog").asBoolean());
    EXPECT_EQ(Int(rbtest::Get(pt, "Lasterror")), -128);
    EXPECT_EQ(gCall.calls, before);
    rbtest::Call(pt, "Close");
}

}  // namespace
