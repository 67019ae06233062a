// SuperStreamZPX through the host: byte orders, strings, substreams, ranges.
#include <gtest/gtest.h>

#include "socket_host.h"

using namespace sockettest;

namespace {

Value NewStream() { return Rt().newObject("SuperStreamZPX"); }

std::string Contents(const Value& s) {
    const int32_t keep = Get(s, "Position").asInteger();
    Set(s, "Position", Value::Integer(0));
    std::string bytes(Call(s, "ReadString", {Get(s, "Size")}).bytes());
    Set(s, "Position", Value::Integer(keep));
    return bytes;
}

}  // namespace

TEST(SuperStream, NewStream) {
    Value s = NewStream();
    EXPECT_EQ(Get(s, "Size").asInteger(), 0);
    EXPECT_EQ(Get(s, "Position").asInteger(), 0);
    EXPECT_TRUE(Get(s, "BOF").asBoolean());
    EXPECT_TRUE(Get(s, "EOF").asBoolean());
    EXPECT_FALSE(Get(s, "LittleEndian").asBoolean());
    EXPECT_EQ(Call(s, "ReadLong").asInteger(), 0);
}

TEST(SuperStream, WritesAndTheirBytes) {
    struct Case {
        const char* method;
        Value value;
        bool little;
        std::string bytes;
    } cases[] = {
        {"WriteShort", Value::Integer(0x1234), false, "\x12\x34"},
        {"WriteShort", Value::Integer(0x1234), true, "\x34\x12"},
        {"WriteUnsignedShort", Value::Integer(0xABCD), false, "\xAB\xCD"},
        {"WriteLong", Value::Integer(0x01020304), false, "\x01\x02\x03\x04"},
        {"WriteLong", Value::Integer(0x01020304), true, "\x04\x03\x02\x01"},
        {"WriteByte", Value::Integer(0x1FF), false, "\xFF"},
        {"WriteUnsignedByte", Value::Integer(65), false, "A"},
        {"WriteSingle", Value::Single(1.0f), false, std::string("\x00\x00\x80\x3F", 4)},
        {"WriteSingle", Value::Single(1.0f), true, std::string("\x00\x00\x80\x3F", 4)},
        {"WriteDouble", Value::Double(1.0), false, std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8)},
        {"WriteCString", Value::Text("abc"), false, std::string("abc\0", 4)},
        {"WriteCString", Value(), false, std::string("\0", 1)},
        {"WritePString", Value::Text("abc"), false, "\x03" "abc"},
        {"WritePString", Value(), false, std::string("\0", 1)},
        {"WriteString", Value::Text("xyz"), false, "xyz"},
        {"WriteString", Value(), false, ""},
    };
    for (const Case& c : cases) {
        Value s = NewStream();
        Set(s, "LittleEndian", Value::Boolean(c.little));
        Call(s, c.method, {c.value});
        EXPECT_EQ(Contents(s), c.bytes) << c.method << " little=" << c.little;
        EXPECT_EQ(Get(s, "Position").asInteger(), static_cast<int32_t>(c.bytes.size())) << c.method;
    }
}

TEST(SuperStream, ReadsBackInEitherOrder) {
    for (bool little : {false, true}) {
        Value s = NewStream();
        Set(s, "LittleEndian", Value::Boolean(little));
        Call(s, "WriteShort", {Value::Integer(0x1234)});
        Call(s, "WriteShort", {Value::Integer(-2)});
        Call(s, "WriteLong", {Value::Integer(-123456789)});
        Call(s, "WriteSingle", {Value::Single(2.5f)});
        Call(s, "WriteDouble", {Value::Double(-0.125)});
        Call(s, "WriteByte", {Value::Integer(-5)});
        Set(s, "Position", Value::Integer(0));
        EXPECT_EQ(Call(s, "ReadUnsignedShort").asInteger(), 4660);
        EXPECT_EQ(Call(s, "ReadShort").asInteger(), -2);
        Set(s, "Position", Value::Integer(2));
        EXPECT_EQ(Call(s, "ReadUnsignedShort").asInteger(), 65534);
        EXPECT_EQ(Call(s, "ReadLong").asInteger(), -123456789);
        EXPECT_EQ(Call(s, "ReadSingle").asDouble(), 2.5);
        EXPECT_EQ(Call(s, "ReadDouble").asDouble(), -0.125);
        const int32_t at = Get(s, "Position").asInteger();
        EXPECT_EQ(Call(s, "ReadByte").asInteger(), -5);
        Set(s, "Position", Value::Integer(at));
        EXPECT_EQ(Call(s, "ReadUnsignedByte").asInteger(), 251);
        EXPECT_TRUE(Get(s, "EOF").asBoolean());
        EXPECT_EQ(Call(s, "ReadDouble").asDouble(), 0.0);  // nothing left
        EXPECT_EQ(Get(s, "Position").asInteger(), at + 1);
    }
}

