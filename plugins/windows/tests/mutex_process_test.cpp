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

// A child holding `name` until killed.
pid_t Holder(const std::string& name) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        const char ok = platform::sync::CreateMutexA(nullptr, 0, name.c_str()) ? 1 : 0;
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char ok = 0;
    const bool held = read(ready[0], &ok, 1) == 1 && ok == 1;
    close(ready[0]);
    return held ? pid : -1;
}

TEST(MutexAcrossProcesses, TheHostSeesAHeldNameAndItsEndAfterKill9) {
    const std::string name = "rbhost.windows.process." + std::to_string(getpid());
    EXPECT_EQ(Probe(name), "0 True\n");
    const pid_t holder = Holder(name);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(Probe(name), "183 True\n");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(Probe(name), "0 True\n");
}

}  // namespace
