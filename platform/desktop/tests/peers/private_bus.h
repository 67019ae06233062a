// Private D-Bus peers for the backend tests: a dbus-daemon of our own (one
// stands in for the session bus, another for the system bus) and Debian's
// python3-dbusmock with a template on it. Every process is killed by its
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

// Runs argv to its end while `step()` turns (the tool may call back into
// us); its standard output, or nullopt-like "\x01" when it did not end.
std::string RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::function<void()>& step);

// True once `done()` holds, calling `step()` between checks, within `seconds`.
bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step, int seconds = 20);

bool HaveExecutable(const char* path);

}  // namespace rbtest
