// Fragmented movies: files ffmpeg writes in fragments open with every packet
// ffprobe reports (times, sizes, positions, key flags, durations), flatten
// to ordinary movies that ffprobe reads with the same packets, and damaged
// fragments give a partial movie, never a crash.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "hostile_support.h"

using namespace mtb;
using namespace mtbtest;

namespace {

struct Source {
    const char* name;
    const char* arguments;
    bool compositionOffsets = false;
};

#define MTB_CONTENT                                                                                    \
    "-f lavfi -i testsrc=size=64x48:rate=15:duration=3 -f lavfi -i sine=frequency=440:sample_rate=8000:" \
    "duration=3 -c:v mpeg4 -g 5 -c:a aac "

// Fragments after an empty movie atom, with data offsets from the track
// fragment's base or from the 'moof', and a movie atom holding the first
// fragment's samples; B-frames give composition offsets.
const Source kSources[] = {
    {"empty_moov", MTB_CONTENT "-bf 0 -movflags frag_keyframe+empty_moov -f mov"},
    {"default_base_moof", MTB_CONTENT "-bf 0 -movflags frag_keyframe+empty_moov+default_base_moof -f mov"},
    {"samples_in_moov", MTB_CONTENT "-bf 0 -movflags frag_keyframe -f mov"},
    {"composition_offsets", MTB_CONTENT "-bf 2 -movflags frag_keyframe+empty_moov -f mov", true},
    {"jpeg_pcm",
     "-f lavfi -i testsrc=size=48x32:rate=25:duration=1.2 -f lavfi -i sine=sample_rate=11025:duration=1.2 "
     "-c:v mjpeg -q:v 5 -c:a pcm_s16le -ac 2 -movflags frag_keyframe+empty_moov -f mov"},
};

// ffprobe's frame count of a fragmented stream is that of the movie atom
// alone (none when it is empty); the packets stand for it.
Probe WithPacketCounts(Probe probe) {
    for (auto& s : probe.streams) s.frames = int64_t(probe.PacketsOf(s.index).size());
    return probe;
}

// Each stream's packet times counted from its first decode time.
Probe FromFirstDecodeTime(Probe probe) {
    std::map<int, int64_t> first;
    for (auto& p : probe.packets) {
        const int64_t start = first.try_emplace(p.stream, p.dts).first->second;
        p.dts -= start;
        p.pts -= start;
    }
    return probe;
}

size_t CountAtoms(const Bytes& file, const char* type) {
    size_t n = 0;
    while (FindAtom(file, type, int(n)).type != 0) ++n;
    return n;
}

class FragmentOracleTest : public testing::TestWithParam<Source> {
protected:
    void SetUp() override {
        original_ = dir_.Path(std::string(GetParam().name) + ".mov");
        ASSERT_TRUE(MakeMovie(original_, GetParam().arguments));
        ASSERT_GT(CountAtoms(ReadFileBytes(original_), "moof"), 1u);
        ASSERT_EQ(ReadMovieFile(original_, &movie_), noErr);
    }
    TempDir dir_;
    std::string original_;
    std::unique_ptr<Movie> movie_;
};

TEST_P(FragmentOracleTest, OpensWithEveryPacketFfprobeReports) {
    EXPECT_EQ(CompareWithProbe(*movie_, WithPacketCounts(RunProbe(original_)), false), "");
    EXPECT_GT(movie_->problems.fragments, 1u);
    EXPECT_EQ(movie_->problems.damagedFragments, 0u);
    EXPECT_EQ(movie_->problems.clampedTracks, 0u);
    EXPECT_FALSE(movie_->problems.partial);
}

TEST_P(FragmentOracleTest, FlattensToAnOrdinaryMovieWithTheSamePackets) {
    const std::string ours = dir_.Path("flat.mov");
    ASSERT_EQ(FlattenMovieToFile(*movie_, ours), noErr);
    const Bytes flat = ReadFileBytes(ours);
    EXPECT_EQ(CountAtoms(flat, "moof") + CountAtoms(flat, "mvex"), 0u);
    std::unique_ptr<Movie> again;
    ASSERT_EQ(ReadMovieFile(ours, &again), noErr);
    EXPECT_EQ(again->problems.fragments, 0u);
    EXPECT_EQ(CompareSamples(*movie_, *again), "");
    // With composition offsets and an edit list, ffmpeg starts the presentation
    // at 0 (moving decode times back and shortening the first packet): times
    // then count from the first decode time and durations stay out.
    const bool shifted = GetParam().compositionOffsets;
    const Probe flatProbe = shifted ? FromFirstDecodeTime(RunProbe(ours)) : RunProbe(ours);
    EXPECT_EQ(CompareWithProbe(*again, flatProbe, !shifted), "");
    // ffprobe's own packets of both files agree but for their positions (and
    // the durations it derives for fragments).
    std::vector<ProbePacket> a = FromFirstDecodeTime(RunProbe(original_)).packets;
    std::vector<ProbePacket> b = FromFirstDecodeTime(flatProbe).packets;
    ASSERT_EQ(a.size(), b.size());
    const auto byStreamAndTime = [](const ProbePacket& x, const ProbePacket& y) {
        return std::tie(x.stream, x.dts) < std::tie(y.stream, y.dts);
    };
    std::stable_sort(a.begin(), a.end(), byStreamAndTime);
    std::stable_sort(b.begin(), b.end(), byStreamAndTime);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i].pos = b[i].pos = 0;
        a[i].duration = b[i].duration = 0;
        ASSERT_EQ(a[i], b[i]) << "packet " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, FragmentOracleTest, testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

class FragmentDamageTest : public testing::Test {
protected:
    void SetUp() override {
        TempDir dir;
        const std::string path = dir.Path("f.mov");
        ASSERT_TRUE(MakeMovie(path, kSources[0].arguments));
        good_ = ReadFileBytes(path);
        ASSERT_EQ(Open(good_, &reference_), noErr);
        ASSERT_EQ(reference_->tracks.size(), 2u);
    }
    uint32_t Samples(const Movie& m, size_t track) const { return m.tracks.at(track)->media->samples.sampleCount(); }
    // The declared sample count of the `nth` run in the file.
    uint32_t RunCount(int nth) const {
        const Atom run = FindAtom(good_, "trun", nth);
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n = (n << 8) | good_[run.payloadOffset() + 4 + i];
        return n;
    }
    Bytes good_;
    std::unique_ptr<Movie> reference_;
};

// Runs in file order: the first fragment's video then sound, then the next fragment's.
constexpr int kSecondVideoRun = 2;

TEST_F(FragmentDamageTest, CountPastTheRunKeepsTheEntriesItHolds) {
    Bytes b = good_;
    Patch32(b, FindAtom(b, "trun", kSecondVideoRun).payloadOffset() + 4, 0xffffffff);
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(Open(b, &movie), noErr);
    EXPECT_EQ(CompareSamples(*reference_, *movie), "");
    EXPECT_EQ(movie->problems.damagedFragments, 1u);
    EXPECT_EQ(movie->problems.clampedTracks, 1u);
    EXPECT_TRUE(movie->tracks[0]->media->tableClamped);
    EXPECT_FALSE(movie->tracks[1]->media->tableClamped);
}

TEST_F(FragmentDamageTest, OffsetPastTheDataDropsTheRun) {
    Bytes b = good_;
    Patch32(b, FindAtom(b, "trun", kSecondVideoRun).payloadOffset() + 8, 0x7fffffff);
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(Open(b, &movie), noErr);
    const uint32_t dropped = RunCount(kSecondVideoRun);
    const uint32_t before = RunCount(0);
    ASSERT_EQ(Samples(*movie, 0), Samples(*reference_, 0) - dropped);
    EXPECT_EQ(Samples(*movie, 1), Samples(*reference_, 1));
    EXPECT_EQ(movie->problems.damagedFragments, 1u);
    EXPECT_TRUE(movie->tracks[0]->media->tableClamped);
    // The next fragment's decode time bridges the gap: its samples keep their times and bytes.
    SampleInfo got, want;
    ASSERT_TRUE(movie->tracks[0]->media->samples.Info(before + 1, &got));
    ASSERT_TRUE(reference_->tracks[0]->media->samples.Info(before + dropped + 1, &want));
    EXPECT_EQ(got.decodeTime, want.decodeTime);
    EXPECT_EQ(got.offset, want.offset);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(movie->tracks[0]->media->duration, reference_->tracks[0]->media->duration);
    Exercise(*movie);
}

TEST_F(FragmentDamageTest, FragmentOfAnUnknownTrackIsSkipped) {
    Bytes b = good_;
    Patch32(b, FindAtom(b, "tfhd", 0).payloadOffset() + 4, 99);
    std::unique_ptr<Movie> movie;
    ASSERT_EQ(Open(b, &movie), noErr);
    EXPECT_EQ(Samples(*movie, 0), Samples(*reference_, 0) - RunCount(0));
    EXPECT_EQ(Samples(*movie, 1), Samples(*reference_, 1));
    EXPECT_EQ(movie->problems.damagedFragments, 1u);
    ASSERT_EQ(movie->tracks.size(), 2u);
    Exercise(*movie);
}

// A fragment written by hand after ffmpeg's empty movie atom, for the fields
// ffmpeg leaves out: per-sample flags, a run that continues after the one
// before it, a track fragment based where the previous one's data ends, and
// negative composition offsets (version 1).
TEST_F(FragmentDamageTest, HandWrittenFragmentUsesEveryField) {
    const Bytes head(good_.begin(), good_.begin() + long(FindAtom(good_, "moof").offset));
    const auto full = [](uint32_t versionAndFlags, std::initializer_list<uint32_t> fields) {
        Bytes b;
        Put32(b, versionAndFlags);
        for (uint32_t f : fields) Put32(b, f);
        return b;
    };
    constexpr uint32_t kNonSync = 0x00010000;
    const auto makeMoof = [&](uint32_t videoDataOffset) {
        const Bytes video = MakeAtom("traf", Cat({MakeAtom("tfhd", full(0x000038, {1, 100, 10, kNonSync})),
                                                  MakeAtom("trun", full(0x000401, {2, videoDataOffset, 0, kNonSync})),
                                                  MakeAtom("trun", full(0x000000, {3}))}));
        const Bytes sound = MakeAtom("traf", Cat({MakeAtom("tfhd", full(0x000018, {2, 50, 4})),
                                                  MakeAtom("trun", full(0x01000900, {2, 60, uint32_t(-5), 40, 0}))}));
        return MakeAtom("moof", Cat({MakeAtom("mfhd", full(0, {1})), video, sound}));
    };
    const uint32_t moofSize = uint32_t(makeMoof(0).size());
    Bytes data;
    for (int i = 0; i < 58; ++i) data.push_back(uint8_t(i));
    const Bytes file = Cat({head, makeMoof(moofSize + 8), MakeAtom("mdat", data)});
    const uint64_t dataStart = head.size() + moofSize + 8;

    std::unique_ptr<Movie> movie;
    ASSERT_EQ(Open(file, &movie), noErr);
    EXPECT_EQ(movie->problems.fragments, 1u);
    EXPECT_EQ(movie->problems.damagedFragments, 0u);
    struct Expected {
        size_t track;
        uint32_t number;
        TimeValue64 time;
        uint32_t duration;
        int32_t composition;
        uint32_t size;
        uint64_t offset;
        bool sync;
    };
    const Expected expected[] = {
        {0, 1, 0, 100, 0, 10, 0, true},    {0, 2, 100, 100, 0, 10, 10, false}, {0, 3, 200, 100, 0, 10, 20, false},
        {0, 4, 300, 100, 0, 10, 30, false}, {0, 5, 400, 100, 0, 10, 40, false}, {1, 1, 0, 60, -5, 4, 50, true},
        {1, 2, 60, 40, 0, 4, 54, true},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << "track " << e.track << " sample " << e.number);
        const Media& media = *movie->tracks.at(e.track)->media;
        SampleInfo info;
        ASSERT_TRUE(media.samples.Info(e.number, &info));
        EXPECT_EQ(info.decodeTime, e.time);
        EXPECT_EQ(info.duration, e.duration);
        EXPECT_EQ(info.compositionOffset, e.composition);
        EXPECT_EQ(info.size, e.size);
        EXPECT_EQ(info.offset, dataStart + e.offset);
        EXPECT_EQ(info.sync, e.sync);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(media.ReadSample(e.number, &bytes), noErr);
        EXPECT_EQ(bytes.front(), uint8_t(e.offset));
    }
    EXPECT_EQ(Samples(*movie, 0), 5u);
    EXPECT_EQ(movie->tracks[0]->media->samples.chunkCount(), 2u) << "a run is a chunk";
    EXPECT_EQ(movie->tracks[0]->media->duration, 500);
    EXPECT_EQ(Samples(*movie, 1), 2u);
    // A skipped track fragment still ends where its data does.
    Bytes unknown = file;
    Patch32(unknown, FindAtom(unknown, "tfhd").payloadOffset() + 4, 99);
    ASSERT_EQ(Open(unknown, &movie), noErr);
    EXPECT_EQ(movie->problems.damagedFragments, 1u);
    EXPECT_EQ(Samples(*movie, 0), 0u);
    SampleInfo sound;
    ASSERT_TRUE(movie->tracks[1]->media->samples.Info(1, &sound));
    EXPECT_EQ(sound.offset, dataStart + 50);
    // A run with every field from the defaults is bounded by the data after it.
    const Bytes cut(file.begin(), file.end() - 8 - 10);
    ASSERT_EQ(Open(cut, &movie), noErr);
    EXPECT_EQ(Samples(*movie, 0), 4u);
    EXPECT_GE(movie->problems.damagedFragments, 1u);
}

