// Forked checks: isolation in the child, the reason it failed back through a pipe.
#include "rbtest/child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "rbtest/netns.h"

namespace rbtest {
namespace {

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string ReadAll(int fd) {
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

}  // namespace

std::string IsolateThisProcess(const Isolation& iso) {
    const int flags = (iso.network ? CLONE_NEWNET : 0) | (iso.mounts ? CLONE_NEWNS : 0);
    if (flags && ::unshare(flags) != 0)
        return std::string("cannot make a ") + (iso.mounts ? "mount and " : "") +
               "network namespace: " + std::strerror(errno) +
               " (needs CAP_SYS_ADMIN, e.g. root)";
    if (iso.mounts && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    if (iso.network && iso.loopbackUp && !BringLoopbackUp())
        return "cannot bring up the loopback in the new network namespace";
    return {};
}

Verdict RunInChild(const std::function<int()>& check, Isolation isolation) {
    int reason[2];
    if (::pipe2(reason, O_CLOEXEC) != 0) return {};
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(reason[0]);
        ::close(reason[1]);
        return {};
    }
    if (pid == 0) {
        ::close(reason[0]);
        int status = kCannotIsolate;
        const std::string why = IsolateThisProcess(isolation);
        if (!why.empty()) {
            WriteAll(reason[1], why);
        } else {
            status = kChildThrew;
            try {
                status = check();
            } catch (...) {
            }
        }
        std::fflush(nullptr);
        ::_exit(status);
    }
    ::close(reason[1]);
    Verdict v;
    v.why = ReadAll(reason[0]);
    ::close(reason[0]);
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (got == pid && WIFEXITED(status)) v.status = WEXITSTATUS(status);
    if (v.status == kCannotIsolate && v.why.empty())
        v.why = "the check could not set up the isolation it needs (exit 77)";
    return v;
}

}  // namespace rbtest
