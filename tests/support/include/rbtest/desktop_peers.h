// The desktop backends' peers for their tests: an X server of our own (Xvfb
// on a free display, with openbox when asked), private D-Bus daemons (one
// stands in for the session bus, another for the system bus) and Debian's
// python3-dbusmock with a template on them. Every process is killed by its
// owner's destructor.
#pragma once
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <functional>
#include <string>
#include <vector>

namespace rbtest {

// A child process, killed (SIGTERM, then SIGKILL) and reaped on destruction.
class Peer {
public:
    Peer() = default;
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    // argv[0] is a path; env entries are added to ours. stdout goes to
    // *outFd when given (a pipe), else to /dev/null.
    bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int* outFd = nullptr);
    void Kill();
    // Waits for its end: the exit code, -1 when it did not exit normally.
    int Wait();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

class PrivateBus {
public:
    ~PrivateBus();
    // Empty, or why the daemon could not start.
    std::string Start();
    const std::string& address() const { return address_; }
    // A client connection to this bus (the test's own), or null.
    sd_bus* Client();

private:
    Peer daemon_;
    std::string dir_, address_;
    sd_bus* client_ = nullptr;
};

// `/usr/bin/python3 -m dbusmock --template NAME` on the bus; waits until
// `busName` is owned. Empty, or why it did not come up.
std::string StartMock(Peer& peer, PrivateBus& bus, bool systemBus, const std::string& templ, const std::string& busName,
                      const std::string& parameters = "");

// A bare dbusmock object (`python3 -m dbusmock NAME PATH INTERFACE`) on the
// session-style bus, for peers without a template; methods are added through
// org.freedesktop.DBus.Mock.AddMethod.
std::string StartMockObject(Peer& peer, PrivateBus& bus, const std::string& busName, const std::string& path,
                            const std::string& iface);

// A StatusNotifierWatcher: a bare dbusmock object on the bus that takes
// RegisterStatusNotifierItem calls (and records them: GetMethodCalls). The
// method is there before the name is seen by anyone else's loop.
std::string StartWatcher(Peer& peer, PrivateBus& bus);

// Runs argv to its end while `step()` turns (the tool may call back into
// us); its standard output, or nullopt-like "\x01" when it did not end.
std::string RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::function<void()>& step);

// True once `done()` holds, calling `step()` between checks, within `seconds`.
bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step, int seconds = 20);

bool HaveExecutable(const char* path);
// Empty when every tool is there, else which one is missing.
std::string MissingTool(const std::vector<std::string>& paths);

// Xvfb on a display it picks itself (-displayfd), started again when the one
// it announced takes no client (servers starting at once elsewhere on the
// machine); DISPLAY names it while it runs.
class XServer {
public:
    ~XServer();
    // `screen` as Xvfb's "-screen 0" takes it; dpi 0 leaves Xvfb's own.
    // Empty, or why no server came up.
    std::string Start(const std::string& screen = "1024x768x24", int dpi = 0);
    // openbox, ready once it published its client list; started again when
    // it stalls in its start-up.
    std::string StartWindowManager();
    void StopWindowManager();
    void Stop();
    const std::string& display() const { return display_; }

private:
    Peer xvfb_, wm_;
    std::string display_;
};

// Stops a test that lacks a peer: a failure as root (CI has every package),
// a skip otherwise.
#define RBTEST_NEED(what)                       \
    do {                                        \
        const std::string why_ = (what);        \
        if (!why_.empty()) {                    \
            if (geteuid() == 0) FAIL() << why_; \
            GTEST_SKIP() << why_;               \
        }                                       \
    } while (0)

}  // namespace rbtest