TEST(SuperStream, StringReads) {
    Value s = NewStream();
    Call(s, "WriteString", {Value::Text("abcd")});
    Set(s, "Position", Value::Integer(0));
    Value ab = Call(s, "ReadString", {Value::Integer(2)});
    EXPECT_EQ(ab.bytes(), "ab");
    EXPECT_EQ(ab.asStr().encoding(), 0xFFFFu);
    EXPECT_EQ(Get(s, "Position").asInteger(), 0);
    EXPECT_TRUE(Call(s, "ReadString", {Value::Integer(5)}).asStr().isNil());
    EXPECT_TRUE(Call(s, "ReadString", {Value::Integer(0)}).asStr().isNil());
    EXPECT_TRUE(Call(s, "ReadString", {Value::Integer(-1)}).asStr().isNil());

    Value t = NewStream();
    Call(t, "WriteCString", {Value::Text("hi")});
    Call(t, "WritePString", {Value::Text("there")});
    Call(t, "WriteString", {Value::Text("\x09" "no")});  // a length byte that overruns
    Set(t, "Position", Value::Integer(0));
    EXPECT_EQ(Call(t, "ReadCString").bytes(), "hi");
    EXPECT_EQ(Get(t, "Position").asInteger(), 3);
    EXPECT_EQ(Call(t, "ReadPString").bytes(), "there");
    EXPECT_TRUE(Call(t, "ReadPString").asStr().isNil());
    EXPECT_EQ(Get(t, "Position").asInteger(), 9);
    EXPECT_TRUE(Call(t, "ReadCString").asStr().isNil());  // no zero byte left
    EXPECT_EQ(Get(t, "Position").asInteger(), 9);
}

TEST(SuperStream, Substreams) {
    Value s = NewStream();
    Call(s, "WriteString", {Value::Text("abcdef")});
    Set(s, "Position", Value::Integer(2));
    Value part = Call(s, "ReadSubstream", {Value::Integer(3)});
    EXPECT_EQ(Contents(part), "cde");
    EXPECT_EQ(Get(part, "Position").asInteger(), 0);
    EXPECT_EQ(Get(s, "Position").asInteger(), 2);

    Value empty = Call(s, "ReadSubstream", {Value::Integer(0)});
    ASSERT_FALSE(empty.isNil());
    EXPECT_EQ(Get(empty, "Size").asInteger(), 0);
    EXPECT_EQ(Get(empty, "Position").asInteger(), -1);
    EXPECT_TRUE(Get(empty, "BOF").asBoolean());
    EXPECT_TRUE(Get(empty, "EOF").asBoolean());
    Call(empty, "WriteLong", {Value::Integer(1)});
    EXPECT_EQ(Get(empty, "Size").asInteger(), 0);
    EXPECT_EQ(Call(empty, "ReadLong").asInteger(), 0);

    Value whole = NewStream();
    Call(whole, "WriteString", {Value::Text("xy")});
    Call(whole, "WriteSubstream", {part});   // all of it, whatever its position
    Call(whole, "WriteSubstream", {Value()});
    Call(whole, "WriteSubstream", {empty});
    Call(whole, "WriteSubstream", {whole});
    EXPECT_EQ(Contents(whole), "xycdexycde");
}

TEST(SuperStream, PositionOutOfRangeRaisesAndStays) {
    Value s = NewStream();
    Call(s, "WriteLong", {Value::Integer(7)});
    Set(s, "Position", Value::Integer(2));
    for (int32_t bad : {5, -1}) {
        try {
            Set(s, "Position", Value::Integer(bad));
            ADD_FAILURE() << "no exception for " << bad;
        } catch (const rbhost::HostException& e) {
            EXPECT_EQ(e.className(), "OutOfBoundsException");
        }
        EXPECT_EQ(Get(s, "Position").asInteger(), 2);
    }
    Set(s, "Position", Value::Integer(4));
    EXPECT_TRUE(Get(s, "EOF").asBoolean());
}

TEST(SuperStream, SizeChangesAndWritesBeforeTheEnd) {
    Value s = NewStream();
    Call(s, "WriteString", {Value::Text("abcdefgh")});
    Set(s, "Position", Value::Integer(0));
    Call(s, "WriteLong", {Value::Integer(0x31323334)});
    EXPECT_EQ(Get(s, "Size").asInteger(), 12);
    EXPECT_EQ(Get(s, "Position").asInteger(), 4);
    EXPECT_EQ(Contents(s), std::string("1234efgh\0\0\0\0", 12));

    Value t = NewStream();
    Call(t, "WriteString", {Value::Text("0123456789")});
    Set(t, "Size", Value::Integer(2));
    EXPECT_EQ(Contents(t), "01");
    EXPECT_EQ(Get(t, "Position").asInteger(), 0);
    Set(t, "Size", Value::Integer(-3));  // ignored
    EXPECT_EQ(Get(t, "Size").asInteger(), 2);
    Set(t, "Size", Value::Integer(5));
    EXPECT_EQ(Contents(t), std::string("01\0\0\0", 5));
    Set(t, "Size", Value::Integer(0));
    EXPECT_EQ(Get(t, "Size").asInteger(), 0);
}
