#include "rbtest/desktop_peers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace rbtest {

Peer::~Peer() { Kill(); }

bool Peer::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int* outFd) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (const auto& e : env) envStrings.push_back(e);
    std::vector<char*> a, en;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : envStrings) en.push_back(const_cast<char*>(s.c_str()));
    en.push_back(nullptr);
    int p[2] = {-1, -1};
    if (outFd && pipe2(p, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (outFd)
        posix_spawn_file_actions_adddup2(&fa, p[1], 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    const int r = posix_spawn(&pid_, a[0], &fa, nullptr, a.data(), en.data());
    posix_spawn_file_actions_destroy(&fa);
    if (outFd) {
        close(p[1]);
        *outFd = p[0];
    }
    if (r != 0) {
        pid_ = -1;
        if (outFd) close(p[0]);
        return false;
    }
    return true;
}

void Peer::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        const pid_t r = waitpid(pid_, nullptr, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) {  // ended, or reaped by the test already
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int Peer::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t got = waitpid(pid_, &status, 0);
    pid_ = -1;
    return got > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PrivateBus::~PrivateBus() {
    if (client_) sd_bus_flush_close_unref(client_);
    daemon_.Kill();
    if (!dir_.empty()) {
        unlink((dir_ + "/bus").c_str());
        rmdir(dir_.c_str());
    }
}

std::string PrivateBus::Start() {
    if (!HaveExecutable("/usr/bin/dbus-daemon")) return "dbus-daemon is missing (package dbus)";
    char tmpl[] = "/tmp/rbbus-XXXXXX";
    if (!mkdtemp(tmpl)) return "mkdtemp failed";
    dir_ = tmpl;
    int out = -1;
    if (!daemon_.Spawn({"/usr/bin/dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                        "--nopidfile", "--address=unix:path=" + dir_ + "/bus", "--print-address=1"},
                       {}, &out))
        return "cannot start dbus-daemon";
    std::string line;
    pollfd pfd{out, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&pfd, 1, 20000) > 0) {
        char buf[256];
        const ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out);
    const size_t nl = line.find('\n');
    if (nl == std::string::npos) return "dbus-daemon printed no address";
    address_ = line.substr(0, nl);
    return "";
}

sd_bus* PrivateBus::Client() {
    if (client_) return client_;
    sd_bus* b = nullptr;
    if (sd_bus_new(&b) < 0) return nullptr;
    sd_bus_set_address(b, address_.c_str());
    sd_bus_set_bus_client(b, 1);
    if (sd_bus_start(b) < 0) {
        sd_bus_unref(b);
        return nullptr;
    }
    client_ = b;
    return client_;
}

namespace {

std::string SpawnMock(Peer& peer, PrivateBus& bus, bool systemBus, const std::vector<std::string>& argv,
                      const std::string& busName, const std::string& what) {
    if (!HaveExecutable("/usr/bin/python3") || system("/usr/bin/python3 -c 'import dbusmock' 2>/dev/null") != 0)
        return "python3-dbusmock is missing";
    const std::string var = systemBus ? "DBUS_SYSTEM_BUS_ADDRESS=" : "DBUS_SESSION_BUS_ADDRESS=";
    if (!peer.Spawn(argv, {var + bus.address()})) return "cannot start dbusmock";
    sd_bus* c = bus.Client();
    if (!c) return "cannot connect to the private bus";
    const bool up = WaitFor(
        [&] {
            sd_bus_error e = SD_BUS_ERROR_NULL;
            sd_bus_message* reply = nullptr;
            int has = 0;
            if (sd_bus_call_method(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", &e, &reply, "s", busName.c_str()) >= 0)
                sd_bus_message_read(reply, "b", &has);
            sd_bus_message_unref(reply);
            sd_bus_error_free(&e);
            return has != 0 || waitpid(peer.pid(), nullptr, WNOHANG) != 0;
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    if (!up || waitpid(peer.pid(), nullptr, WNOHANG) != 0) return "dbusmock " + what + " did not come up";
    return "";
}

}  // namespace

std::string StartMock(Peer& peer, PrivateBus& bus, bool systemBus, const std::string& templ, const std::string& busName,
                      const std::string& parameters) {
    std::vector<std::string> argv{"/usr/bin/python3", "-m", "dbusmock", "--template", templ};
    if (systemBus) argv.insert(argv.begin() + 3, "--system");
    if (!parameters.empty()) {
        argv.push_back("--parameters");
        argv.push_back(parameters);
    }
    return SpawnMock(peer, bus, systemBus, argv, busName, templ);
}

std::string StartMockObject(Peer& peer, PrivateBus& bus, const std::string& busName, const std::string& path,
                            const std::string& iface) {
    return SpawnMock(peer, bus, false, {"/usr/bin/python3", "-m", "dbusmock", busName, path, iface}, busName, busName);
}

std::string StartWatcher(Peer& peer, PrivateBus& bus) {
    const std::string why = StartMockObject(peer, bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                            "org.kde.StatusNotifierWatcher");
    if (!why.empty()) return why;
    sd_bus_error e = SD_BUS_ERROR_NULL;
    const int r = sd_bus_call_method(bus.Client(), "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                     "org.freedesktop.DBus.Mock", "AddMethod", &e, nullptr, "sssss", "",
                                     "RegisterStatusNotifierItem", "s", "", "");
    const std::string failed = r < 0 ? std::string("AddMethod failed: ") + (e.message ? e.message : "") : "";
    sd_bus_error_free(&e);
    return failed;
}

std::string RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::function<void()>& step) {
    Peer tool;
    int out = -1;
    if (!tool.Spawn(argv, env, &out)) return "\x01";
    fcntl(out, F_SETFL, O_NONBLOCK);
    std::string text;
    bool eof = false;
    const bool ended = WaitFor(
        [&] {
            char buf[4096];
            ssize_t n;
            while ((n = read(out, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
            if (n == 0) eof = true;
            return eof;
        },
        step);
    close(out);
    return ended ? text : "\x01";
}

bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
    }
    return true;
}

bool HaveExecutable(const char* path) { return access(path, X_OK) == 0; }

std::string MissingTool(const std::vector<std::string>& paths) {
    for (const auto& p : paths)
        if (!HaveExecutable(p.c_str())) return p + " is missing";
    return "";
}

namespace {

// Whether a client takes the display: xprop reads the root window.
bool Opens(const std::string& display) {
    Peer probe;
    if (!probe.Spawn({"/usr/bin/xprop", "-display", display, "-root", "-len", "0", "_NET_SUPPORTED"}, {})) return false;
    return probe.Wait() == 0;
}

}  // namespace

XServer::~XServer() { Stop(); }

std::string XServer::Start(const std::string& screen, int dpi) {
    Stop();
    if (const std::string m = MissingTool({"/usr/bin/Xvfb", "/usr/bin/xprop"}); !m.empty()) return m;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Servers starting elsewhere on the machine settle.
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(250 * attempt, 2000)));
        std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"};
        if (dpi > 0) {
            argv.push_back("-dpi");
            argv.push_back(std::to_string(dpi));
        }
        int out = -1;
        if (!xvfb_.Spawn(argv, {}, &out)) return "cannot start Xvfb";
        std::string number;
        char c;
        pollfd pfd{out, POLLIN, 0};
        // Written once the server takes clients.
        while (poll(&pfd, 1, 30000) > 0 && read(out, &c, 1) == 1 && c != '\n') number += c;
        close(out);
        if (!number.empty() && Opens(":" + number)) {
            display_ = ":" + number;
            setenv("DISPLAY", display_.c_str(), 1);
            return "";
        }
        xvfb_.Kill();
    }
    return "Xvfb gave no display a client can open";
}

std::string XServer::StartWindowManager() {
    if (display_.empty()) return "no X server";
    if (!HaveExecutable("/usr/bin/openbox")) return "/usr/bin/openbox is missing";
    for (int attempt = 0; attempt < 4; ++attempt) {
        wm_.Kill();
        if (!wm_.Spawn({"/usr/bin/openbox", "--sm-disable"}, {"DISPLAY=" + display_})) return "cannot start openbox";
        const bool ready = WaitFor(
            [&] {
                return RunTool({"/usr/bin/xprop", "-display", display_, "-root", "_NET_CLIENT_LIST"}, {}, [] {
                           std::this_thread::sleep_for(std::chrono::milliseconds(5));
                       }).find("window id") != std::string::npos;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, 15);
        if (ready) return "";
    }
    wm_.Kill();
    return "openbox did not start";
}

void XServer::StopWindowManager() { wm_.Kill(); }

void XServer::Stop() {
    wm_.Kill();
    xvfb_.Kill();
    if (!display_.empty()) {
        const char* d = std::getenv("DISPLAY");
        if (d && display_ == d) unsetenv("DISPLAY");
        display_.clear();
    }
}

}  // namespace rbtest
