// A second process agrees on WindowsMutexZPX's names: rbhost runs a host
// program while a forked child holds (or was killed holding) the name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sync/sync.h"
#include "rbtest/holding_child.h"
#include "rbtest/run_command.h"

namespace {

std::string Probe(const std::string& name) {
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string source = std::getenv("RB_SOURCE_DIR");
    const std::string cmd = build + "/bin/rbhost run --plugins " + build + "/plugins " + source +
                            "/plugins/windows/tests/mutex_probe.rbs '" + name + "' 2>&1";
    return rbtest::CommandOutput(cmd);
}

TEST(MutexAcrossProcesses, TheHostSeesAHeldNameAndItsEndAfterKill9) {
    const std::string name = "rbhost.windows.process." + std::to_string(getpid());
    EXPECT_EQ(Probe(name), "0 True\n");
    rbtest::HoldingChild holder([&] { return platform::sync::CreateMutexA(nullptr, 0, name.c_str()) ? 1 : 0; });
    ASSERT_EQ(holder.result(), 1);
    EXPECT_EQ(Probe(name), "183 True\n");
    holder.Kill();
    EXPECT_EQ(Probe(name), "0 True\n");
}

// Without a runtime folder, host programs and other processes of the user
// meet in a folder of the user's own home.
TEST(MutexAcrossProcesses, WithoutARuntimeFolderNamesLiveInTheUsersHome) {
    char tmpl[] = "/tmp/rbwinhomeXXXXXX";
    const std::string home = mkdtemp(tmpl);
    const char* runtime = std::getenv("RB_PLATFORM_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    const char* savedHome = std::getenv("HOME");
    const std::string homeWas = savedHome ? savedHome : "";
    unsetenv("RB_PLATFORM_RUNTIME_DIR");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("HOME", home.c_str(), 1);
    const std::string name = "rbhost.windows.home." + std::to_string(getpid());
    {
        rbtest::HoldingChild holder([&] { return platform::sync::CreateMutexA(nullptr, 0, name.c_str()) ? 1 : 0; });
        ASSERT_EQ(holder.result(), 1);
        EXPECT_EQ(Probe(name), "183 True\n");
    }
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(access((home + "/.cache/rbplatform/" + host + "/objects/m." + name).c_str(), F_OK), 0);
    if (!savedRuntime.empty()) setenv("RB_PLATFORM_RUNTIME_DIR", savedRuntime.c_str(), 1);
    if (savedHome) setenv("HOME", homeWas.c_str(), 1);
    std::system(("rm -rf " + home).c_str());
}

}  // namespace
