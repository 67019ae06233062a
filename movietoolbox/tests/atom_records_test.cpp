// The fixed-layout atom records: each writes the layout the format fixes
// (its payload size per version), reads back to the same bytes, and a table
// that declares more entries than it holds is cut to those present.
#include <gtest/gtest.h>

#include "file/atom_types.h"
#include "io/atom_reader.h"
#include "io/atom_writer.h"
#include "io/byte_reader.h"

using namespace mtb;

namespace {

template <class Record> std::vector<uint8_t> Written(const Record& record) {
    MemoryAtomWriter w;
    WriteFields(w, record);
    return w.Take();
}

// Written, read back from the payload, written again: the same bytes.
template <class Record> size_t RoundTripPayloadSize(const Record& record) {
    const std::vector<uint8_t> bytes = Written(record);
    EXPECT_GE(bytes.size(), 8u);
    Record back{};
    EXPECT_TRUE(ReadFields(ByteReader(bytes.data() + 8, bytes.size() - 8), back));
    EXPECT_EQ(Written(back), bytes) << FourCCText(record.type());
    return bytes.size() - 8;
}

MatrixRecord Skewed() {
    MatrixRecord m;
    m.m[0][1] = -5 << 16;
    m.m[2][0] = 320 << 16;
    return m;
}

TEST(AtomRecords, LayoutsAndRoundTrips) {
    for (uint8_t version : {0, 1}) {
        const uint64_t big = version ? 0x1'0000'0001ull : 0x7fff'fff0ull;
        const bool v1 = version == 1;

        MovieHeaderAtom mvhd;
        mvhd.version = version;
        mvhd.creation = big, mvhd.modification = big + 1, mvhd.timeScale = 600, mvhd.duration = big + 2;
        mvhd.preferredRate = 0x18000, mvhd.preferredVolume = -256, mvhd.matrix = Skewed();
        mvhd.posterTime = 7, mvhd.selectionDuration = 9, mvhd.nextTrackId = 4;
        EXPECT_EQ(RoundTripPayloadSize(mvhd), v1 ? 112u : 100u);

        TrackHeaderAtom tkhd;
        tkhd.version = version, tkhd.flags = 0x0f;
        tkhd.creation = big, tkhd.trackId = 3, tkhd.duration = big;
        tkhd.layer = -1, tkhd.alternateGroup = 2, tkhd.volume = 0x100, tkhd.matrix = Skewed();
        tkhd.width = 320 << 16, tkhd.height = 240 << 16;
        EXPECT_EQ(RoundTripPayloadSize(tkhd), v1 ? 96u : 84u);

        MediaHeaderAtom mdhd;
        mdhd.version = version, mdhd.duration = big, mdhd.timeScale = 2997, mdhd.language = 0x55c4;
        EXPECT_EQ(RoundTripPayloadSize(mdhd), v1 ? 36u : 24u);

        EditListAtom elst;
        elst.version = version;
        elst.entries = {{big, -1, 0x10000}, {600, 1200, 0}};
        EXPECT_EQ(RoundTripPayloadSize(elst), 8u + 2 * (v1 ? 20u : 12u));

        DecodeTimeAtom tfdt;
        tfdt.version = version, tfdt.time = big;
        EXPECT_EQ(RoundTripPayloadSize(tfdt), v1 ? 12u : 8u);
    }
    HandlerAtom hdlr;
    hdlr.componentType = FourCC("mhlr"), hdlr.subtype = FourCC("vide"), hdlr.name = {4, 'N', 'a', 'm', 'e'};
    EXPECT_EQ(RoundTripPayloadSize(hdlr), 4u + 20u + 5u);
    EXPECT_EQ(RoundTripPayloadSize(VideoMediaHeaderAtom{}), 12u);
    EXPECT_EQ(RoundTripPayloadSize(SoundMediaHeaderAtom{.balance = -3}), 8u);
    EXPECT_EQ(RoundTripPayloadSize(BaseMediaInfoAtom{.opColor = {0x8000, 0x8000, 0x8000}}), 16u);
    EXPECT_EQ(RoundTripPayloadSize(TrackExtendsAtom{.trackId = 1, .descriptionIndex = 1, .duration = 512}), 24u);

    std::vector<SampleToChunkRun> runs{{1, 10, 1}, {5, 3, 2}};
    const auto stsc = Written(SampleToChunkAtom<const std::vector<SampleToChunkRun>>(runs));
    EXPECT_EQ(stsc.size(), 8u + 8u + 2 * 12u);
    std::vector<SampleToChunkRun> back;
    SampleToChunkAtom<std::vector<SampleToChunkRun>> table(back);
    EXPECT_TRUE(ReadFields(ByteReader(stsc.data() + 8, stsc.size() - 8), table));
    EXPECT_EQ(back, runs);
}

TEST(AtomRecords, VersionZeroKeepsTheLowBitsAndMinusOne) {
    EditListAtom elst;
    elst.entries = {{600, -1, 0x10000}};
    const auto bytes = Written(elst);
    // size, type, version and flags, count, then duration, media time, rate.
    const std::vector<uint8_t> expected{0, 0, 0, 28, 'e', 'l', 's', 't', 0, 0, 0, 0, 0, 0, 0, 1,
                                        0, 0, 2, 0x58, 0xff, 0xff, 0xff, 0xff, 0, 1, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(AtomRecords, ATableDeclaringMoreThanItHoldsIsCut) {
    const std::vector<uint8_t> payload{0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0};
    std::vector<uint32_t> samples;
    SyncSampleAtom<std::vector<uint32_t>> stss(samples);
    EXPECT_FALSE(ReadFields(ByteReader(payload.data(), payload.size()), stss));
    EXPECT_EQ(samples, (std::vector<uint32_t>{7, 9}));

    MovieHeaderAtom shortHeader;
    EXPECT_FALSE(ReadFields(ByteReader(payload.data(), payload.size()), shortHeader));
}

TEST(AtomTypes, ContainersAndWhereTheirChildrenStart) {
    const struct {
        OSType code;
        int childOffset;
    } cases[] = {{FourCC("moov"), 0}, {FourCC("trak"), 0}, {FourCC("udta"), 0}, {FourCC("stsd"), 8},
                 {FourCC("dref"), 8}, {FourCC("mvhd"), -1}, {FourCC("stco"), -1}, {FourCC("zzzz"), -1}};
    for (const auto& c : cases) EXPECT_EQ(ChildOffsetOf(c.code), c.childOffset) << FourCCText(c.code);
    const AtomType* elst = FindAtomType(FourCC("elst"));
    ASSERT_NE(elst, nullptr);
    EXPECT_TRUE(elst->fixedLayout);
    EXPECT_FALSE(FindAtomType(FourCC("stsz"))->fixedLayout);
}

}  // namespace
