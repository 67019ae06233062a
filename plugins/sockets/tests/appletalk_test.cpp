// The AppleTalk classes: registered, inert, and keeping only what they store.
#include <gtest/gtest.h>

#include "socket_host.h"

using namespace sockettest;

// The Log subclasses implement every event, so any event raised would be seen.
TEST(AppleTalk, EndpointsDoNothingAndRaiseNoEvent) {
    std::vector<Value> objects;
    {
        Value adsp = Rt().newObject("LogADSP");
        EXPECT_FALSE(Call(adsp, "Connect").asBoolean());
        EXPECT_FALSE(Call(adsp, "Accept", {Value()}).asBoolean());
        Call(adsp, "Write", {Value::Text("hello")});
        Call(adsp, "WriteStream", {Value()});
        EXPECT_TRUE(IsNilString(Call(adsp, "Read", {Value::Integer(5)})));
        EXPECT_TRUE(IsNilString(Call(adsp, "ReadAll")));
        EXPECT_TRUE(Call(adsp, "ReadStream", {Value::Integer(5)}).isNil());
        EXPECT_TRUE(Call(adsp, "ReadAllStream").isNil());
        Call(adsp, "Disconnect");
        Call(adsp, "Close");
        objects.push_back(adsp);
    }
    {
        Value listener = Rt().newObject("LogADSPListener");
        for (const char* cls : {"DDPAddressZPX", "NBPAddressZPX", "DDPNBPAddressZPX"})
            EXPECT_FALSE(Call(listener, "Listen", {Rt().newObject(cls)}).asBoolean()) << cls;
        Call(listener, "Stop");
        objects.push_back(listener);
    }
    {
        Value ddp = Rt().newObject("LogDDP");
        for (const char* cls : {"DDPAddressZPX", "NBPAddressZPX", "DDPNBPAddressZPX"})
            EXPECT_FALSE(Call(ddp, "Open", {Rt().newObject(cls)}).asBoolean()) << cls;
        Set(ddp, "Bound", Value::Boolean(true));
        EXPECT_FALSE(Get(ddp, "Bound").asBoolean());
        Call(ddp, "Send", {Rt().newObject("DDPDatagramZPX")});
        Call(ddp, "Close");
        objects.push_back(ddp);
    }
    {
        Value browser = Rt().newObject("LogBrowser");
        Call(browser, "StartSearch");
        EXPECT_TRUE(Call(browser, "Address", {Value::Integer(0)}).isNil());
        EXPECT_TRUE(IsNilString(Call(browser, "Zone", {Value::Integer(0)})));
        objects.push_back(browser);
    }
    for (int i = 0; i < 5; ++i) Poll();
    for (const Value& o : objects) EXPECT_TRUE(EventsOf(o).empty()) << Rt().className(o);
    std::vector<HostObject> raw;
    for (const Value& o : objects) raw.push_back(o.object());
    objects.clear();
    for (HostObject o : raw) EXPECT_TRUE(Logged().events[o].empty());
}

