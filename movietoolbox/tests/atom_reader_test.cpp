// The atom cursor's rules against damaged and hostile headers, and the
// writer's size back-patching and 64-bit media data promotion.
#include <gtest/gtest.h>

#include "atom_bytes.h"
#include "io/atom_reader.h"
#include "io/atom_writer.h"
#include "io/byte_reader.h"

using namespace mtb;
using namespace mtbtest;

namespace {

struct Seen {
    std::string type;
    uint64_t size;
    uint32_t header;
    bool clamped;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> List(const Bytes& bytes, OSType parent, bool* malformed, AtomLimits limits = {}) {
    auto source = MakeMemorySource(bytes);
    AtomCursor c(*source, 0, source->Size(), limits, 0, parent);
    std::vector<Seen> out;
    Atom a;
    while (c.Next(&a)) out.push_back({FourCCText(a.type), a.size, a.headerSize, a.clamped});
    *malformed = c.malformed();
    return out;
}

Bytes Large(const char* type, uint64_t size, const Bytes& payload) {
    Bytes b;
    Put32(b, 1);
    PutType(b, type);
    Put64(b, size);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

struct Case {
    const char* name;
    Bytes bytes;
    OSType parent;
    std::vector<Seen> expected;
    bool malformed;
};

TEST(AtomCursor, HeaderRules) {
    const Bytes ten(10, 0);
    const Case cases[] = {
        {"size 0 runs to the end", Cat({MakeAtom("free"), RawAtom(0, "mdat", ten)}), 0,
         {{"free", 8, 8, false}, {"mdat", 18, 8, false}}, false},
        {"size 1 takes a 64-bit size", Large("mdat", 24, Bytes(8, 0)), 0, {{"mdat", 24, 16, false}}, false},
        {"size 1 below 16 ends the list", Cat({MakeAtom("free"), Large("mdat", 15, Bytes(8, 0))}), 0,
         {{"free", 8, 8, false}}, true},
        {"size 1 without room for the size", Cat({MakeAtom("free"), RawAtom(1, "mdat", Bytes(4, 0))}), 0,
         {{"free", 8, 8, false}}, true},
        {"sizes 2 to 7 end the list", Cat({MakeAtom("free"), RawAtom(5, "skip", ten)}), 0, {{"free", 8, 8, false}},
         true},
        {"a child past its parent is clamped", RawAtom(100, "mdat", ten), 0, {{"mdat", 18, 8, true}}, false},
        {"a 64-bit size past the data is clamped", Large("mdat", 1ull << 40, ten), 0, {{"mdat", 26, 16, true}},
         false},
        {"fewer than 8 bytes left end quietly", Cat({MakeAtom("free"), Bytes(7, 1)}), 0, {{"free", 8, 8, false}},
         false},
        {"udta's 32-bit zero is its terminator", Cat({MakeAtom("name", {'a'}), Bytes(4, 0)}), FourCC("udta"),
         {{"name", 9, 8, false}}, false},
        {"udta's size 0 ends it even with bytes after", Cat({MakeAtom("name"), RawAtom(0, "junk", ten)}),
         FourCC("udta"), {{"name", 8, 8, false}}, false},
        {"uuid carries a 16-byte extended type", MakeAtom("uuid", Bytes(20, 7)), 0, {{"uuid", 28, 24, false}},
         false},
        {"uuid too short for its type", MakeAtom("uuid", Bytes(10, 7)), 0, {}, true},
        {"a 'uuid' sample description is a format code", MakeAtom("uuid", Bytes(10, 7)), FourCC("stsd"),
         {{"uuid", 18, 8, false}}, false},
        {"so is a 'uuid' data reference", MakeAtom("uuid", Bytes(4, 0)), FourCC("dref"), {{"uuid", 12, 8, false}},
         false},
    };
    for (const auto& c : cases) {
        bool malformed = false;
        EXPECT_EQ(List(c.bytes, c.parent, &malformed), c.expected) << c.name;
        EXPECT_EQ(malformed, c.malformed) << c.name;
    }
}

TEST(AtomCursor, AtomCountLimitStopsTheWalk) {
    AtomLimits limits;
    limits.maxAtoms = 3;
    bool malformed = false;
    const Bytes five = Cat({MakeAtom("free"), MakeAtom("free"), MakeAtom("free"), MakeAtom("free"), MakeAtom("free")});
    auto source = MakeMemorySource(five);
    AtomCursor c(*source, 0, source->Size(), limits);
    Atom a;
    int n = 0;
    while (c.Next(&a)) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(limits.exceeded);
    (void)malformed;
}

int Depth(const AtomCursor& c) {
    AtomCursor cursor = c;
    Atom a;
    int deepest = cursor.depth();
    while (cursor.Next(&a)) deepest = std::max(deepest, Depth(cursor.Children(a)));
    return deepest;
}

TEST(AtomCursor, NestingDeeperThanTheLimitIsCut) {
    Bytes nested = MakeAtom("free");
    for (int i = 0; i < 100; ++i) nested = MakeAtom("moov", nested);
    auto source = MakeMemorySource(nested);
    AtomLimits limits;
    const int deepest = Depth(AtomCursor(*source, 0, source->Size(), limits));
    EXPECT_LE(deepest, limits.maxDepth + 1);
    EXPECT_TRUE(limits.exceeded);
}

TEST(AtomWriter, SizesAreBackPatched) {
    MemorySink sink;
    AtomWriter w(sink);
    w.Begin(FourCC("moov"));
    w.BeginFull(FourCC("mvhd"), 1, 0x000102);
    w.U32(7);
    w.End();
    w.Begin(FourCC("udta"));
    w.End();
    w.End();
    ASSERT_EQ(w.status(), noErr);
    const Bytes expected = MakeAtom("moov", Cat({MakeAtom("mvhd", {1, 0, 1, 2, 0, 0, 0, 7}), MakeAtom("udta")}));
    EXPECT_EQ(sink.bytes(), expected);
}

TEST(MediaDataAtom, SmallDataKeepsWideAndA32BitHeader) {
    MemorySink sink;
    MediaDataAtom mdat(sink);
    ASSERT_EQ(mdat.Begin(), noErr);
    ASSERT_EQ(sink.Write("abc", 3), noErr);
    ASSERT_EQ(mdat.End(), noErr);
    EXPECT_FALSE(mdat.largeHeader());
    EXPECT_EQ(sink.bytes(), Cat({MakeAtom("wide"), MakeAtom("mdat", {'a', 'b', 'c'})}));
    EXPECT_EQ(mdat.payloadStart(), 16u);
}

}  // namespace
