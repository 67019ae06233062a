// Second opinions on the files we write: mediainfo's track list agrees for
// ffmpeg's file and our flatten of it, exiftool shows the user data items
// the movie extension writes (LOOP, play, ctyp), and AtomicParsley's atom
// tree holds every atom our own walk reports, at the same place and depth.
#include <gtest/gtest.h>

#include <sstream>

#include "file/mov_file.h"
#include "movie_oracle.h"

using namespace mtb;
using namespace mtbtest;

namespace {

const char kMovie[] =
    "-f lavfi -i testsrc=size=64x48:rate=15:duration=2 -f lavfi -i sine=sample_rate=8000:duration=2 "
    "-c:v qtrle -g 5 -c:a pcm_s16be -f mov";

// mediainfo's tracks as "type format frames" lines (the General track first).
std::string MediaInfoTracks(const std::string& path) {
    std::string out;
    EXPECT_TRUE(Capture("mediainfo --Output=JSON '" + path +
                            "' | python3 -c 'import json,sys\n"
                            "for t in json.load(sys.stdin)[\"media\"][\"track\"]:\n"
                            "    print(t[\"@type\"], t.get(\"Format\"), t.get(\"FrameCount\"), t.get(\"Duration\"))'",
                        &out));
    return out;
}

struct TreeAtom {
    std::string type;
    uint64_t offset = 0, size = 0;
    int depth = 0;
    bool operator==(const TreeAtom&) const = default;
};

// AtomicParsley refuses files branded 'qt  ', so it reads a copy whose brand says 'mp42'.
std::vector<TreeAtom> AtomicParsleyTree(const std::string& path, const std::string& copy) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    EXPECT_GT(bytes.size(), 12u);
    std::copy_n("mp42", 4, bytes.begin() + 8);
    WriteFileBytes(copy, bytes);
    std::string out;
    EXPECT_TRUE(Capture("AtomicParsley '" + copy + "' -T", &out));
    std::vector<TreeAtom> tree;
    // Lines read "   Atom moov @ 1234 of size: 5678, ends @ ..."; the spaces give the depth.
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        const size_t spaces = text.find_first_not_of(' ');
        if (spaces == std::string::npos || text.compare(spaces, 5, "Atom ") != 0) continue;
        const size_t type = spaces + 5;
        const size_t offset = text.find(" @ ", type);
        const size_t size = offset == std::string::npos ? offset : text.find(" of size: ", offset);
        if (size == std::string::npos) continue;
        tree.push_back({text.substr(type, offset - type), std::stoull(text.substr(offset + 3)),
                        std::stoull(text.substr(size + 10)), spaces == 0 ? 0 : int((spaces - 1) / 4)});
    }
    return tree;
}

std::vector<TreeAtom> OurTree(const std::string& path) {
    OSErr err;
    auto source = OpenFileSource(path, &err);
    std::vector<TreeAtom> tree;
    WalkAtoms(*source, [&](const Atom& a, int depth) {
        // AtomicParsley prints the type's bytes as they are ('\xA9swr' as UTF-8 "©swr").
        std::string type;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const uint8_t c = uint8_t(a.type >> shift);
            if (c < 0x80) type.push_back(char(c));
            else type += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        }
        tree.push_back({type, a.offset, a.size, depth});
    });
    return tree;
}

class SecondOpinions : public testing::Test {
protected:
    void SetUp() override {
        original_ = dir_.Path("ffmpeg.mov");
        ASSERT_TRUE(MakeMovie(original_, kMovie));
        ASSERT_EQ(ReadMovieFile(original_, &movie_), noErr);
    }
    TempDir dir_;
    std::string original_;
    std::unique_ptr<mtb::Movie> movie_;
};

TEST_F(SecondOpinions, MediaInfoSeesTheSameTracksInOurFlatten) {
    for (bool fastStart : {true, false}) {
        const std::string ours = dir_.Path("ours.mov");
        FlattenOptions options;
        options.fastStart = fastStart;
        ASSERT_EQ(FlattenMovieToFile(*movie_, ours, options), noErr);
        const std::string theirs = MediaInfoTracks(original_);
        EXPECT_EQ(MediaInfoTracks(ours), theirs);
        const std::string video = "Video RLE " + std::to_string(movie_->tracks[0]->media->samples.sampleCount());
        EXPECT_NE(theirs.find(video), std::string::npos) << theirs;
        EXPECT_NE(theirs.find("Audio PCM"), std::string::npos) << theirs;
    }
}

TEST_F(SecondOpinions, ExifToolShowsTheUserDataItems) {
    const struct {
        uint32_t loop;
        uint8_t play;
        const char* controller;
    } cases[] = {{0, 1, "qtvr"}, {1, 2, "STpn"}};  // exiftool shows a zero byte as ""
    for (const auto& c : cases) {
        mtb::Movie edited = *movie_;
        const uint32_t loop = c.loop;
        edited.userData.Add(FourCC("LOOP"), {uint8_t(loop >> 24), uint8_t(loop >> 16), uint8_t(loop >> 8), uint8_t(loop)});
        edited.userData.Add(FourCC("play"), {c.play});
        edited.userData.Add(FourCC("ctyp"), std::vector<uint8_t>(c.controller, c.controller + 4));
        const std::string ours = dir_.Path("user_data.mov");
        ASSERT_EQ(FlattenMovieToFile(edited, ours), noErr);
        std::string out;
        ASSERT_TRUE(Capture("exiftool -a -G1 -n -u -U -b -j -UserData:all '" + ours + "'", &out));
        EXPECT_NE(out.find("\"UserData:LoopStyle\": " + std::to_string(c.loop)), std::string::npos) << out;
        EXPECT_NE(out.find(std::string("\"UserData:Unknown_play\": \"base64:") + (c.play == 1 ? "AQ==" : "Ag==")),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find(std::string("\"UserData:Unknown_ctyp\": \"") + c.controller + "\""), std::string::npos) << out;
    }
}

TEST_F(SecondOpinions, AtomicParsleyShowsTheTreeWeWrote) {
    for (bool fastStart : {true, false}) {
        const std::string ours = dir_.Path("tree.mov");
        FlattenOptions options;
        options.fastStart = fastStart;
        ASSERT_EQ(FlattenMovieToFile(*movie_, ours, options), noErr);
        const auto theirs = AtomicParsleyTree(ours, dir_.Path("tree_copy.mp4"));
        std::vector<std::string> top;
        for (const auto& a : theirs)
            if (a.depth == 0) top.push_back(a.type);
        const std::vector<std::string> layout = fastStart ? std::vector<std::string>{"ftyp", "moov", "wide", "mdat"}
                                                          : std::vector<std::string>{"ftyp", "wide", "mdat", "moov"};
        EXPECT_EQ(top, layout);
        for (const TreeAtom& a : OurTree(ours))
            EXPECT_NE(std::find(theirs.begin(), theirs.end(), a), theirs.end())
                << a.type << " @ " << a.offset << " size " << a.size << " depth " << a.depth;
    }
}

}  // namespace
