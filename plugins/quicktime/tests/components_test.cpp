// QTComponentInformationZPX over the toolbox's registry: the first
// 'imdc' is the first image decompressor, the walk ends with false and ID 0
// and then starts again, counts agree with the walks, versions of open
// components; every libavcodec decompressor named is a video decoder that
// ffmpeg lists; the registry's own rules through the toolbox calls.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "movietoolbox/components.h"
#include "movietoolbox/movie_drawing.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/standard_compression.h"
#include "rbtest/host_runtime.h"
#include "rbtest/run_command.h"

// libavcodec decodes on threads of its own whose synchronisation the thread
// sanitizer cannot see (the libraries are not instrumented).
extern "C" const char* __tsan_default_suppressions() { return "race:libavcodec.so\nrace:libavutil.so\n"; }

namespace {

using rbhost::Value;

class Components : public rbtest::HostTest {
protected:
    Components() : HostTest({.plugins = {"ZPXQuickTimePlugin"}}) {}
    static std::string Text(const Value& info, const char* p) { return rbtest::Bytes(rbtest::Get(info, p)); }
};

TEST_F(Components, FirstDecompressorAndTheWalkToItsEnd) {
    ComponentDescription imdc{kDecompressorComponentType, 0, 0, 0, 0};
    const Component first = FindNextComponent(0, &imdc);
    ASSERT_NE(first, 0u);

    const Value info = rbtest::New("QTComponentInformationZPX");
    EXPECT_EQ(rbtest::Get(info, "ID").asInteger(), 0);
    ASSERT_TRUE(rbtest::Call(info, "NextComponentOfType", {Value::Text("imdc")}).asBoolean());
    EXPECT_EQ(uint32_t(rbtest::Get(info, "ID").asInteger()), first);
    EXPECT_EQ(Text(info, "Type"), "imdc");
    EXPECT_EQ(Text(info, "SubType"), "raw ");
    EXPECT_EQ(Text(info, "Manufacturer"), "mtbx");
    EXPECT_EQ(Text(info, "Name"), "None");
    EXPECT_EQ(rbtest::ReadString(rbtest::Get(info, "Name")).encoding, 0u);  // Mac Roman
    EXPECT_GT(rbtest::Call(info, "GetComponentVersion").asInteger(), 0);

    int32_t walked = 1;
    std::set<std::string> subtypes = {"raw "};
    while (rbtest::Call(info, "NextComponentOfType", {Value::Text("imdc")}).asBoolean()) {
        ++walked;
        EXPECT_EQ(Text(info, "Type"), "imdc");
        EXPECT_TRUE(subtypes.insert(Text(info, "SubType")).second) << "twice: " << Text(info, "SubType");
    }
    EXPECT_EQ(rbtest::Get(info, "ID").asInteger(), 0);
    EXPECT_TRUE(rbtest::IsNilString(rbtest::Get(info, "Name")));
    EXPECT_EQ(rbtest::Call(info, "GetComponentVersion").asInteger(), 0);  // nothing to open
    EXPECT_EQ(walked, rbtest::Call(info, "CountComponentsOfType", {Value::Text("imdc")}).asInteger());
    EXPECT_GT(walked, 10);
    for (const char* ours : {"raw ", "rle ", "jpeg", "avc1", "mp4v"}) EXPECT_TRUE(subtypes.count(ours)) << ours;

    // After the end the walk starts again from the first.
    ASSERT_TRUE(rbtest::Call(info, "NextComponentOfType", {Value::Text("imdc")}).asBoolean());
    EXPECT_EQ(uint32_t(rbtest::Get(info, "ID").asInteger()), first);
    rbtest::Call(info, "Close");
    for (const char* p : {"Name", "Info", "Type", "SubType", "Manufacturer"})
        EXPECT_TRUE(rbtest::IsNilString(rbtest::Get(info, p))) << p;
}

TEST_F(Components, CountsAgreeWithTheWalks) {
    const Value info = rbtest::New("QTComponentInformationZPX");
    std::map<std::string, int32_t> byType;
    int32_t all = 0;
    while (rbtest::Call(info, "NextComponent").asBoolean()) {
        ++all;
        ++byType[Text(info, "Type")];
        EXPECT_FALSE(Text(info, "Name").empty());
        EXPECT_FALSE(Text(info, "Info").empty());
        EXPECT_EQ(Text(info, "SubType").size(), 4u);
    }
    EXPECT_EQ(all, rbtest::Call(info, "CountComponents").asInteger());
    for (const auto& [type, n] : byType)
        EXPECT_EQ(n, rbtest::Call(info, "CountComponentsOfType", {Value::Text(type)}).asInteger()) << type;
    for (const char* type : {"imdc", "imco", "eat ", "spit", "grip", "dhlr", "mhlr", "clok", "scdi"})
        EXPECT_GT(byType[type], 0) << type;
    EXPECT_EQ(byType["imco"], 3);
    EXPECT_EQ(byType["dhlr"], 4);
    EXPECT_EQ(rbtest::Call(info, "CountComponentsOfType", {Value::Text("zzzz")}).asInteger(), 0);
    EXPECT_FALSE(rbtest::Call(info, "NextComponentOfType", {Value::Text("zzzz")}).asBoolean());
}

// Setting ID moves the walk; an ID that names no component ends it.
TEST_F(Components, AssigningTheIdMovesTheWalk) {
    const Value info = rbtest::New("QTComponentInformationZPX");
    ASSERT_TRUE(rbtest::Call(info, "NextComponentOfType", {Value::Text("dhlr")}).asBoolean());
    ASSERT_TRUE(rbtest::Call(info, "NextComponentOfType", {Value::Text("dhlr")}).asBoolean());
    const int32_t second = rbtest::Get(info, "ID").asInteger();
    const std::string secondName = Text(info, "Name");
    rbtest::Set(info, "ID", Value::Integer(0));
    ASSERT_TRUE(rbtest::Call(info, "NextComponentOfType", {Value::Text("dhlr")}).asBoolean());
    EXPECT_NE(Text(info, "Name"), secondName);
    rbtest::Set(info, "ID", Value::Integer(second));
    ASSERT_TRUE(rbtest::Call(info, "NextComponentOfType", {Value::Text("dhlr")}).asBoolean());
    EXPECT_EQ(Text(info, "SubType"), "alis");  // the one after the second
    rbtest::Set(info, "ID", Value::Integer(0x7FFFFFF0));
    EXPECT_FALSE(rbtest::Call(info, "NextComponent").asBoolean());
    EXPECT_EQ(rbtest::Get(info, "ID").asInteger(), 0);
}

// Each libavcodec decompressor says which decoder it is; ffmpeg lists each as a video decoder.
TEST_F(Components, EveryLibavDecompressorDecodes) {
    const std::string decoders = rbtest::CommandOutput("ffmpeg -hide_banner -decoders");
    ASSERT_NE(decoders.find("h264"), std::string::npos);
    ComponentDescription lavc{kDecompressorComponentType, 0, kLibavManufacturer, 0, 0};
    int32_t n = 0;
    for (Component c = FindNextComponent(0, &lavc); c; c = FindNextComponent(c, &lavc), ++n) {
        Handle name = NewHandle(0), info = NewHandle(0);
        ComponentDescription cd{};
        ASSERT_EQ(GetComponentInfo(c, &cd, name, info, nullptr), 0);
        const std::string text(*info + 1, uint8_t(**info));
        const std::string prefix = "libavcodec decoder ";
        ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
        const std::string decoder = text.substr(prefix.size());
        // A line " V..... name   Long name" of ffmpeg's list.
        bool listed = false;
        for (size_t at = decoders.find(" " + decoder + " "); at != std::string::npos && !listed;
             at = decoders.find(" " + decoder + " ", at + 1)) {
            const size_t line = decoders.rfind('\n', at) + 1;
            listed = decoders.compare(line, 2, " V") == 0 && at == line + 7;
        }
        EXPECT_TRUE(listed) << decoder;
        DisposeHandle(name);
        DisposeHandle(info);
    }
    EXPECT_EQ(n, CountComponents(&lavc));
    EXPECT_GT(n, 10);
}

// Movies ffmpeg writes with libavcodec formats: each format's decompressor
// is listed under the code ffmpeg writes, and the frame decodes.
TEST(ComponentRegistry, ListedDecompressorsDecodeFfmpegMovies) {
    const std::string dir = ::testing::TempDir() + "/quicktime_decompressors_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    struct Case {
        const char* encoder;
        const char* code;
    } cases[] = {{"mpeg4", "mp4v"}, {"png", "png "}, {"h263", "h263"}, {"svq1", "SVQ1"}, {"cinepak", "cvid"}, {"tiff", "tiff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoder);
        const std::string file = dir + "/" + c.encoder + ".mov";
        ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=176x144:rate=5 -frames:v 3 -c:v " +
                               std::string(c.encoder) + " '" + file + "'").c_str()),
                  0);
        const OSType code = OSType(uint8_t(c.code[0])) << 24 | OSType(uint8_t(c.code[1])) << 16 |
                            OSType(uint8_t(c.code[2])) << 8 | uint8_t(c.code[3]);
        ComponentDescription want{kDecompressorComponentType, code, kLibavManufacturer, 0, 0};
        EXPECT_NE(FindNextComponent(0, &want), 0u);
        FSSpec fileSpec{};
        ASSERT_EQ(NativePathNameToFSSpec(file.c_str(), &fileSpec, 0), 0);
        int16_t ref = 0;
        ASSERT_EQ(OpenMovieFile(&fileSpec, &ref, 1), 0);
        Movie m = 0;
        ASSERT_EQ(NewMovieFromFile(&m, ref, nullptr, nullptr, 1, nullptr), 0);
        CloseMovieFile(ref);
        PicHandle pict = GetMoviePict(m, 0);
        EXPECT_NE(pict, nullptr) << GetMoviesError();
        if (pict) KillPicture(pict);
        DisposeMovie(m);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(ComponentRegistry, InstancesVersionsAndBadIds) {
    EXPECT_EQ(FindNextComponent(0x7FFFFFF0, nullptr), 0u);  // an unknown previous ends the walk
    EXPECT_EQ(GetComponentInfo(0, nullptr, nullptr, nullptr, nullptr), -3000);
    EXPECT_EQ(OpenComponent(0), 0u);
    EXPECT_EQ(GetComponentVersion(0), -3000);

    const Component sc = FindNextComponent(0, nullptr) ? mtb::FindComponentOf(StandardCompressionType, StandardCompressionSubType) : 0;
    ASSERT_NE(sc, 0u);
    const ComponentInstance ci = OpenComponent(sc);  // a real standard compression instance
    ASSERT_NE(ci, 0u);
    SCSpatialSettings s{};
    EXPECT_EQ(SCGetInfo(ci, scSpatialSettingsType, &s), 0);
    EXPECT_EQ(GetComponentVersion(ci), 0x00010000);
    EXPECT_EQ(GetComponentFromInstance(ci), sc);
    EXPECT_EQ(CloseComponent(ci), 0);
    EXPECT_EQ(CloseComponent(ci), -3000);

    const Component clock = mtb::FindComponentOf(kClockComponentType, 0x6D696372);
    EXPECT_EQ(CloseComponent(clock), -3000);  // a component is not an instance: it stays
    EXPECT_EQ(FindNextComponent(0, nullptr) != 0 && mtb::IsRegisteredComponent(clock), true);
    const ComponentInstance a = OpenComponent(clock), b = OpenComponent(clock);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetComponentVersion(a), 0x00010000);
    EXPECT_EQ(CloseComponent(a), 0);
    EXPECT_EQ(GetComponentVersion(a), -3000);
    EXPECT_EQ(GetComponentVersion(b), 0x00010000);
    EXPECT_EQ(CloseComponent(b), 0);

    // Flags under the mask: only the image importers among the movie importers.
    ComponentDescription images{kMovieImportType, 0, 0, movieImportViaGraphicsImporterFlag, movieImportViaGraphicsImporterFlag};
    EXPECT_EQ(CountComponents(&images), 5);
    ComponentDescription files{kMovieImportType, 0, 0, 0, movieImportViaGraphicsImporterFlag};
    EXPECT_EQ(CountComponents(&files), 2);
}

}  // namespace
