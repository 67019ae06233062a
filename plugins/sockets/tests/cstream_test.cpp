#include <gtest/gtest.h>

#include <string>

#include "core/CStream.h"

using tidewire::CStream;

namespace {

// Streams are reference counted; tests hold theirs in this.
struct Held {
    CStream* s;
    explicit Held(CStream* p = new CStream()) : s(p) {}
    ~Held() {
        if (s) s->Release();
    }
    CStream* operator->() { return s; }
};

std::string Bytes(CStream* s) { return std::string(s->View()); }

}  // namespace

TEST(CStream, NewStreamIsEmptyWithRoomFor1024) {
    Held s;
    EXPECT_EQ(s->Capacity(), 1024u);
    EXPECT_EQ(s->Size(), 0u);
    EXPECT_EQ(s->ReadBytes(4), 0u);
    EXPECT_EQ(s->Position(), 0u);
}

TEST(CStream, ValuesAreStoredLeastSignificantFirst) {
    Held s;
    s->WriteBytes(0x1234, 2);
    s->WriteBytes(0x0A0B0C0D, 4);
    EXPECT_EQ(Bytes(s.s), std::string("\x34\x12\x0D\x0C\x0B\x0A", 6));
    s->SetPosition(0);
    EXPECT_EQ(s->ReadBytes(2), 0x1234u);
    EXPECT_EQ(s->ReadBytes(4), 0x0A0B0C0Du);
    EXPECT_EQ(s->ReadBytes(1), 0u);  // nothing left: 0, no movement
    EXPECT_EQ(s->Position(), 6u);
}

TEST(CStream, GrowthDoublesOrFitsALargeWrite) {
    Held s;
    const std::string big(2000, 'x');
    s->Write(reinterpret_cast<const uint8_t*>(big.data()), 2000);
    EXPECT_EQ(s->Capacity(), 4000u);
    s->Write(reinterpret_cast<const uint8_t*>(big.data()), 2000);  // fits exactly
    EXPECT_EQ(s->Capacity(), 4000u);
    s->WriteBytes(1, 1);  // a full block doubles
    EXPECT_EQ(s->Capacity(), 8000u);
    EXPECT_EQ(s->Size(), 4001u);
}

TEST(CStream, WriteBeforeTheEndStillGrowsTheSizeAndClearsWhatItCounts) {
    Held s;
    s->Write(reinterpret_cast<const uint8_t*>("abcdefgh"), 8);
    s->SetPosition(0);
    s->Write(reinterpret_cast<const uint8_t*>("WXYZ"), 4);
    EXPECT_EQ(s->Size(), 12u);
    EXPECT_EQ(s->Position(), 4u);
    EXPECT_EQ(Bytes(s.s), std::string("WXYZefgh\0\0\0\0", 12));
}

TEST(CStream, SizeNeverOutgrowsTheBlock) {
    // A copy of 8 bytes has room for 16; repeated writes before the end must
    // still make room for the size they add.
    Held src;
    src->Write(reinterpret_cast<const uint8_t*>("12345678"), 8);
    src->SetPosition(0);
    Held copy(src->CopyOut(8));
    ASSERT_EQ(copy->Capacity(), 16u);
    for (int i = 0; i < 6; ++i) {
        copy->SetPosition(0);
        copy->Write(reinterpret_cast<const uint8_t*>("abcdefgh"), 8);
        ASSERT_LE(copy->Size(), copy->Capacity());
    }
    EXPECT_EQ(copy->Size(), 56u);
}

TEST(CStream, SetSizeCases) {
    Held s;
    s->Write(reinterpret_cast<const uint8_t*>("0123456789"), 10);
    s->SetSize(2);
    EXPECT_EQ(Bytes(s.s), "01");
    EXPECT_EQ(s->Position(), 0u);
    EXPECT_EQ(s->Capacity(), 512u);  // 2 < 1024/4: halved once
    s->SetSize(6);
    EXPECT_EQ(Bytes(s.s), std::string("01\0\0\0\0", 6));
    s->SetSize(0);
    EXPECT_EQ(s->Capacity(), 1024u);
    EXPECT_EQ(s->Size(), 0u);
}

TEST(CStream, CopyOutTakesFromThePositionWithoutMoving) {
    Held s;
    s->Write(reinterpret_cast<const uint8_t*>("abcdef"), 6);
    s->SetPosition(2);
    Held part(s->CopyOut(100));
    ASSERT_NE(part.s, nullptr);
    EXPECT_EQ(Bytes(part.s), "cdef");
    EXPECT_EQ(part->Capacity(), 8u);
    EXPECT_EQ(s->Position(), 2u);
    s->SetPosition(6);
    EXPECT_EQ(s->CopyOut(5), nullptr);
}

TEST(CStream, AppendWritesAllOfTheOtherEvenItself) {
    Held a, b;
    a->Write(reinterpret_cast<const uint8_t*>("xy"), 2);
    b->Write(reinterpret_cast<const uint8_t*>("123"), 3);
    b->SetPosition(1);
    a->Append(*b.s);
    EXPECT_EQ(Bytes(a.s), "xy123");
    a->Append(*a.s);
    EXPECT_EQ(Bytes(a.s), "xy123xy123");
}

TEST(CStream, CAndPascalStrings) {
    Held s;
    s->WriteCString(std::string_view("abc\0def", 7));
    s->WritePString("abc");
    s->WritePString("");
    EXPECT_EQ(Bytes(s.s), std::string("abc\0\x03" "abc\0", 9));
    s->SetPosition(0);
    std::string_view t;
    ASSERT_TRUE(s->ReadCString(&t));
    EXPECT_EQ(t, "abc");
    ASSERT_TRUE(s->ReadPString(&t));
    EXPECT_EQ(t, "abc");
    ASSERT_TRUE(s->ReadPString(&t));
    EXPECT_EQ(t, "");
    EXPECT_FALSE(s->ReadPString(&t));
    EXPECT_FALSE(s->ReadCString(&t));

    Held longText;
    longText->WritePString(std::string(300, 'q'));
    EXPECT_EQ(longText->Size(), 256u);
    EXPECT_EQ(longText->Bytes()[0], 255);

    Held cut;
    cut->Write(reinterpret_cast<const uint8_t*>("\x05" "ab"), 3);
    cut->SetPosition(0);
    EXPECT_FALSE(cut->ReadPString(&t));
    EXPECT_EQ(cut->Position(), 0u);
}

TEST(BaseObject, ReleaseAtZeroDoesNothing) {
    auto* s = new CStream();
    s->Retain();
    EXPECT_EQ(s->RefCount(), 2u);
    s->Release();
    EXPECT_EQ(s->RefCount(), 1u);
    s->Release();  // destroyed; the sanitizers catch a fault here
}
