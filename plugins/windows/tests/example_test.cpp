// The single-instance example run twice: the second copy finds the first
// one's mutex and stops; the first makes its shortcut and prints volumes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sync/sync.h"
#include "rbtest/run_command.h"

namespace {

struct Outcome {
    int status;
    std::string out;
};

std::string Command(const std::string& holdMs) {
    const std::string build = std::getenv("RB_BUILD_DIR");
    const std::string source = std::getenv("RB_SOURCE_DIR");
    return build + "/bin/rbhost run --plugins " + build + "/plugins " + source + "/examples/single_instance.rbs " +
           holdMs + " 2>&1";
}

Outcome RunExample(const std::string& holdMs) {
    rbtest::CommandResult r = rbtest::RunCommand(Command(holdMs));
    return {r.status, std::move(r.out)};
}

bool NameHeld(const char* name) {
    const auto h = platform::sync::OpenMutexA(platform::sync::MUTEX_ALL_ACCESS, 0, name);
    if (h) platform::sync::CloseHandle(h);
    return h != 0;
}

TEST(SingleInstanceExample, ASecondInstanceStopsWhileTheFirstHoldsItsMutex) {
    const char* name = "rbhost.example.single_instance";
    Outcome first{-1, ""};
    std::thread holder([&] { first = RunExample("6000"); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!NameHeld(name) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(NameHeld(name));
    const Outcome second = RunExample("0");
    holder.join();
    EXPECT_EQ(second.status, 3);
    EXPECT_EQ(second.out, "another instance is running\n");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out.rfind("shortcut True\nresolves True [the temporary folder]\nC:\\: True ", 0), 0u) << first.out;
    EXPECT_NE(first.out.find("/dev/shm: True tmpfs names up to 255\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("\ndone\n"), std::string::npos);
    // Closed, the name is free for the next run.
    EXPECT_FALSE(NameHeld(name));
}

}  // namespace
