// Runs a function in a forked child and reports what it returned, so a test
// can hold files open in another process or act as another user.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The child's return value (0..255), or -1 when it did not exit normally.
inline int InChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child that holds something until told to let go: `hold` runs in the
// child and writes one byte when ready; Release ends the child.
class HoldingChild {
public:
    explicit HoldingChild(const std::function<bool()>& hold) {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            const char ok = hold() ? 1 : 0;
            (void)!write(ready[1], &ok, 1);
            char c;
            (void)!read(go[0], &c, 1);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        char ok = 0;
        held_ = read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
        go_ = go[1];
    }
    ~HoldingChild() { Release(); }
    bool held() const { return held_; }
    void Release() {
        if (pid_ <= 0) return;
        close(go_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
};