TEST_F(FragmentDamageTest, CutFilesOpenPartial) {
    const Atom firstFragment = FindAtom(good_, "moof");
    for (size_t cut = firstFragment.offset; cut < good_.size(); cut += 37) {
        SCOPED_TRACE(cut);
        const Bytes b(good_.begin(), good_.begin() + long(cut));
        std::unique_ptr<Movie> movie;
        ASSERT_EQ(Open(b, &movie), noErr) << "the movie atom is whole";
        EXPECT_LE(Samples(*movie, 0), Samples(*reference_, 0));
        Exercise(*movie);
        if (HasFatalFailure()) return;
    }
}

TEST_F(FragmentDamageTest, CorruptedFragmentsNeverCrash) {
    std::mt19937 rng(4321);
    const uint32_t extremes[] = {0, 1, 7, 8, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffff0};
    // Corruption lands in the fragments' headers (the first few hundred bytes of each).
    std::vector<Atom> fragments;
    for (int i = 0; FindAtom(good_, "moof", i).type != 0; ++i) fragments.push_back(FindAtom(good_, "moof", i));
    ASSERT_GT(fragments.size(), 2u);
    for (int round = 0; round < 800; ++round) {
        Bytes b = good_;
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            const Atom& f = fragments[rng() % fragments.size()];
            const uint64_t at = f.offset + rng() % (f.size - 4);
            if (rng() % 2) Patch32(b, at & ~uint64_t(3), extremes[rng() % std::size(extremes)]);
            else b[at] = uint8_t(rng());
        }
        std::unique_ptr<Movie> movie;
        ASSERT_EQ(Open(b, &movie), noErr) << "round " << round;
        Exercise(*movie);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

}  // namespace
