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

namespace {

std::string Probe(const std::string& name) {
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string source = std::getenv("RB_SOURCE_DIR");
    const std::string cmd = build + "/bin/rbhost run --plugins " + build + "/plugins " + source +
                            "/plugins/windows/tests/mutex_probe.rbs '" + name + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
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

}  // namespace
