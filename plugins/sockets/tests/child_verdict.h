// Runs a check in a forked child (which may change its namespaces or
// privileges without touching the test process) and returns its verdict:
// the child's exit status, or -1 when it did not exit normally.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

template <typename Check>
int ChildVerdict(Check check) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int verdict = 4;  // the check threw
        try {
            verdict = check();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(verdict);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
