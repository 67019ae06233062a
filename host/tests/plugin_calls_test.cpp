// Calls into plug-in code across the signatures the host passes in
// registers alone and through libffi: every integer-class type at its
// extremes, six words and seven, a Double, a ByRef, a string result and a
// method with its object, each through a fresh lookup and a call site.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "rbhost/runtime.h"

using rbhost::Value;

namespace {

rbhost::Runtime& Host() {
    static rbhost::Runtime rt([] {
        rbhost::Options o;
        o.pluginDir = std::string(std::getenv("RB_BUILD_DIR")) + "/testplugins";
        return o;
    }());
    static bool loaded = (rt.loadPlugin("ZPXHostCallsTestPlugin"), true);
    (void)loaded;
    return rt;
}

uint64_t Mix(uint64_t h, uint64_t v) { return h * 1000003u ^ v; }

// The global through a new lookup and through one call site twice.
std::vector<Value> ThreeWays(const char* name, const std::vector<Value>& args) {
    std::vector<Value> out;
    std::vector<Value> a = args;
    out.push_back(Host().callGlobal(name, a));
    rbhost::CallSite site;
    for (int k = 0; k < 2; ++k) {
        a = args;
        out.push_back(Host().callGlobal(name, a, site));
    }
    return out;
}

TEST(PluginCalls, SixIntegerClassWordsArriveWhole) {
    struct Case {
        int32_t a;
        int64_t b;
        bool c;
        uint32_t d;
        int32_t e;
        int64_t f;
    } cases[] = {
        {1, 2, true, 3, 4, 5},
        {-1, -1, false, 0xFFFFFFFFu, -1, -1},
        {INT32_MIN, INT64_MIN, true, 0x80000000u, INT32_MAX, INT64_MAX},
        {0, int64_t{1} << 40, false, 0x00FF8000u, -7, -(int64_t{1} << 33)},
    };
    for (const Case& c : cases) {
        uint64_t h = 0;
        for (uint64_t v : {uint64_t(int64_t(c.a)), uint64_t(c.b), uint64_t(c.c ? 1 : 0), uint64_t(c.d),
                           uint64_t(int64_t(c.e)), uint64_t(c.f)})
            h = Mix(h, v);
        for (const Value& r :
             ThreeWays("SixWordsZPX", {Value::Integer(c.a), Value::Int64(c.b), Value::Boolean(c.c), Value::Color(c.d),
                                       Value::Integer(c.e), Value::Int64(c.f)}))
            EXPECT_EQ(r.asInt64(), static_cast<int64_t>(h)) << c.a << " " << c.b;
    }
}

TEST(PluginCalls, NarrowResultsKeepTheirSignAndWidth) {
    for (int32_t x : {0, 5, -5, INT32_MAX, INT32_MIN + 1})
        for (const Value& r : ThreeWays("NegateZPX", {Value::Integer(x)})) EXPECT_EQ(r.asInteger(), -x);
    for (int32_t x : {3, 4, -1, 0})
        for (const Value& r : ThreeWays("IsOddZPX", {Value::Integer(x)})) EXPECT_EQ(r.asBoolean(), (x & 1) != 0) << x;
    for (const Value& r : ThreeWays("TintZPX", {Value::Integer(0x1AB)})) {
        EXPECT_EQ(r.type(), rbhost::Type::Color);
        EXPECT_EQ(static_cast<uint32_t>(r.asInt64()), 0xFFFFFFABu);
    }
}

TEST(PluginCalls, SevenWordsDoublesByRefStringsAndMethods) {
    std::vector<Value> seven;
    for (int i = 1; i <= 7; ++i) seven.push_back(Value::Integer(i * (i % 2 ? 1 : -1)));
    for (const Value& r : ThreeWays("SevenZPX", seven)) EXPECT_EQ(r.asInteger(), 1 - 4 + 9 - 16 + 25 - 36 + 49);
    for (const Value& r : ThreeWays("ScaleZPX", {Value::Double(-1.25), Value::Integer(3)})) EXPECT_EQ(r.asDouble(), -3.75);
    for (const Value& r : ThreeWays("EchoZPX", {Value::Text("word")})) EXPECT_EQ(r.asStr().bytes(), "word");
    std::vector<Value> byRef{Value::Integer(41)};
    rbhost::CallSite site;
    Host().callGlobal("BumpZPX", byRef, site);
    Host().callGlobal("BumpZPX", byRef, site);
    EXPECT_EQ(byRef[0].asInteger(), 43);
    Value o = Host().newObject("CallsZPX");
    std::vector<Value> big{Value::Int64(int64_t{1} << 35)};
    for (int k = 0; k < 2; ++k) EXPECT_EQ(Host().callMethod(o, "Scaled", big, site).asInt64(), int64_t{3} << 35);
}

}  // namespace