TEST(AppleTalk, NeutralPropertyValues) {
    struct Case {
        const char* cls;
        std::vector<const char*> nilObjects, nilStrings, zeros, falses;
    } cases[] = {
        {"ADSPEndpointZPX", {"NBPAddress", "DDPAddress", "LocalAddress", "RemoteAddress"}, {"Lookahead"},
         {"InputBufferCapacity", "InputBufferSize", "InputBufferAvailable", "OutputBufferCapacity", "OutputBufferSize",
          "OutputBufferAvailable", "LastErrorCode"},
         {"UseOrderlyRelease"}},
        {"ADSPListenerZPX", {"LocalAddress"}, {}, {"LastErrorCode"}, {}},
        {"DDPEndpointZPX", {"LocalAddress"}, {}, {"LastErrorCode"}, {"Bound"}},
        {"AppleTalkBrowserZPX", {}, {"LocalZone", "AddressQuery"},
         {"ZoneCount", "AddressCount", "ResponseCount", "Timeout", "LastErrorCode"}, {}},
        {"AppleTalkInfoZPX", {"LocalAddress", "RouterAddress"}, {}, {"CableRange"}, {"IsExtended", "HasRouter", "OneZone"}},
        {"DDPAddressZPX", {}, {}, {"Network", "Node", "Socket"}, {}},
        {"DDPNBPAddressZPX", {}, {"Address", "Name", "Type", "Zone"}, {"Network", "Node", "Socket"}, {}},
        {"NBPAddressZPX", {}, {"Address", "Name", "Type", "Zone"}, {}, {}},
        {"DDPDatagramZPX", {"AddressDDP", "AddressNBP"}, {"Data"}, {"Length"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        Value o = Rt().newObject(c.cls);
        for (const char* p : c.nilObjects) EXPECT_TRUE(Get(o, p).isNil()) << p;
        for (const char* p : c.nilStrings) EXPECT_TRUE(IsNilString(Get(o, p))) << p;
        for (const char* p : c.zeros) EXPECT_EQ(Get(o, p).asInteger(), 0) << p;
        for (const char* p : c.falses) EXPECT_FALSE(Get(o, p).asBoolean()) << p;
    }
}

TEST(AppleTalk, SettingInertPropertiesChangesNothing) {
    Value adsp = Rt().newObject("ADSPEndpointZPX");
    Set(adsp, "DDPAddress", Rt().newObject("DDPAddressZPX"));
    Set(adsp, "NBPAddress", Rt().newObject("NBPAddressZPX"));
    Set(adsp, "InputBufferCapacity", Value::Integer(100));
    EXPECT_TRUE(Get(adsp, "DDPAddress").isNil());
    EXPECT_TRUE(Get(adsp, "NBPAddress").isNil());
    EXPECT_EQ(Get(adsp, "InputBufferCapacity").asInteger(), 0);
    Value ddp = Rt().newObject("DDPAddressZPX");
    Set(ddp, "Network", Value::Integer(7));
    EXPECT_EQ(Get(ddp, "Network").asInteger(), 0);
    Value both = Rt().newObject("DDPNBPAddressZPX");
    Set(both, "Name", Value::Text("x"));
    Set(both, "Node", Value::Integer(3));
    EXPECT_TRUE(IsNilString(Get(both, "Name")));
    EXPECT_EQ(Get(both, "Node").asInteger(), 0);
    Value browser = Rt().newObject("AppleTalkBrowserZPX");
    Set(browser, "AddressQuery", Value::Text("=:=@*"));
    EXPECT_TRUE(IsNilString(Get(browser, "AddressQuery")));
}

TEST(AppleTalk, StoredValuesAreKept) {
    Value adsp = Rt().newObject("ADSPEndpointZPX");
    Set(adsp, "UseOrderlyRelease", Value::Boolean(true));
    Set(adsp, "LastErrorCode", Value::Integer(-3211));
    EXPECT_TRUE(Get(adsp, "UseOrderlyRelease").asBoolean());
    EXPECT_EQ(Get(adsp, "LastErrorCode").asInteger(), -3211);
    for (const char* cls : {"ADSPListenerZPX", "DDPEndpointZPX"}) {
        Value o = Rt().newObject(cls);
        Set(o, "LastErrorCode", Value::Integer(42));
        EXPECT_EQ(Get(o, "LastErrorCode").asInteger(), 42) << cls;
    }
    Value browser = Rt().newObject("AppleTalkBrowserZPX");
    Set(browser, "ResponseCount", Value::Integer(3));
    Set(browser, "Timeout", Value::Integer(60));
    EXPECT_EQ(Get(browser, "ResponseCount").asInteger(), 3);
    EXPECT_EQ(Get(browser, "Timeout").asInteger(), 60);
}

TEST(AppleTalk, NBPNamesAreStoredAndAddressStaysNil) {
    Value nbp = Rt().newObject("NBPAddressZPX");
    Set(nbp, "Name", Value::Text("Printer"));
    Set(nbp, "Type", Value::Text("LaserWriter"));
    Set(nbp, "Zone", Value::Text("*"));
    Set(nbp, "Address", Value::Text("1.2.3"));
    EXPECT_EQ(Bytes(Get(nbp, "Name")), "Printer");
    EXPECT_EQ(Bytes(Get(nbp, "Type")), "LaserWriter");
    EXPECT_EQ(Bytes(Get(nbp, "Zone")), "*");
    EXPECT_TRUE(IsNilString(Get(nbp, "Address")));
    Set(nbp, "Name", Value());
    EXPECT_TRUE(IsNilString(Get(nbp, "Name")));
}

TEST(AppleTalk, DDPDatagramKeepsOneAddress) {
    Value d = Rt().newObject("DDPDatagramZPX");
    EXPECT_TRUE(Rt().isA(d, "DatagramZPX"));
    Value ddp = Rt().newObject("DDPAddressZPX");
    Value nbp = Rt().newObject("NBPAddressZPX");
    Set(d, "AddressDDP", ddp);
    EXPECT_EQ(Get(d, "AddressDDP").object(), ddp.object());
    Set(d, "AddressNBP", nbp);
    EXPECT_TRUE(Get(d, "AddressDDP").isNil());
    EXPECT_EQ(Get(d, "AddressNBP").object(), nbp.object());
    Set(d, "AddressNBP", nbp);  // the same object again
    EXPECT_EQ(Get(d, "AddressNBP").object(), nbp.object());
    Set(d, "AddressDDP", ddp);
    EXPECT_TRUE(Get(d, "AddressNBP").isNil());
    Set(d, "Data", Value::Text("payload"));
    EXPECT_EQ(Get(d, "Length").asInteger(), 7);
    // The datagram holds its own reference: dropping ours leaves it readable.
    HostObject kept = ddp.object();
    ddp = Value();
    EXPECT_EQ(Get(d, "AddressDDP").object(), kept);
}
