// What PellumAES registers, by host version: through the real host (the
// rbhost command, one process per version) and through a resolver of our own
// that records the entry sequence (one child process per version).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rbsdk/entries.h"
#include "rbtest/build_paths.h"
#include "rbtest/rbhost_command.h"

namespace {

std::string Inspect(const std::string& version) { return rbtest::InspectJson("PellumAES", version); }

TEST(AesRegistration, NothingBelowHost55) {
    const std::string json = Inspect("5.4");
    EXPECT_NE(json.find("\"interfaceVersion\":9"), std::string::npos) << json;
    EXPECT_NE(json.find("\"registrations\":[]"), std::string::npos) << json;
}

TEST(AesRegistration, BothClassesFromHost55) {
    for (const char* version : {"5.5", "5.8", "5.9", "2019.02"}) {
        SCOPED_TRACE(version);
        const std::string json = Inspect(version);
        EXPECT_NE(json.find("\"interfaceVersion\":9"), std::string::npos) << json;
        const size_t ecb = json.find("\"name\":\"AES_ECB\"");
        const size_t cbc = json.find("\"name\":\"AES_CBC\"");
        ASSERT_NE(ecb, std::string::npos) << json;
        ASSERT_NE(cbc, std::string::npos) << json;
        EXPECT_LT(ecb, cbc);
        const std::string expected =
            "\"superclass\":null,\"instanceDataSize\":572,\"flags\":4,"
            "\"interfaces\":[\"IEncryptionAlgorithm\"],\"properties\":[]";
        EXPECT_EQ(json.compare(json.find(",", ecb) + 1, expected.size(), expected), 0) << json;
        EXPECT_EQ(json.compare(json.find(",", cbc) + 1, expected.size(), expected), 0) << json;
        EXPECT_NE(json.find("\"declaration\":\"Constructor(key as String,iv as String)\""),
                  std::string::npos);
    }
}

// A resolver that records every name asked for and every registration.
struct Recorder {
    double version = 0;
    std::vector<std::string> asked;
    std::vector<std::string> events;
};
Recorder gRec;

void RecordVersion(int32_t v) { gRec.events.push_back("version " + std::to_string(v)); }
double HostVersion() { return gRec.version; }
void RecordClass(ClassDefinition* d) {
    gRec.events.push_back(std::string("class ") + d->name + " flags " + std::to_string(d->flags) +
                          " " + (d->interfaces ? d->interfaces : "-"));
}
void RecordMethod(MethodDefinition* m) { gRec.events.push_back(std::string("global ") + m->declaration); }
void NeverCalled() { std::abort(); }

void* Resolve(const char* name) {
    gRec.asked.push_back(name);
    const std::string n = name;
    if (n == "RegisterPluginVersion") return reinterpret_cast<void*>(&RecordVersion);
    if (n == "REALGetRBVersion") return reinterpret_cast<void*>(&HostVersion);
    if (n == "PluginRegisterClass") return reinterpret_cast<void*>(&RecordClass);
    if (n == "PluginRegisterMethod") return reinterpret_cast<void*>(&RecordMethod);
    return reinterpret_cast<void*>(&NeverCalled);
}

// Runs the entry in this (child) process; exits 0 when the record matches.
void RunEntry(double version, const std::vector<std::string>& expectedEvents,
              const std::vector<std::string>& mustAsk) {
    gRec.version = version;
    void* lib = dlopen((rbtest::PluginDir() + "/libPellumAES.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        std::exit(2);
    }
    auto entry = reinterpret_cast<REALPluginMainFn>(dlsym(lib, "REALPluginMain"));
    if (!entry) std::exit(3);
    entry(&Resolve);
    bool ok = gRec.events == expectedEvents;
    for (const auto& name : mustAsk) {
        bool found = false;
        for (const auto& a : gRec.asked) found = found || a == name;
        ok = ok && found;
    }
    if (!ok) {
        for (const auto& e : gRec.events) std::fprintf(stderr, "event: %s\n", e.c_str());
        for (const auto& a : gRec.asked) std::fprintf(stderr, "asked: %s\n", a.c_str());
    }
    std::exit(ok ? 0 : 1);
}

TEST(AesRegistration, EntrySequenceOnHost54) {
    EXPECT_EXIT(RunEntry(5.4, {"version 9"}, {"RegisterPluginVersion", "REALGetRBVersion"}),
                testing::ExitedWithCode(0), "");
}

TEST(AesRegistration, EntrySequenceOnHost2019) {
    EXPECT_EXIT(RunEntry(2019.02,
                         {"version 9", "class AES_ECB flags 4 IEncryptionAlgorithm",
                          "class AES_CBC flags 4 IEncryptionAlgorithm",
                          "global AES_SetFallbackKey(key as String) as Boolean"},
                         {"REALBuildString", "REALLockString", "REALUnlockString"}),
                testing::ExitedWithCode(0), "");
}

}  // namespace
