// Runs a check in a forked child, which may change its namespaces or
// privileges without touching the test process, optionally inside a fresh
// network namespace (only a loopback) and a private mount namespace made for
// it. The check's return value is the child's exit status, the verdict.
//
//   const rbtest::Verdict v = rbtest::RunInChild(Check, {.network = true});
//   ASSERT_TRUE(v.exited()) << "the child did not exit";
//   if (!v.isolated()) GTEST_SKIP() << v.why;
//   EXPECT_EQ(v.status, 0) << "1 wrong count, 2 ...";
#pragma once
#include <functional>
#include <string>

namespace rbtest {

constexpr int kChildThrew = 4;        // the check threw a C++ exception
constexpr int kCannotIsolate = 77;    // the child could not be isolated as asked

struct Isolation {
    bool network = false;    // a new network namespace: nothing leaves the machine
    bool loopbackUp = true;  // with network: bring its loopback up (else it stays down)
    bool mounts = false;     // a new mount namespace, / private: bind mounts stay in the child
};

struct Verdict {
    int status = -1;  // the check's exit status; -1 when the child did not exit normally
    std::string why;  // when not isolated: the reason, to skip with

    bool exited() const { return status >= 0; }
    // False when the child could not be isolated as asked, or the check itself
    // returned kCannotIsolate (it could not set up what it needs).
    bool isolated() const { return why.empty(); }
};

// Isolates the calling process as asked, as RunInChild does its child: call it
// before any thread starts (a new mount namespace needs a single thread, and
// later threads are made where the caller is then). Empty, or why it could not.
std::string IsolateThisProcess(const Isolation& isolation);

// Forks, isolates the child, runs check() there and waits for it.
Verdict RunInChild(const std::function<int()>& check, Isolation isolation = {});

// The verdict alone, as older tests read it (-1, 0..255).
inline int ChildVerdict(const std::function<int()>& check) { return RunInChild(check).status; }

}  // namespace rbtest
