// A forked child that sets something up (opens a file, takes a lock, holds a
// name), reports how that went, and keeps it until the test lets it go or
// kills it: for tests of what another process holds.
//
//   rbtest::HoldingChild holder([] { return TakeTheLock() ? 1 : 0; });
//   ASSERT_EQ(holder.result(), 1);
//   ... the test sees the child's lock ...
//   holder.Kill();  // or Release(), or let it go out of scope
#pragma once
#include <sys/types.h>

#include <functional>

namespace rbtest {

class HoldingChild {
public:
    // Runs setup() in the child; its result (0..255) is result() here.
    explicit HoldingChild(const std::function<int()>& setup);
    ~HoldingChild() { Release(); }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    int result() const { return result_; }  // -1 when the child never reported
    void Release();  // the child ends normally, letting go of what it holds
    void Kill();     // SIGKILL: the child ends without letting go itself

private:
    pid_t pid_ = -1;
    int go_ = -1;
    int result_ = -1;
};

}  // namespace rbtest
