// Host-side helpers for the socket plug-in's tests: one runtime per process
// with ZPXTidewirePlugin loaded, host-code subclasses that log their events,
// polling, and plain loopback peers.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rbhost/runtime.h"

namespace tidetest {

using rbhost::Value;

inline rbhost::Options& HostOptions() {
    static rbhost::Options o;
    return o;
}

// Event log of every object of the logging classes, in delivery order.
struct Log {
    std::map<HostObject, std::vector<std::string>> byObject;
    std::map<HostObject, std::function<void(const std::string&, const Value&, std::vector<Value>&)>> hooks;
};
inline Log& Events() {
    static Log log;
    return log;
}

inline void Record(const std::string& what, const Value& self, std::vector<Value>& args) {
    if (what == "Open") {  // a new object, perhaps at a dead one's address
        Events().byObject.erase(self.object());
        Events().hooks.erase(self.object());
    }
    Events().byObject[self.object()].push_back(what);
    auto hook = Events().hooks.find(self.object());
    if (hook != Events().hooks.end()) {
        auto f = hook->second;  // a hook may replace itself
        f(what, self, args);
    }
}

inline rbhost::HostCode Logger(std::string name, bool withArg) {
    return [name, withArg](const Value& self, std::vector<Value>& args) -> Value {
        std::string what = name;
        if (withArg && !args.empty()) what += "(" + std::to_string(args[0].asInteger()) + ")";
        Record(what, self, args);
        return Value();
    };
}

inline rbhost::Runtime& Rt() {
    static rbhost::Runtime* rt = [] {
        rbhost::Options o = HostOptions();
        if (o.pluginDir.empty()) o.pluginDir = std::string(std::getenv("RB_BUILD_DIR")) + "/plugins";
        auto* r = new rbhost::Runtime(o);
        r->loadPlugin("ZPXTidewirePlugin");
        rbhost::ScriptClassSpec ep;
        ep.name = "LogEndpoint";
        ep.superName = "TCPEndpointZPX";
        for (const char* e : {"Open", "Close", "Connected", "DataAvailable", "SendComplete", "Disconnected"})
            ep.events.push_back({std::string(e) + "()", Logger(e, false)});
        ep.events.push_back({"Error(errCode as Integer)", Logger("Error", true)});
        r->defineClass(ep);
        rbhost::ScriptClassSpec li;
        li.name = "LogListener";
        li.superName = "TCPListenerZPX";
        for (const char* e : {"Open", "Close", "Bound"}) li.events.push_back({std::string(e) + "()", Logger(e, false)});
        li.events.push_back({"Error(errCode as Integer)", Logger("Error", true)});
        li.events.push_back({"NewConnection(req as ConnectionRequestZPX)", Logger("NewConnection", false)});
        r->defineClass(li);
        return r;
    }();
    return *rt;
}

inline std::vector<std::string>& LogOf(const Value& obj) { return Events().byObject[obj.object()]; }
inline void OnEvent(const Value& obj, std::function<void(const std::string&, const Value&, std::vector<Value>&)> f) {
    Events().hooks[obj.object()] = std::move(f);
}

inline void Poll() { Rt().callGlobal("TidePollZPX"); }

// Polls until done() holds; false after a generous limit (a hang, not a
// timing measurement).
inline bool PollUntil(const std::function<bool()>& done, int seconds = 20) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Waits without polling.
inline bool WaitUntil(const std::function<bool()>& done, int seconds = 20) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline int Count(const std::vector<std::string>& log, const std::string& what) {
    int n = 0;
    for (const auto& e : log) n += e == what;
    return n;
}

inline Value NewEndpoint() { return Rt().newObject("LogEndpoint"); }
inline Value NewListener() { return Rt().newObject("LogListener"); }
inline Value Get(const Value& o, const char* p) { return Rt().getProperty(o, p); }
inline void Set(const Value& o, const char* p, Value v) { Rt().setProperty(o, p, std::move(v)); }
inline Value Call(const Value& o, const char* m, std::vector<Value> args = {}) { return Rt().callMethod(o, m, args); }

// Plain blocking loopback sockets as peers.
struct PlainListener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    PlainListener() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~PlainListener() { ::close(fd); }
    int AcceptOne(uint16_t* peerPort = nullptr) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const int c = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
        if (peerPort) *peerPort = ntohs(a.sin_port);
        return c;
    }
};

inline int PlainConnect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline void SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Reads until n bytes or the peer's close.
inline std::string RecvUpTo(int fd, size_t n) {
    std::string out;
    char buf[65536];
    while (out.size() < n) {
        const ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (got <= 0) break;
        out.append(buf, static_cast<size_t>(got));
    }
    return out;
}

inline std::string Pattern(size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// A port where nothing listens: bound once, then let go.
inline uint16_t UnusedPort() {
    PlainListener l;
    return l.port;
}

}  // namespace tidetest
