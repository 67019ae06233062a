// HoldingChild: a ready pipe carries the setup's result, a go pipe holds
// the child until the test closes it.
#include "rbtest/holding_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rbtest {

HoldingChild::HoldingChild(const std::function<int()>& setup) {
    int ready[2], go[2];
    if (pipe(ready) != 0) return;
    if (pipe(go) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        close(go[1]);
        const unsigned char result = static_cast<unsigned char>(setup());
        (void)!write(ready[1], &result, 1);
        char c;
        (void)!read(go[0], &c, 1);  // returns when the test closes its end
        _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    if (pid_ < 0) {
        close(ready[0]);
        close(go[1]);
        return;
    }
    unsigned char result = 0;
    if (read(ready[0], &result, 1) == 1) result_ = result;
    close(ready[0]);
    go_ = go[1];
}

void HoldingChild::Release() {
    if (pid_ <= 0) return;
    close(go_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void HoldingChild::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(go_);
    pid_ = -1;
}

}  // namespace rbtest
