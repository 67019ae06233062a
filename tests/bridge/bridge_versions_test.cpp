// Registration as hosts of different versions see it, through `rbhost`.
#include <gtest/gtest.h>

#include <string>

#include "rbtest/build_paths.h"
#include "rbtest/rbhost_command.h"

namespace {

using RunResult = rbtest::CommandResult;

RunResult Rbhost(const std::string& args) { return rbtest::RunRbhost(args, /*withStderr=*/true); }

std::string Plugin() { return rbtest::TestPluginDir() + "/libZPXBridgeTestPlugin.so"; }

std::string Inspect(const std::string& version) {
    return Rbhost("inspect --json --host-version " + version + " " + Plugin()).out;
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(Registration, MethodRecordsBelowAndFrom5_9) {
    std::string old = Inspect("5.8");
    EXPECT_TRUE(Has(old, R"({"declaration":"Bump() as Integer","flags":0,"hasSetter":false})")) << old;
    EXPECT_TRUE(Has(old, R"({"declaration":"Level() as Integer","flags":0,"hasSetter":true})"));
    std::string cur = Inspect("5.9");
    EXPECT_TRUE(Has(cur, R"({"declaration":"Bump() as Integer","flags":4,"hasSetter":false})")) << cur;
}

TEST(Registration, SharedMethodsBelowAndFrom2006_04) {
    std::string old = Inspect("2006.03");
    EXPECT_TRUE(Has(old, R"({"kind":"global","declaration":"BridgeThingZPX_Make(n as Integer) as BridgeThingZPX","flags":4,"hasSetter":false})")) << old;
    EXPECT_TRUE(Has(old, R"("sharedMethods":[])"));
    std::string cur = Inspect("2006.04");
    EXPECT_FALSE(Has(cur, "BridgeThingZPX_Make"));
    EXPECT_TRUE(Has(cur, R"("sharedMethods":[{"declaration":"Make(n as Integer) as BridgeThingZPX")")) << cur;
}

TEST(Registration, EmptyResolverLeavesThePluginLoadedAndInert) {
    RunResult r = Rbhost("inspect --json --empty-resolver " + Plugin());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Has(r.out, R"("interfaceVersion":0,"registrations":[])")) << r.out;
}

TEST(Registration, InspectShowsAccessorsAndOrder) {
    std::string s = Inspect("2019.02");
    EXPECT_TRUE(Has(s, R"("name":"Count","declaration":"Count as Integer","flags":0,"getter":"standard","setter":"standard")"));
    EXPECT_TRUE(Has(s, R"("name":"Doubled","declaration":"Doubled as Integer","flags":0,"getter":"custom","setter":"custom","param":7)"));
    EXPECT_TRUE(Has(s, R"("kind":"extension","name":"folderitem")"));
    EXPECT_LT(s.find("BridgeThingZPX"), s.find("folderitem"));
    EXPECT_LT(s.find("folderitem"), s.find("EchoZPX"));
}

TEST(Command, CallPrintsJsonResultsAndExceptions) {
    struct Case { std::string args; std::string out; int status; } cases[] = {
        {"EchoZPX '\"a\\tb\"'", R"({"result": {"type":"String","encoding":134217984,"hex":"610962"}, "exception": null})", 0},
        {"EchoZPX 'x\"00ff\"@0x600'", R"({"result": {"type":"String","encoding":1536,"hex":"00ff"}, "exception": null})", 0},
        {"EchoZPX '\"\\xC3\\xA9\"@0x100'", R"({"result": {"type":"String","encoding":256,"hex":"e900"}, "exception": null})", 0},
        {"EchoZPX nil", R"({"result": {"type":"Nil"}, "exception": null})", 0},
        {"AddZPX -5 '&h1F'", R"({"result": {"type":"Integer","value":26}, "exception": null})", 0},
        {"AddZPX 1.5 0x1", R"({"result": {"type":"Double","value":3}, "exception": null})", 0},
        {"RaiseZPX", R"({"result": {"type":"NoValue"}, "exception": "OutOfBoundsException"})", 3},
        {"MemoryZPX '\"ab\"'", R"({"result": {"type":"Object","class":"MemoryBlock"}, "exception": null})", 0},
    };
    for (const auto& c : cases) {
        RunResult r = Rbhost("call --json " + Plugin() + " " + c.args);
        EXPECT_EQ(r.out, c.out + "\n") << c.args;
        EXPECT_EQ(r.status, c.status) << c.args;
    }
}

TEST(Command, ClearErrorsWithNonZeroStatus) {
    struct Case { std::string args; std::string message; } cases[] = {
        {"call NoSuchPlugin X", "unknown plug-in NoSuchPlugin"},
        {"call " + Plugin() + " NoSuchMethod", "unknown method NoSuchMethod"},
        {"call " + Plugin() + " AddZPX '\"x\"'", "no overload of AddZPX takes (String)"},
        {"call " + Plugin() + " AddZPX '\"x'", "bad literal"},
        {"call " + Plugin() + " AddZPX 12abc", "bad literal 12abc"},
        {"frobnicate", "unknown command frobnicate"},
    };
    for (const auto& c : cases) {
        RunResult r = Rbhost(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_TRUE(Has(r.out, c.message)) << c.args << " printed " << r.out;
    }
}

TEST(Command, VersionGateSeenByThePlugin) {
    RunResult r = Rbhost("call --json --host-version 5.5 " + Plugin() + " HostVersionZPX");
    EXPECT_EQ(r.out, "{\"result\": {\"type\":\"Double\",\"value\":5.5}, \"exception\": null}\n");
    RunResult nr = Rbhost("call --json --no-runtime " + Plugin() + " YieldZPX");
    EXPECT_TRUE(Has(nr.out, R"("value":0)")) << nr.out;
}

}  // namespace
