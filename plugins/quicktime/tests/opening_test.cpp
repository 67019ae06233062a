// Opening movies through ZPXQuickTimePlugin and its toolbox-wide services:
// the nil and empty openers, memory blocks and strings (the bytes copied),
// handles, files with flags 0 and 5 alike, the connection speed in a
// private XDG_CONFIG_HOME, Gestalt, access keys, the movie and picture file
// tests against files ffmpeg makes, and opening with properties on
// toolboxes before and after version 7.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "movietoolbox/gestalt.h"
#include "movietoolbox/importers.h"
#include "movietoolbox/movie_files.h"
#include "rbtest/host_runtime.h"
#include "rbtest/run_command.h"

// libavcodec decodes on threads of its own whose synchronisation the thread
// sanitizer cannot see (the libraries are not instrumented).
extern "C" const char* __tsan_default_suppressions() { return "race:libavcodec.so\nrace:libavutil.so\n"; }

namespace {

using rbhost::Value;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
class Opening : public rbtest::HostTest {
protected:
    Opening() : HostTest({.plugins = {"ZPXQuickTimePlugin", "ZPXQTMoviesPlugin"}}) {}
    static void SetUpTestSuite() {
        dir_ = ::testing::TempDir() + "/quicktime_opening_" + std::to_string(getpid());
        const std::string ff = "ffmpeg -nostdin -v error -y ";
        ASSERT_EQ(std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "/config' && cd '" + dir_ + "' && " + ff +
                               "-f lavfi -i testsrc=size=160x120:rate=10:duration=1 -c:v mjpeg movie.mov && " + ff +
                               "-f lavfi -i testsrc=size=160x120:rate=10:duration=1 -c:v mpeg4 movie.mp4 && " + ff +
                               "-f lavfi -i sine=frequency=440:duration=1 -c:a aac sound.m4a && " + ff +
                               "-f lavfi -i testsrc=size=176x144:rate=10:duration=1 -c:v mpeg4 -f 3gp clip.3gp && " + ff +
                               "-f lavfi -i testsrc=size=64x48 -frames:v 1 still.png && " + ff +
                               "-f lavfi -i testsrc=size=64x48 -frames:v 1 still.jpg && " + ff +
                               "-f lavfi -i testsrc=size=64x48 -frames:v 1 still.bmp && " + ff +
                               "-f lavfi -i testsrc=size=64x48 -frames:v 1 still.gif && " + ff +
                               "-f lavfi -i testsrc=size=64x48 -frames:v 1 still.tiff && "
                               "printf 'just some text\\n' > notes.txt && cp movie.mov movie-renamed.bin && head -c 60 still.png > cut.png")
                                  .c_str()),
                  0);
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    static Value Item(const std::string& name) { return rbtest::Global("GetFolderItem", {Value::Text(dir_ + "/" + name)}); }
    static int32_t LastError() { return rbtest::Global("LastQuickTimeErrorZPX").asInteger(); }
    static double ProbedSeconds(const std::string& file) {
        const std::string seconds =
            rbtest::CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + dir_ + "/" + file + "'");
        return std::atof(seconds.c_str());
    }
    static double Seconds(const Value& movie) {
        return rbtest::Call(movie, "DurationFramesZPX").asDouble() / rbtest::Call(movie, "TimeScaleZPX").asInteger();
    }
    static std::string dir_;
};
std::string Opening::dir_;

