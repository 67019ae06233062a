// movieinfo's JSON agrees with ffprobe on a movie ffmpeg made, and its
// atom list starts the way the file does; a file that is not a movie is
// refused with a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "file/mov_file.h"
#include "oracle_support.h"
#include "rbtest/run_command.h"

using namespace mtbtest;

namespace {

const char* kSummary =
    "import json,sys\n"
    "d=json.load(sys.stdin)\n"
    "print(d['partial'], len(d['tracks']), d['atoms'][0]['type'], d['atoms'][1]['type'], d['atoms'][0]['container'], d['atoms'][1]['container'])\n"
    "for t in d['tracks']: print(t['sample_count'], t['media_time_scale'], t['descriptions'][0]['format'].replace(' ','_'))\n";

TEST(MovieInfo, JsonAgreesWithFfprobe) {
    TempDir dir;
    const std::string movie = dir.Path("m.mov");
    ASSERT_TRUE(MakeMovie(movie, "-f lavfi -i testsrc=size=32x24:rate=12:duration=1 -f lavfi -i "
                                 "sine=sample_rate=8000:duration=1 -c:v qtrle -c:a pcm_s16be -movflags +faststart -f mov"));
    const std::string script = dir.Path("summary.py");
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(kSummary, f);
    std::fclose(f);
    std::istringstream summary(rbtest::CommandOutput(std::string(MTB_MOVIEINFO) + " --json --atoms '" + movie +
                                                     "' | python3 '" + script + "'"));
    std::string partial, first, second, firstOpens, secondOpens;
    size_t tracks = 0;
    summary >> partial >> tracks >> first >> second >> firstOpens >> secondOpens;
    EXPECT_EQ(partial, "False");
    EXPECT_EQ(first, "ftyp");
    EXPECT_EQ(second, "moov");
    EXPECT_EQ(firstOpens + " " + secondOpens, "False True");  // what the atom list calls a container
    const Probe probe = RunProbe(movie);
    ASSERT_EQ(tracks, probe.streams.size());
    for (const auto& s : probe.streams) {
        int64_t samples = 0;
        std::string scale, tag;
        summary >> samples >> scale >> tag;
        EXPECT_EQ(samples, s.frames);
        EXPECT_EQ("1/" + scale, s.timeBase);
        EXPECT_EQ(tag, s.tag);
    }
}

// Flattening copies whatever file a data reference names, so movieinfo
// shows every such reference: what it names and the file it reads, or that
// it is not found; the movie's own data is not listed.
TEST(MovieInfo, ListsEveryExternalDataReference) {
    TempDir dir;
    const std::string samples = dir.Path("elsewhere.mov"), holder = dir.Path("refers.mov");
    ASSERT_TRUE(MakeMovie(samples, "-f lavfi -i testsrc=size=32x24:rate=12:duration=1 -f lavfi -i "
                                   "sine=sample_rate=8000:duration=1 -c:v qtrle -c:a pcm_s16be -f mov"));
    std::unique_ptr<mtb::Movie> movie;
    ASSERT_EQ(mtb::ReadMovieFile(samples, &movie), mtb::noErr);
    const std::string url = "file://" + samples, gone = "file://" + dir.Path("gone.mov");
    movie->tracks[0]->media->dataRefs = {mtb::DataReference{mtb::FourCC("url "), 0, {url.begin(), url.end() + 1}, nullptr}};
    movie->tracks[1]->media->dataRefs = {mtb::DataReference{mtb::FourCC("url "), 0, {gone.begin(), gone.end() + 1}, nullptr}};
    mtb::MemorySink sink;
    mtb::AtomWriter w(sink);
    mtb::WriteMovieAtom(*movie, w);
    WriteFileBytes(holder, sink.bytes());

    const std::string text = rbtest::CommandOutput(std::string(MTB_MOVIEINFO) + " '" + holder + "'");
    EXPECT_NE(text.find("  data reference 1 'url ' " + url + ": reads " + samples + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  data reference 1 'url ' " + gone + ": not found\n"), std::string::npos) << text;
    EXPECT_EQ(rbtest::CommandOutput(std::string(MTB_MOVIEINFO) + " '" + samples + "'").find("data reference"),
              std::string::npos);

    const std::string script = dir.Path("refs.py");
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs("import json,sys\n"
               "for t in json.load(sys.stdin)['tracks']:\n"
               "  for r in t['data_references']: print(r['index'], r['type'], r['names'], r['file'])\n",
               f);
    std::fclose(f);
    EXPECT_EQ(rbtest::CommandOutput(std::string(MTB_MOVIEINFO) + " --json '" + holder + "' | python3 '" + script + "'"),
              "1 url  " + url + " " + samples + "\n1 url  " + gone + " None\n");
}

TEST(MovieInfo, RefusesWhatIsNotAMovie) {
    TempDir dir;
    const std::string text = dir.Path("notes.txt");
    WriteFileBytes(text, {'h', 'e', 'l', 'l', 'o', '\n'});
    EXPECT_FALSE(mtbtest::Run(std::string(MTB_MOVIEINFO) + " '" + text + "'"));
    EXPECT_FALSE(mtbtest::Run(std::string(MTB_MOVIEINFO) + " '" + dir.Path("missing.mov") + "'"));
    EXPECT_FALSE(mtbtest::Run(std::string(MTB_MOVIEINFO)));
}

}  // namespace
