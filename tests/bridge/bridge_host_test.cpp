// The bridge and the host together, through the test plug-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system_entries.h"
#include "rbtest/build_paths.h"
#include "rbtest/host_runtime.h"

using rbhost::Value;

namespace {

rbhost::Runtime& Rt() {
    static rbhost::Runtime& rt = rbtest::SharedRuntime(
        {.options = {.pluginDir = rbtest::TestPluginDir()}, .plugins = {"ZPXBridgeTestPlugin"}});
    return rt;
}

Value Call(const char* name, std::vector<Value> args) { return Rt().callGlobal(name, args); }

std::string Hex(std::string_view s) {
    std::string out;
    char buf[3];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

TEST(BridgeHelpers, BuildHostStringUtf16OddLengthComesBackAsUtf8) {
    Value r = Call("BuildZPX", {Value::Bytes(std::string_view("A\0B", 3), 0xFFFF), Value::Integer(0x0100)});
    // "A\0" and "B" + the appended zero: U+0041 U+0042.
    EXPECT_EQ(r.asStr().encoding(), 0x08000100u);
    EXPECT_EQ(r.bytes(), "AB");
}

TEST(BridgeHelpers, BuildHostStringOfNothingIsNil) {
    for (int code : {0, 0x0100, 0x0600, 0xFFFF})
        EXPECT_TRUE(Call("BuildZPX", {Value::Bytes(""), Value::Integer(code)}).asStr().isNil()) << code;
    Value r = Call("BuildZPX", {Value::Bytes("xy"), Value::Integer(0x0600)});
    EXPECT_EQ(r.asStr().encoding(), 0x0600u);
}

TEST(BridgeHelpers, OSTypeCodes) {
    struct Case { Value s; bool convert; uint32_t code; } cases[] = {
        {Value(), false, 0x20202020}, {Value::Text("abcdef"), false, 0x61626364},
        {Value::Text("ab"), false, 0x61622020}, {Value::Text("abcd"), true, 0x61626364},
    };
    for (auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(Call("OSTypeFromStringZPX", {c.s, Value::Boolean(c.convert)}).asInteger()), c.code);
    Value ascii = Call("OSTypeToStringZPX", {Value::Integer(0x41424344)});
    EXPECT_EQ(ascii.bytes(), "ABCD");
    EXPECT_EQ(ascii.asStr().encoding(), 0x0600u);
    Value mac = Call("OSTypeToStringZPX", {Value::Integer(static_cast<int32_t>(0x8E000000u))});
    EXPECT_EQ(Hex(mac.bytes()), "8E000000");
    EXPECT_EQ(mac.asStr().encoding(), 0u);
}

TEST(BridgeHelpers, RaiseOutOfBoundsTakesEffectOnReturn) {
    try {
        Call("RaiseZPX", {});
        FAIL() << "no exception";
    } catch (const rbhost::HostException& e) {
        EXPECT_EQ(e.className(), "OutOfBoundsException");
        EXPECT_TRUE(Rt().isA(e.exception(), "RuntimeException"));
    }
    EXPECT_EQ(Call("AddZPX", {Value::Integer(1), Value::Integer(2)}).asInteger(), 3);  // nothing left pending
}

TEST(BridgeHelpers, MemoryBlockFolderItemAndSystemEntries) {
    Value mb = Call("MemoryZPX", {Value::Bytes("\x01\x02\x03")});
    EXPECT_EQ(Rt().getProperty(mb, "Size").asInteger(), 3);
    EXPECT_EQ(Rt().callMethod(mb, "Byte", {Value::Integer(2)}).asInteger(), 3);
    EXPECT_TRUE(Call("MemoryZPX", {Value::Bytes("")}).isNil());
    EXPECT_THROW(Rt().callMethod(mb, "Byte", {Value::Integer(3)}), rbhost::HostException);

    Value item = Call("GetFolderItem", {Value::Text("/tmp/some file")});
    EXPECT_EQ(Call("PathZPX", {item}).bytes(), "/tmp/some file");
    EXPECT_TRUE(Call("PathZPX", {Value()}).asStr().isNil());
    EXPECT_TRUE(Rt().callMethod(item, "IsTestZPX").asBoolean());  // class extension

    static int marker;
    platform::AddSystemEntry("testlib.dll", "TestEntry", &marker);
    EXPECT_TRUE(Call("SystemEntryZPX", {Value::Text("TESTLIB"), Value::Text("TestEntry")}).asBoolean());
    EXPECT_FALSE(Call("SystemEntryZPX", {Value::Text("testlib"), Value::Text("Missing")}).asBoolean());
    EXPECT_FALSE(Call("SystemEntryZPX", {Value::Text("nolib"), Value::Text("TestEntry")}).asBoolean());
}

TEST(HostCalls, OverloadsDefaultsAndByRef) {
    EXPECT_EQ(Call("AddZPX", {Value::Integer(1)}).asInteger(), 6);
    EXPECT_EQ(Call("AddZPX", {Value::Double(1.0), Value::Double(2.0)}).asDouble(), 3.5);
    EXPECT_THROW(Call("AddZPX", {Value::Text("x")}), rbhost::CallError);
    std::vector<Value> args{Value::Integer(4), Value::Text("before")};
    Rt().callGlobal("SwapZPX", args);
    EXPECT_EQ(args[0].asInteger(), 40);
    EXPECT_EQ(args[1].bytes(), "swapped");
    Value nilEcho = Call("EchoZPX", {Value()});
    EXPECT_TRUE(nilEcho.asStr().isNil());
}

TEST(HostObjects, PropertiesConstantsMethodsAndShared) {
    Value t = Rt().newObject("BridgeThingZPX", {Value::Integer(5)});
    EXPECT_EQ(Rt().getProperty(t, "count").asInteger(), 5);
    Rt().setProperty(t, "Ratio", Value::Double(0.25));
    EXPECT_EQ(Rt().getProperty(t, "Ratio").asDouble(), 0.25);
    Rt().setProperty(t, "Name", Value::Text("n1"));
    Rt().setProperty(t, "Name", Value::Text("n2"));
    EXPECT_EQ(Rt().getProperty(t, "Name").bytes(), "n2");
    EXPECT_EQ(Rt().getProperty(t, "Doubled").asInteger(), 10);
    Rt().setProperty(t, "Doubled", Value::Integer(30));
    EXPECT_EQ(Rt().getProperty(t, "Count").asInteger(), 15);
    EXPECT_THROW(Rt().setProperty(t, "Flag", Value::Boolean(true)), rbhost::CallError);
    EXPECT_THROW(Rt().setProperty(t, "Count", Value::Text("x")), rbhost::HostException);
    std::vector<Value> none;
    Rt().callSetter(t, "Level", none, Value::Integer(21));
    EXPECT_EQ(Rt().callMethod(t, "Level").asInteger(), 42);
    EXPECT_EQ(Rt().constant("BridgeThingZPX", "kLimit").asInteger(), 10);
    EXPECT_EQ(Rt().constant("bridgethingzpx", "KNAME").bytes(), "thing");
    std::vector<Value> args{Value::Integer(9)};
    Value made = Rt().callShared("BridgeThingZPX", "Make", args);
    EXPECT_EQ(Rt().getProperty(made, "Count").asInteger(), 9);
    EXPECT_EQ(Call("ReadPropZPX", {made, Value::Text("Count")}).asInteger(), 9);
    EXPECT_EQ(Call("ReadPropZPX", {made, Value::Text("Nope")}).asInteger(), -999);
    EXPECT_EQ(Call("ReadPropZPX", {Value(), Value::Text("Count")}).asInteger(), -999);
}

TEST(HostCode, EventsInterfacesLoadedMethodsAndArrays) {
    int seen = 0;
    rbhost::ScriptClassSpec desc;
    desc.name = "MyThing";
    desc.superName = "BridgeThingZPX";
    desc.events.push_back({"Bumped(n as Integer) as Boolean", [&](const Value& self, std::vector<Value>& a) {
                               seen = a[0].asInteger();
                               EXPECT_EQ(Rt().className(self), "MyThing");
                               return Value::Boolean(seen == 3);
                           }});
    desc.methods.push_back({"Step(x as Integer) as Integer", [](const Value&, std::vector<Value>& a) {
                                return Value::Integer(a[0].asInteger() + 1000);
                            }});
    desc.interfaces.push_back("ICounter");
    Rt().defineClass(desc);
    Rt().declareInterface("ICounter", {"Step(x as Integer) as Integer"});

    Value t = Rt().newObject("MyThing", {Value::Integer(1)});
    EXPECT_EQ(Rt().callMethod(t, "Bump").asInteger(), 2);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(Rt().callMethod(t, "Bump").asInteger(), 103);  // handler returned True
    Value plain = Rt().newObject("BridgeThingZPX", {Value::Integer(1)});
    EXPECT_EQ(Rt().callMethod(plain, "Bump").asInteger(), 2);  // no handler: skipped

    EXPECT_EQ(Call("CallInterfaceZPX", {t, Value::Integer(5)}).asInteger(), 1005);
    EXPECT_EQ(Call("CallInterfaceZPX", {plain, Value::Integer(5)}).asInteger(), -1);  // no Step method

    Rt().defineGlobal("HostTwice(x as Integer) as Integer", [](const Value&, std::vector<Value>& a) {
        return Value::Integer(a[0].asInteger() * 2);
    });
    EXPECT_EQ(Call("CallGlobalZPX", {Value::Integer(21)}).asInteger(), 42);

    Value arr = Rt().newArray(rbhost::ParseTypeName("Integer"), {Value::Integer(1), Value::Integer(2), Value::Integer(39)});
    EXPECT_EQ(Call("SumArrayZPX", {arr}).asInteger(), 42);
}

TEST(HostCode, ExceptionFromHostCodeReachesTheCallerAfterThePlugin) {
    rbhost::ScriptClassSpec desc;
    desc.name = "Raiser";
    desc.superName = "BridgeThingZPX";
    desc.events.push_back({"Bumped(n as Integer) as Boolean", [](const Value&, std::vector<Value>&) -> Value {
                               Rt().raise("NilObjectException", "inside");
                           }});
    Rt().defineClass(desc);
    Value t = Rt().newObject("Raiser", {Value::Integer(1)});
    try {
        Rt().callMethod(t, "Bump");
        FAIL();
    } catch (const rbhost::HostException& e) {
        EXPECT_EQ(e.className(), "NilObjectException");
    }
    EXPECT_EQ(Rt().getProperty(t, "Count").asInteger(), 2);  // the plug-in finished its work
}

TEST(HostStrings, ConversionsAndRawBytes) {
    Value utf8 = Value::Text("\xE2\x82\xAC" "a");  // euro sign
    rbhost::Str cp = Rt().convert(utf8.asStr(), 0x0500);
    EXPECT_EQ(Hex(cp.bytes()), "8061");
    rbhost::Str u16 = Rt().convert(utf8.asStr(), 0x0100);
    EXPECT_EQ(Hex(u16.bytes()), "AC206100");
    EXPECT_EQ(Rt().convert(u16, 0x08000100).bytes(), utf8.bytes());
    EXPECT_TRUE(Rt().convert(utf8.asStr(), 0x0600).isNil());  // no euro in ASCII
    // The direct UTF-8/UTF-16 path agrees with iconv's strictness.
    struct Case { std::string_view utf8; const char* utf16hex; } cases[] = {
        {"", ""}, {"abcdefghij", "6100620063006400650066006700680069006A00"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", "E900AC203DD800DE7A00"},
        {"\xC3", nullptr}, {"\xC0\x80", nullptr}, {"\xED\xA0\x80", nullptr}, {"\xF4\x90\x80\x80", nullptr},
    };
    for (const auto& c : cases) {
        rbhost::Str w = Rt().convert(rbhost::Str::Make(c.utf8, 0x08000100), 0x0100);
        if (!c.utf16hex) {
            EXPECT_TRUE(w.isNil()) << Hex(c.utf8);
            continue;
        }
        EXPECT_EQ(Hex(w.bytes()), c.utf16hex);
        EXPECT_EQ(Rt().convert(w, 0x08000100).bytes(), c.utf8);
    }
    EXPECT_TRUE(Rt().convert(rbhost::Str::Make(std::string_view("\x00\xD8", 2), 0x0100), 0x08000100).isNil());
    EXPECT_TRUE(Rt().convert(rbhost::Str::Make(std::string_view("\x00\xDC\x41\x00", 4), 0x0100), 0x08000100).isNil());
    rbhost::Str raw = rbhost::Str::Make("\xFF\xFE", 0xFFFF);
    rbhost::Str relabelled = Rt().convert(raw, 0x08000100);
    EXPECT_EQ(relabelled.bytes(), "\xFF\xFE");
    EXPECT_EQ(relabelled.encoding(), 0x08000100u);
}

}  // namespace