TEST_F(Opening, NilAndEmptyOpenersGiveNil) {
    const Value block = rt().newObject("MemoryBlock", {Value::Integer(16)});
    struct Case {
        const char* what;
        std::function<Value()> open;
    } cases[] = {
        {"empty string", [] { return rbtest::Global("OpenMovieFromStringZPX", {Value::Text(""), Value::Text(""), Value::Text("")}); }},
        {"nil string", [] { return rbtest::Global("OpenMovieFromStringZPX", {Value::String({}), Value::Text(""), Value::Text("")}); }},
        {"not a movie", [] { return rbtest::Global("OpenMovieFromStringZPX", {Value::Text("no movie here"), Value::Text("x.mov"), Value::Text("video/quicktime")}); }},
        {"nil block", [] { return rbtest::Global("OpenMovieFromMemoryBlockZPX", {Value::Object({}), Value::Integer(0), Value::Integer(16), Value::Text(""), Value::Text("")}); }},
        {"size 0", [&] { return rbtest::Global("OpenMovieFromMemoryBlockZPX", {block, Value::Integer(0), Value::Integer(0), Value::Text(""), Value::Text("")}); }},
        {"past the block", [&] { return rbtest::Global("OpenMovieFromMemoryBlockZPX", {block, Value::Integer(8), Value::Integer(9), Value::Text(""), Value::Text("")}); }},
        {"negative offset", [&] { return rbtest::Global("OpenMovieFromMemoryBlockZPX", {block, Value::Integer(-1), Value::Integer(4), Value::Text(""), Value::Text("")}); }},
        {"empty URL", [] { return rbtest::Global("OpenMovieURLZPX", {Value::Text(""), Value::Integer(0)}); }},
        {"handle 0", [] { return rbtest::Global("OpenMovieHandleZPX", {Value::Integer(0)}); }},
        {"editable handle 0", [] { return rbtest::Global("OpenEditableMovieHandleZPX", {Value::Integer(0)}); }},
        {"missing file", [] { return rbtest::Call(Item("missing.mov"), "OpenAsMovieZPX"); }},
        {"text file", [] { return rbtest::Call(Item("notes.txt"), "OpenAsMovieZPX"); }},
        {"thumbnail", [] { return rbtest::Call(Item("movie.mov"), "MakeThumbnailPictureZPX"); }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.open().isNil()) << c.what;
}

// The error of a failed opener stays readable after the file is closed.
TEST_F(Opening, AFileThatHoldsNoMovieLeavesItsError) {
    EXPECT_TRUE(rbtest::Call(Item("notes.txt"), "OpenAsMovieZPX").isNil());
    EXPECT_EQ(LastError(), -2048);
    EXPECT_TRUE(rbtest::Call(Item("missing.mov"), "OpenAsMovieZPX").isNil());
    EXPECT_EQ(LastError(), -43);
}

TEST_F(Opening, FromStringAndMemoryBlockTheBytesCopied) {
    const std::string bytes = ReadAll(dir_ + "/movie.mov");
    const Value fromString = rbtest::Global("OpenMovieFromStringZPX", {Value::Bytes(bytes), Value::Text("movie.mov"), Value::Text("video/quicktime")});
    ASSERT_FALSE(fromString.isNil());
    EXPECT_NEAR(Seconds(fromString), ProbedSeconds("movie.mov"), 0.01);

    const int32_t pad = 32;
    Value block = rt().newObject("MemoryBlock", {Value::Integer(int32_t(bytes.size()) + pad)});
    std::vector<Value> at = {Value::Integer(pad), Value::Integer(int32_t(bytes.size()))};
    rt().callSetter(block, "StringValue", at, Value::Bytes(bytes));
    const Value fromBlock = rbtest::Global("OpenMovieFromMemoryBlockZPX",
                                           {block, Value::Integer(pad), Value::Integer(int32_t(bytes.size())), Value::Text(""), Value::Text("")});
    ASSERT_FALSE(fromBlock.isNil());
    // The block changes afterwards; the movie read its own copy.
    std::vector<Value> whole = {Value::Integer(0), Value::Integer(int32_t(bytes.size()) + pad)};
    rt().callSetter(block, "StringValue", whole, Value::Bytes(std::string(bytes.size() + pad, '\0')));
    EXPECT_NEAR(Seconds(fromBlock), ProbedSeconds("movie.mov"), 0.01);
    EXPECT_NE(rbtest::Call(fromBlock, "MoviePictureZPX", {Value::Double(0.5)}).isNil(), true);
}

TEST_F(Opening, HandlesBecomeHostMovies) {
    FSSpec fileSpec{};
    ASSERT_EQ(NativePathNameToFSSpec((dir_ + "/movie.mov").c_str(), &fileSpec, 0), 0);
    int16_t ref = 0;
    ASSERT_EQ(OpenMovieFile(&fileSpec, &ref, 1), 0);
    Movie a = 0, b = 0;
    ASSERT_EQ(NewMovieFromFile(&a, ref, nullptr, nullptr, 1, nullptr), 0);
    ASSERT_EQ(NewMovieFromFile(&b, ref, nullptr, nullptr, 1, nullptr), 0);
    CloseMovieFile(ref);
    const Value movie = rbtest::Global("OpenMovieHandleZPX", {Value::Integer(int32_t(a))});
    const Value editable = rbtest::Global("OpenEditableMovieHandleZPX", {Value::Integer(int32_t(b))});
    EXPECT_EQ(rt().className(movie), "Movie");
    EXPECT_EQ(rt().className(editable), "EditableMovie");
    EXPECT_NEAR(Seconds(editable), ProbedSeconds("movie.mov"), 0.01);
}

// Flags 0 and 5 open alike (5 is always added), for reading and for editing.
TEST_F(Opening, FileFlagsZeroAndFiveAlike) {
    const Value item = Item("movie.mov");
    struct Case {
        const char* method;
        std::vector<Value> args;
        const char* cls;
    } cases[] = {
        {"OpenAsMovieZPX", {}, "Movie"},
        {"OpenAsMovieWithFlagsZPX", {Value::Integer(0)}, "Movie"},
        {"OpenAsMovieWithFlagsZPX", {Value::Integer(5)}, "Movie"},
        {"OpenAsEditableMovieZPX", {}, "EditableMovie"},
        {"OpenAsEditableMovieWithFlagsZPX", {Value::Integer(0)}, "EditableMovie"},
        {"OpenAsEditableMovieWithFlagsZPX", {Value::Integer(5)}, "EditableMovie"},
    };
    for (const Case& c : cases) {
        const Value movie = rbtest::Call(item, c.method, c.args);
        ASSERT_FALSE(movie.isNil()) << c.method;
        EXPECT_EQ(rt().className(movie), c.cls) << c.method;
        EXPECT_TRUE(rbtest::Call(movie, "ActiveZPX").asBoolean()) << c.method;
        EXPECT_NEAR(Seconds(movie), ProbedSeconds("movie.mov"), 0.01) << c.method;
    }
}

TEST_F(Opening, ConnectionSpeed2800UntilSet) {
    const std::string prefs = dir_ + "/config/movietoolbox/preferences";
    std::remove(prefs.c_str());
    EXPECT_EQ(rbtest::Global("QuickTimeGetUsersConnectionSpeedZPX").asInteger(), 2800);
    for (int32_t speed : {56000, 0, -1, 2800}) {
        EXPECT_TRUE(rbtest::Global("QuickTimeSetUsersConnectionSpeedZPX", {Value::Integer(speed)}).asBoolean());
        EXPECT_EQ(rbtest::Global("QuickTimeGetUsersConnectionSpeedZPX").asInteger(), speed);
    }
    EXPECT_FALSE(ReadAll(prefs).empty());  // kept in the private configuration folder
}

TEST_F(Opening, Gestalt) {
    struct Case {
        const char* code;
        bool ok;
        int32_t result;
    } cases[] = {{"qtim", true, 0x07608000}, {"xxxx", false, 77}, {"", false, 77}, {"qt", false, 77}};
    for (const Case& c : cases) {
        std::vector<Value> args = {Value::Text(c.code), Value::Integer(77)};
        EXPECT_EQ(rt().callGlobal("GestaltZPX", args).asBoolean(), c.ok) << c.code;
        EXPECT_EQ(args[1].asInteger(), c.result) << c.code;
    }
}

TEST_F(Opening, AccessKeys) {
    auto call = [](const char* name, const char* type, int32_t flags, const std::string& key) {
        return rbtest::Global(name, {Value::Text(type), Value::Integer(flags), Value::Bytes(key)}).asInteger();
    };
    struct Case {
        const char* method;
        const char* type;
        int32_t flags;
        std::string key;
        int32_t result;
    } cases[] = {
        {"QTRegisterAccessKeyZPX", "Music", 0, "key-one", 0},
        {"QTRegisterAccessKeyZPX", "Music", 0, "key-one", 0},  // again: nothing changes
        {"QTRegisterAccessKeyZPX", "Music", 0, std::string("k\0ey", 4), 0},
        {"QTUnregisterAccessKeyZPX", "Music", 0, "key-one", 0},
        {"QTUnregisterAccessKeyZPX", "Music", 0, "key-one", -50},  // no longer there
        {"QTUnregisterAccessKeyZPX", "Music", 0, std::string("k\0ey", 4), 0},
        {"QTUnregisterAccessKeyZPX", "Other", 0, "never", -50},
    };
    for (const Case& c : cases) EXPECT_EQ(call(c.method, c.type, c.flags, c.key), c.result) << c.method << " " << c.key;
}

// 'MooV' files without asking an importer; MPEG-4 family files through the
// movie importer; still images are no movie files here (graphics importers
// are not considered) but picture files.
TEST_F(Opening, MovieAndPictureFiles) {
    struct Case {
        const char* file;
        bool movie, picture, asksImporter;
    } cases[] = {
        {"movie.mov", true, false, false}, {"movie-renamed.bin", true, false, false}, {"movie.mp4", true, false, true},
        {"sound.m4a", true, false, true},  {"clip.3gp", true, false, true},           {"still.png", false, true, true},
        {"still.jpg", false, true, true},  {"still.bmp", false, true, true},          {"still.gif", false, true, true},
        {"still.tiff", false, true, true}, {"notes.txt", false, false, true},         {"missing.mov", false, false, true},
        {"cut.png", false, false, true},  // a PNG header and nothing that decodes
    };
    for (const Case& c : cases) {
        const Value item = Item(c.file);
        const int32_t before = MovieImporterLookupCountForTesting();
        EXPECT_EQ(rbtest::Call(item, "IsMovieFileZPX").asBoolean(), c.movie) << c.file;
        EXPECT_EQ(MovieImporterLookupCountForTesting() - before, c.asksImporter ? 1 : 0) << c.file;
        EXPECT_EQ(rbtest::Call(item, "IsPictureFileZPX").asBoolean(), c.picture) << c.file;
    }
    for (const char* file : {"movie.mp4", "sound.m4a", "clip.3gp"}) {  // the importer's files open
        const Value movie = rbtest::Call(Item(file), "OpenAsMovieZPX");
        ASSERT_FALSE(movie.isNil()) << file;
        EXPECT_NEAR(Seconds(movie), ProbedSeconds(file), 0.05) << file;
    }
}

// Still images open as one-frame movies whose frame decodes to the image's size.
TEST_F(Opening, StillImagesAsOneFrameMovies) {
    for (const char* file : {"still.png", "still.jpg", "still.bmp", "still.gif", "still.tiff"}) {
        const Value movie = rbtest::Call(Item(file), "OpenAsMovieZPX");
        ASSERT_FALSE(movie.isNil()) << file;
        EXPECT_DOUBLE_EQ(Seconds(movie), 1.0) << file;
        const Value frame = rbtest::Call(movie, "MoviePictureZPX", {Value::Double(0.0)});
        ASSERT_FALSE(frame.isNil()) << file;
        EXPECT_EQ(rbtest::Get(frame, "Width").asInteger(), 64) << file;
        EXPECT_EQ(rbtest::Get(frame, "Height").asInteger(), 48) << file;
    }
    const Value fromBytes = rbtest::Global("OpenMovieFromStringZPX", {Value::Bytes(ReadAll(dir_ + "/still.png")), Value::Text("still.png"), Value::Text("image/png")});
    EXPECT_FALSE(fromBytes.isNil());
    std::string broken = ReadAll(dir_ + "/still.png");
    broken.resize(40);  // a PNG header and nothing to decode
    EXPECT_TRUE(rbtest::Global("OpenMovieFromStringZPX", {Value::Bytes(broken), Value::Text(""), Value::Text("")}).isNil());
    EXPECT_EQ(LastError(), -2048);
}

TEST_F(Opening, WithPropertiesFromVersion7) {
    const Value item = Item("movie.mov");
    struct Case {
        int32_t version;
        bool opens;
    } cases[] = {{0, true}, {0x07000000, true}, {0x06FFFFFF, false}, {0x06050000, false}};
    for (const Case& c : cases) {
        SetGestaltQuickTimeVersionForTesting(c.version);
        const Value movie = rbtest::Call(item, "OpenAsMovieWithPropertiesZPX", {Value::Boolean(true), Value::Boolean(false), Value::Integer(64)});
        EXPECT_EQ(!movie.isNil(), c.opens) << std::hex << c.version;
        if (!movie.isNil()) {
            EXPECT_TRUE(rbtest::Call(movie, "ActiveZPX").asBoolean());
            EXPECT_NEAR(Seconds(movie), ProbedSeconds("movie.mov"), 0.01);
        }
    }
    SetGestaltQuickTimeVersionForTesting(0);
    EXPECT_FALSE(rbtest::Call(item, "OpenAsMovieWithPropertiesZPX").isNil());  // the defaults
    EXPECT_TRUE(rbtest::Call(Item("notes.txt"), "OpenAsMovieWithPropertiesZPX").isNil());
}

TEST_F(Opening, MovieExtensionAndStatusFilter) {
    const Value movie = rbtest::Call(Item("movie.mov"), "OpenAsMovieZPX");
    ASSERT_FALSE(movie.isNil());
    for (const char* p : {"MovieVisualHueZPX", "MovieVisualSaturationZPX", "MovieVisualBrightnessZPX", "MovieVisualContrastZPX"}) {
        std::vector<Value> none;
        rt().callSetter(movie, p, none, Value::Single(0.5f));
        EXPECT_EQ(rbtest::Call(movie, p).asDouble(), 0.0) << p;
    }
    rbtest::Call(movie, "MoviePollZPX");
    rbtest::Global("QuickTimePollZPX");
    const Value filter = rbtest::New("QTStatusFilterZPX");
    EXPECT_EQ(rbtest::Call(filter, "Attach", {Value::Object({})}).asInteger(), -1);
    EXPECT_TRUE(rbtest::Get(filter, "Player").isNil());
    rbtest::Call(filter, "Close");
}

}  // namespace
