// ZPXMainPlugin as host code calls it: registration order, tables of cases
// with nil arguments, reference counts and addresses of host records,
// string-backed memory blocks, the style classes' setters and the decoders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "rbhost/runtime.h"
#include "rbtest/style_blobs.h"

namespace {

using namespace std::literals;
using rbhost::Str;
using rbhost::Type;
using rbhost::Value;

rbhost::Options HostOptions() {
    rbhost::Options o;
    if (const char* build = std::getenv("RB_BUILD_DIR")) o.pluginDir = std::string(build) + "/plugins";
    return o;
}

rbhost::Runtime& Host() {
    static rbhost::Runtime rt(HostOptions());
    return rt;
}

const rbhost::PluginInfo& Plugin() {
    static const rbhost::PluginInfo& info = Host().loadPlugin("ZPXMainPlugin");
    return info;
}

Value Nil() { return Value::String(Str()); }
Value NilObject() { return Value(); }
Value Raw(std::string_view bytes) { return Value::Bytes(bytes); }
Value Int(int32_t v) { return Value::Integer(v); }

Value Call(std::string_view name, std::vector<Value> args = {}) {
    Plugin();
    return Host().callGlobal(name, args);
}

Value Get(const Value& o, std::string_view name) { return Host().getProperty(o, name); }
void Set(const Value& o, std::string_view name, Value v) { Host().setProperty(o, name, std::move(v)); }

// A string result: bytes and encoding, or nullopt for nil.
struct Result {
    std::optional<std::string> bytes;
    uint32_t encoding = 0;
    bool operator==(const Result&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Result& r) {
    if (!r.bytes) return os << "nil";
    os << std::hex << "0x" << r.encoding << " \"";
    for (unsigned char c : *r.bytes) {
        if (c >= 32 && c < 127) os << c;
        else os << "\\x" << int(c);
    }
    return os << "\"";
}
Result AsResult(const Value& v) {
    if (v.type() != Type::String || v.asStr().isNil()) return {};
    return {std::string(v.bytes()), v.asStr().encoding()};
}
Result R(std::string_view bytes, uint32_t encoding = rbsdk::kEncodingRawBytes) { return {std::string(bytes), encoding}; }
const Result kNil{};

// The bytes of a memory block through its own methods, or nullopt for nil.
std::optional<std::string> BlockBytes(const Value& block) {
    if (block.isNil()) return std::nullopt;
    const int32_t size = Get(block, "Size").asInteger();
    if (size <= 0) return std::string();
    std::vector<Value> args{Int(0), Int(size)};
    return std::string(Host().callMethod(block, "StringValue", args).bytes());
}

Value Block(std::string_view bytes) { return Call("StringToMemoryBlockZPX", {Raw(bytes)}); }

TEST(Strings, TableOfCases) {
    const struct {
        const char* function;
        std::vector<Value> args;
        Result expected;
    } cases[] = {
        {"BitwiseXORStringBytesZPX", {Raw("abcdef"), Int(32)}, R("ABCDef")},
        {"BitwiseXORStringBytesZPX", {Raw("abcdefgh"), Int(0x120)}, R("ABCDEFGH")},
        {"BitwiseXORStringBytesZPX", {Raw("abc"), Int(32)}, R("abc")},
        {"BitwiseXORStringBytesZPX", {Raw(""), Int(32)}, kNil},
        {"BitwiseXORStringBytesZPX", {Nil(), Int(32)}, kNil},
        {"StringFromOSTypeZPX", {Int(0x54455854)}, R("TEXT", rbsdk::kEncodingASCII)},
        {"StringFromOSTypeZPX", {Int(static_cast<int32_t>(0x8E000000))}, R("\x8E\0\0\0"sv, rbsdk::kEncodingMacRoman)},
        {"StringFromOSTypeZPX", {Int(0)}, R("\0\0\0\0"sv, rbsdk::kEncodingASCII)},
        {"CloneStringZPX", {Value::Text("caf\xC3\xA9")}, R("caf\xC3\xA9", rbsdk::kEncodingUTF8)},
        {"CloneStringZPX", {Raw("a\0b"sv)}, R("a\0b"sv)},
        {"CloneStringZPX", {Value::Bytes("h\0i\0"sv, rbsdk::kEncodingUTF16)}, R("hi", rbsdk::kEncodingUTF8)},
        {"CloneStringZPX", {Raw("")}, kNil},
        {"CloneStringZPX", {Nil()}, kNil},
    };
    for (const auto& c : cases) EXPECT_EQ(AsResult(Call(c.function, c.args)), c.expected) << c.function;
}

TEST(Strings, IntegerResults) {
    const struct {
        const char* function;
        std::vector<Value> args;
        int32_t expected;
    } cases[] = {
        {"GetHash32ZPX", {Value::Text("hello world")}, 1210823045},
        {"GetHash32ZPX", {Value::Text("Hello")}, 348687},
        {"GetHash32ZPX", {Value::Text("HELLO")}, 348687},
        {"GetHash32ZPX", {Raw("ab")}, 938},
        {"GetHash32ZPX", {Nil()}, 1},
        {"OSTypeFromStringZPX", {Value::Text("ab")}, 0x61622020},
        {"OSTypeFromStringZPX", {Value::Text("abcdef")}, 0x61626364},
        {"OSTypeFromStringZPX", {Nil()}, 0x20202020},
        // Converted to Mac Roman first: é is 0x8E there.
        {"OSTypeFromStringZPX", {Value::Text("\xC3\xA9t\xC3\xA9")}, static_cast<int32_t>(0x8E748E20)},
        {"GetEncodingOfStringZPX", {Value::Text("x")}, static_cast<int32_t>(rbsdk::kEncodingUTF8)},
        {"GetEncodingOfStringZPX", {Raw("x")}, 0xFFFF},
        {"GetEncodingOfStringZPX", {Nil()}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.function, c.args).asInteger(), c.expected) << c.function;
}

TEST(Strings, SetEncodingChangesTheStringInPlace) {
    Value s = Raw("abc");
    Call("SetEncodingOfStringZPX", {s, Int(rbsdk::kEncodingASCII)});
    EXPECT_EQ(s.asStr().encoding(), rbsdk::kEncodingASCII);
    EXPECT_EQ(s.bytes(), "abc");
    Call("SetEncodingOfStringZPX", {Nil(), Int(0)});  // nothing happens
}

TEST(MemoryBlocks, Copies) {
    using Bytes = std::optional<std::string>;
    const Value abc = Block("abcdef");
    const Value empty = Block("");
    const struct {
        const char* what;
        Value block;
        Bytes expected;
    } blocks[] = {
        {"string to block", abc, "abcdef"},
        {"empty string", empty, ""},
        {"nil string", Call("StringToMemoryBlockZPX", {Nil()}), std::nullopt},
        {"clone", Call("CloneMemoryBlockZPX", {abc}), "abcdef"},
        {"clone of empty", Call("CloneMemoryBlockZPX", {empty}), ""},
        {"clone of nil", Call("CloneMemoryBlockZPX", {NilObject()}), std::nullopt},
        {"clone, shorter", Call("CloneMemoryBlockWithLengthZPX", {abc, Int(2)}), "ab"},
        {"clone, longer: zeros after", Call("CloneMemoryBlockWithLengthZPX", {abc, Int(8)}), "abcdef\0\0"s},
        {"clone, length 0", Call("CloneMemoryBlockWithLengthZPX", {abc, Int(0)}), ""},
        {"clone, negative length", Call("CloneMemoryBlockWithLengthZPX", {abc, Int(-1)}), std::nullopt},
        {"clone with length of nil", Call("CloneMemoryBlockWithLengthZPX", {NilObject(), Int(3)}), std::nullopt},
    };
    for (const auto& c : blocks) EXPECT_EQ(BlockBytes(c.block), c.expected) << c.what;

    const struct {
        const char* what;
        Value result;
        Result expected;
    } strings[] = {
        {"block to string", Call("MemoryBlockToStringZPX", {abc}), R("abcdef")},
        {"empty block", Call("MemoryBlockToStringZPX", {empty}), kNil},
        {"nil block", Call("MemoryBlockToStringZPX", {NilObject()}), kNil},
        {"first 3", Call("MemoryBlockToStringWithLengthZPX", {abc, Int(3)}), R("abc")},
        {"more than the block holds", Call("MemoryBlockToStringWithLengthZPX", {abc, Int(100)}), R("abcdef")},
        {"length 0", Call("MemoryBlockToStringWithLengthZPX", {abc, Int(0)}), kNil},
        {"negative length", Call("MemoryBlockToStringWithLengthZPX", {abc, Int(-4)}), kNil},
        {"nil block with length", Call("MemoryBlockToStringWithLengthZPX", {NilObject(), Int(3)}), kNil},
    };
    for (const auto& c : strings) EXPECT_EQ(AsResult(c.result), c.expected) << c.what;

    // Copies are copies: changing the clone leaves the original alone.
    Value clone = Call("CloneMemoryBlockZPX", {abc});
    std::vector<Value> at{Int(0)};
    Host().callSetter(clone, "Byte", at, Int('X'));
    EXPECT_EQ(BlockBytes(abc), "abcdef");
    EXPECT_EQ(BlockBytes(clone), "Xbcdef");
}

int32_t StringCount(const Value& s) { return Call("GetStringLockCountZPX", {s}).asInteger(); }
int32_t ObjectCount(const Value& o) { return Call("GetObjectLockCountZPX", {o}).asInteger(); }

TEST(HostRecords, ReferenceCountsMoveWithReferences) {
    Value s = Raw("counted");
    const int32_t base = StringCount(s);
    EXPECT_GE(base, 0);
    {
        Str more = s.asStr();
        EXPECT_EQ(StringCount(s), base + 1);
        Str again = more;
        EXPECT_EQ(StringCount(s), base + 2);
    }
    EXPECT_EQ(StringCount(s), base);

    Value o = Block("x");
    const int32_t objectBase = ObjectCount(o);
    EXPECT_GE(objectBase, 0);
    // As a method the object arrives as self, held one time fewer than an argument.
    const int32_t methodBase = Host().callMethod(o, "ReferenceCountZPX").asInteger();
    EXPECT_EQ(methodBase, objectBase - 2);
    {
        Value copy = o;
        EXPECT_EQ(ObjectCount(o), objectBase + 1);
        EXPECT_EQ(Host().callMethod(o, "ReferenceCountZPX").asInteger(), methodBase + 1);
    }
    EXPECT_EQ(ObjectCount(o), objectBase);
    EXPECT_EQ(ObjectCount(NilObject()), 0);
    EXPECT_EQ(StringCount(Nil()), 0);
}

TEST(HostRecords, AddressesAreTheRecordsOwn) {
    Value s = Raw("where");
    Value o = Block("x");
    const int32_t sa = Call("GetStringMemoryAddressZPX", {s}).asInteger();
    const int32_t oa = Call("GetObjectMemoryAddressZPX", {o}).asInteger();
    EXPECT_EQ(static_cast<intptr_t>(sa), reinterpret_cast<intptr_t>(s.asStr().get()));
    EXPECT_EQ(static_cast<intptr_t>(oa), reinterpret_cast<intptr_t>(o.object()));
    EXPECT_GT(sa, 0);
    EXPECT_GT(oa, 0);
    EXPECT_EQ(Host().callMethod(o, "MemoryAddressZPX").asInteger(), oa);
    EXPECT_EQ(Call("GetStringMemoryAddressZPX", {Nil()}).asInteger(), 0);
    EXPECT_EQ(Call("GetObjectMemoryAddressZPX", {NilObject()}).asInteger(), 0);
}

TEST(HostRecords, RoutineAddressesAreCallable) {
    using Routine = int32_t (*)(int32_t, int32_t, int32_t);
    const int32_t out = Call("ReturnOutPtrZPX").asInteger();
    const int32_t err = Call("ReturnErrPtrZPX").asInteger();
    const int32_t in = Call("ReturnInPtrZPX").asInteger();
#if defined(__x86_64__)
    ASSERT_GT(out, 0);
    ASSERT_GT(in, 0);
    EXPECT_EQ(err, out);
    EXPECT_EQ(reinterpret_cast<Routine>(static_cast<intptr_t>(out))(1, 2, 42), 42);
    EXPECT_EQ(reinterpret_cast<Routine>(static_cast<intptr_t>(in))(1, 2, 42), 0);
#else
    EXPECT_EQ(out, 0);
    EXPECT_EQ(in, 0);
#endif
}

TEST(HostRecords, NewInstanceByClassName) {
    EXPECT_TRUE(Host().isA(Call("NewInstanceZPX", {Value::Text("StyleDataZPX")}), "StyleDataZPX"));
    EXPECT_TRUE(Host().isA(Call("NewInstanceZPX", {Value::Text("memoryblock")}), "MemoryBlock"));
    EXPECT_TRUE(Call("NewInstanceZPX", {Value::Text("NoSuchClassZPX")}).isNil());
    EXPECT_TRUE(Call("NewInstanceZPX", {Nil()}).isNil());
}

// Both ways to a string-backed block: they show the string's bytes, write
// through to them, and keep the string alive.
TEST(StringMemoryBlocks, ShowChangeAndKeepTheString) {
    for (const char* function : {"NewStringMemoryBlockZPX", "StringToMemoryBlockByReferenceZPX"}) {
        SCOPED_TRACE(function);
        Value block;
        HostString record;
        {
            Value s = Raw("shared bytes");
            record = s.asStr().get();
            const int32_t before = StringCount(s);
            block = Call(function, {s});
            ASSERT_TRUE(Host().isA(block, "StringMemoryBlockZPX"));
            ASSERT_TRUE(Host().isA(block, "MemoryBlock"));
            EXPECT_EQ(StringCount(s), before + 1);
            std::vector<Value> at{Int(0)};
            EXPECT_EQ(Host().callMethod(block, "Byte", at).asInteger(), 's');
            Host().callSetter(block, "Byte", at, Int('S'));
            EXPECT_EQ(s.bytes(), "Shared bytes");
            Value stored = Get(block, "StorageString");
            EXPECT_EQ(stored.asStr().get(), record);
        }
        // Only the block holds the string now.
        EXPECT_EQ(record->refCount, 1);
        std::vector<Value> at{Int(7), Int(5)};
        EXPECT_EQ(Host().callMethod(block, "StringValue", at).bytes(), "bytes");
        EXPECT_EQ(Get(block, "StorageString").bytes(), "Shared bytes");
        EXPECT_TRUE(Call(function, {Nil()}).isNil());
    }
}

TEST(StringMemoryBlocks, ABlockOfUnknownSizeGivesNoCopies) {
    Value block = Call("NewStringMemoryBlockZPX", {Raw("abc")});
    EXPECT_EQ(Get(block, "Size").asInteger(), -1);
    EXPECT_EQ(AsResult(Call("MemoryBlockToStringZPX", {block})), kNil);
    EXPECT_EQ(AsResult(Call("MemoryBlockToStringWithLengthZPX", {block, Int(2)})), kNil);
    EXPECT_TRUE(Call("CloneMemoryBlockZPX", {block}).isNil());
    EXPECT_TRUE(Get(Host().newObject("StringMemoryBlockZPX", {Int(4)}), "StorageString").asStr().isNil());
}

TEST(StyleData, SettersKeepFieldsConsistent) {
    Value run = Host().newObject("StyleDataZPX");
    Set(run, "FontID", Int(7));
    Set(run, "FontName", Value::Text("Geneva"));
    EXPECT_EQ(Get(run, "FontID").asInteger(), 0);
    EXPECT_TRUE(Get(run, "FontAvailable").asBoolean());
    EXPECT_EQ(Get(run, "FontName").bytes(), "Geneva");
    Set(run, "FontID", Int(21));
    EXPECT_EQ(Get(run, "FontID").asInteger(), 21);
    EXPECT_TRUE(Get(run, "FontName").asStr().isNil());

    Set(run, "TextColor", Value::Color(0xFF8001));
    EXPECT_EQ(Get(run, "Red").asInteger(), 65535);
    EXPECT_EQ(Get(run, "Green").asInteger(), 0x80 * 257);
    EXPECT_EQ(Get(run, "Blue").asInteger(), 257);
    EXPECT_TRUE(Get(run, "ColorAvailable").asBoolean());

    Value other = Host().newObject("StyleDataZPX");
    EXPECT_FALSE(Get(other, "ColorAvailable").asBoolean());
    Set(other, "Red", Int(0x1234));
    EXPECT_EQ(Get(other, "TextColor").asColor(), 0x120000u);
    EXPECT_TRUE(Get(other, "ColorAvailable").asBoolean());
    Set(other, "Green", Int(0xABCD));
    Set(other, "Blue", Int(0xFFFF));
    EXPECT_EQ(Get(other, "TextColor").asColor(), 0x12ABFFu);

    Set(run, "Text", Value::Text("hello"));
    EXPECT_EQ(Get(run, "TextLength").asInteger(), 5);
    Set(run, "Text", Nil());
    EXPECT_EQ(Get(run, "TextLength").asInteger(), 0);
    EXPECT_THROW(Set(run, "TextLength", Int(3)), rbhost::CallError);
    Set(run, "Style", Int(5));
    EXPECT_EQ(Get(run, "Style").asInteger(), 5);
}

std::vector<Value> Runs(const Value& list) {
    std::vector<Value> runs;
    if (list.isNil()) return runs;
    const int32_t n = Get(list, "Count").asInteger();
    for (int32_t i = 1; i <= n; ++i) {
        std::vector<Value> args{Int(i)};
        runs.push_back(Host().callMethod(list, "Style", args));
    }
    return runs;
}

TEST(Decoders, RunTableWorkedExamples) {
    using mainblobs::RunTableBlob;
    Value list = Call("DecompileMacStyleDataZPX", {Value::Text("Hi"), Raw(RunTableBlob().run({.face = 3}).bytes())});
    auto runs = Runs(list);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(Get(runs[0], "Bold").asBoolean());
    EXPECT_TRUE(Get(runs[0], "Italic").asBoolean());
    EXPECT_FALSE(Get(runs[0], "Underline").asBoolean());
    EXPECT_EQ(Get(runs[0], "Style").asInteger(), 3);
    EXPECT_EQ(Get(runs[0], "Text").bytes(), "Hi");
    EXPECT_EQ(Get(runs[0], "Text").asStr().encoding(), rbsdk::kEncodingUTF8);
    EXPECT_EQ(Get(runs[0], "TextLength").asInteger(), 2);

    list = Call("DecompileMacStyleDataZPX",
                {Value::Text("abcdef"), Raw(RunTableBlob().run({.start = 0, .red = 0xFFFF}).run({.start = 3, .blue = 0x8000}).bytes())});
    runs = Runs(list);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(Get(runs[0], "Text").bytes(), "abc");
    EXPECT_EQ(Get(runs[1], "Text").bytes(), "def");
    EXPECT_EQ(Get(runs[1], "TextOffset").asInteger(), 3);
    EXPECT_EQ(Get(runs[0], "TextColor").asColor(), 0xFF0000u);
    EXPECT_EQ(Get(runs[1], "TextColor").asColor(), 0x80u);
    EXPECT_FALSE(Get(runs[0], "ColorAvailable").asBoolean());
    std::vector<Value> zero{Int(0)}, count{Int(2)}, beyond{Int(3)};
    EXPECT_TRUE(Host().callMethod(list, "Style", zero).isNil());
    EXPECT_EQ(Host().callMethod(list, "Style", count).object(), runs[1].object());
    EXPECT_TRUE(Host().callMethod(list, "Style", beyond).isNil());
    // Setting Count leaves the runs alone.
    Set(list, "Count", Int(0));
    EXPECT_EQ(Host().callMethod(list, "Style", count).object(), runs[1].object());

    list = Call("DecompileMacStyleDataZPX", {Value::Text("abcdef"), Raw(RunTableBlob().run({.start = 4}).run({.start = 2}).bytes())});
    runs = Runs(list);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(Get(runs[0], "Text").asStr().isNil()) << "next start before its own";
    EXPECT_EQ(Get(runs[0], "TextLength").asInteger(), 0);
}

TEST(Decoders, PerCharacterWorkedExample) {
    Value list = Call("DecompileWinStyleDataZPX", {Value::Text("ab"), Raw("\x11\xFF\x00\x80\x0C\x00\x0A"sv)});
    auto runs = Runs(list);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(Get(runs[0], "Bold").asBoolean());
    EXPECT_TRUE(Get(runs[0], "ColorAvailable").asBoolean());
    EXPECT_EQ(Get(runs[0], "Red").asInteger(), 65535);
    EXPECT_EQ(Get(runs[0], "Blue").asInteger(), 0);
    EXPECT_EQ(Get(runs[0], "Green").asInteger(), 32896);
    EXPECT_EQ(Get(runs[0], "TextSize").asInteger(), 12);
    EXPECT_EQ(Get(runs[0], "Text").bytes(), "a");
    EXPECT_FALSE(Get(runs[1], "ColorAvailable").asBoolean());
    EXPECT_EQ(Get(runs[1], "Red").asInteger(), 65535);
    EXPECT_EQ(Get(runs[1], "Green").asInteger(), 32896);
    EXPECT_EQ(Get(runs[1], "TextSize").asInteger(), 10);
    EXPECT_EQ(Get(runs[1], "Text").bytes(), "b");
    EXPECT_EQ(Get(runs[1], "TextColor").asColor(), 0u);

    const std::string named = mainblobs::CharacterRecord({.flags = 4, .name = "Geneva", .size = 9});
    runs = Runs(Call("DecompileWinStyleDataZPX", {Value::Text("x"), Raw(named + named)}));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(Get(runs[0], "FontName").bytes(), "Geneva");
    EXPECT_EQ(Get(runs[0], "FontName").asStr().encoding(), rbsdk::kEncodingMacRoman);
    EXPECT_TRUE(Get(runs[0], "FontAvailable").asBoolean());
    EXPECT_TRUE(Get(runs[0], "Underline").asBoolean());
    EXPECT_TRUE(Get(runs[1], "Text").asStr().isNil()) << "no byte 1 in the text";
}

TEST(Decoders, NothingToDecodeGivesNil) {
    using mainblobs::RunTableBlob;
    const struct {
        const char* function;
        std::vector<Value> args;
    } cases[] = {
        {"DecompileMacStyleDataZPX", {Value::Text("abc"), Nil()}},
        {"DecompileMacStyleDataZPX", {Nil(), Nil()}},
        {"DecompileMacStyleDataZPX", {Value::Text("abc"), Raw(RunTableBlob().run({}).bytes().substr(0, 21))}},
        {"DecompileMacStyleDataZPX", {Value::Text("abc"), Raw(RunTableBlob().run({}).count(0).bytes())}},
        {"DecompileMacStyleDataZPX", {Value::Text("abc"), Raw(RunTableBlob().run({}).count(-3).bytes())}},
        {"DecompileWinStyleDataZPX", {Value::Text("abc"), Nil()}},
        {"DecompileWinStyleDataZPX", {Value::Text("abc"), Raw("")}},
        {"DecompileWinStyleDataZPX", {Value::Text("abc"), Raw("\x18\x05Gen"sv)}},
    };
    for (const auto& c : cases) EXPECT_TRUE(Call(c.function, c.args).isNil()) << c.function;
    // Nil text still decodes the runs, without text.
    auto runs = Runs(Call("DecompileMacStyleDataZPX", {Nil(), Raw(RunTableBlob().run({}).bytes())}));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(Get(runs[0], "Text").asStr().isNil());
}

}  // namespace
