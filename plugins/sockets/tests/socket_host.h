// Host-side helpers for the socket plug-in's tests: the shared runtime with
// ZPXTidewirePlugin loaded and host-code subclasses that log their events,
// polling, and plain loopback peers (TCP and UDP).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "rbtest/host_runtime.h"

namespace sockettest {

using rbhost::Value;

// Set before the first Rt() to start the runtime differently.
inline rbhost::Options& HostOptions() {
    static rbhost::Options o;
    return o;
}

using EventHook = std::function<void(const std::string&, const Value&, std::vector<Value>&)>;

// Everything the logging classes' objects were sent, per object, in delivery order.
struct Log {
    std::map<HostObject, std::vector<std::string>> events;
    std::map<HostObject, std::vector<Value>> datagrams;  // received, kept alive
    std::map<HostObject, EventHook> hooks;
};

// Never destroyed: it holds values, and the runtime outlives every test.
inline Log& Logged() {
    static Log& log = *new Log();
    return log;
}

inline void Forget(HostObject o) {
    Logged().events.erase(o);
    Logged().datagrams.erase(o);
    Logged().hooks.erase(o);
}

inline void Record(const std::string& what, const Value& self, std::vector<Value>& args) {
    if (what == "Open") Forget(self.object());  // a new object, perhaps at a gone one's address
    Logged().events[self.object()].push_back(what);
    auto hook = Logged().hooks.find(self.object());
    if (hook != Logged().hooks.end()) {
        auto f = hook->second;  // a hook may replace itself
        f(what, self, args);
    }
}

// Logs `name`, followed by the first `intArgs` arguments as "(a,b)" when it has any.
inline rbhost::HostCode Logger(std::string name, int intArgs) {
    return [name, intArgs](const Value& self, std::vector<Value>& args) -> Value {
        std::string what = name;
        if (intArgs > 0) {
            what += "(";
            for (int i = 0; i < intArgs && i < static_cast<int>(args.size()); ++i)
                what += (i ? "," : "") + std::to_string(args[i].asInteger());
            what += ")";
        }
        Record(what, self, args);
        return Value();
    };
}

inline rbhost::HostCode DatagramLogger() {
    return [](const Value& self, std::vector<Value>& args) -> Value {
        Logged().datagrams[self.object()].push_back(args.empty() ? Value() : args[0]);
        Record("DatagramReceived", self, args);
        return Value();
    };
}

// The logger for one event declaration: logged by its name, with the values
// when every parameter is an Integer; a received datagram is kept.
inline rbhost::HostCode LoggerFor(const std::string& declaration) {
    const std::string name = declaration.substr(0, declaration.find('('));
    if (name == "DatagramReceived") return DatagramLogger();
    const std::string params = declaration.substr(name.size() + 1, declaration.size() - name.size() - 2);
    int count = params.empty() ? 0 : 1 + static_cast<int>(std::count(params.begin(), params.end(), ','));
    int integers = 0;
    for (size_t at = params.find(" as Integer"); at != std::string::npos; at = params.find(" as Integer", at + 1))
        ++integers;
    return Logger(name, integers == count ? count : 0);
}

struct LoggingClass {
    const char* name;
    const char* super;
    std::vector<const char*> events;
};

inline const std::vector<LoggingClass>& LoggingClasses() {
    static const std::vector<LoggingClass> classes = {
        {"LogEndpoint", "TCPEndpointZPX",
         {"Open()", "Close()", "Connected()", "DataAvailable()", "SendComplete()", "Disconnected()",
          "Error(errCode as Integer)"}},
        {"LogListener", "TCPListenerZPX",
         {"Open()", "Close()", "Bound()", "Error(errCode as Integer)", "NewConnection(req as ConnectionRequestZPX)"}},
        {"LogUDP", "UDPEndpointZPX",
         {"Open()", "Close()", "Bound()", "Error(errCode as Integer)", "DatagramReceived(data as UDPDatagramZPX)"}},
        {"LogPing", "ICMPPingZPX",
         {"Open()", "Close()", "Complete()", "Sent(id as Integer)", "Failed(id as Integer)",
          "Error(errCode as Integer)", "Successful(id as Integer, time as Integer)"}},
        {"LogADSP", "ADSPEndpointZPX",
         {"Open()", "Close()", "Connected()", "Disconnected()", "DataAvailable()", "Error(errCode as Integer)",
          "SendComplete()"}},
        {"LogADSPListener", "ADSPListenerZPX",
         {"Open()", "Close()", "NewConnection(req as ConnectionRequestZPX)", "Error(errCode as Integer)", "Bound()"}},
        {"LogDDP", "DDPEndpointZPX",
         {"Open()", "Close()", "DatagramReceived(data as DDPDatagramZPX)", "Error(errCode as Integer)", "Bound()"}},
        {"LogBrowser", "AppleTalkBrowserZPX", {"Open()", "Close()", "QueryComplete()", "Error(errCode as Integer)"}},
    };
    return classes;
}

inline void DefineLoggingClasses(rbhost::Runtime& rt) {
    for (const LoggingClass& c : LoggingClasses()) {
        rbhost::ScriptClassSpec logging;
        logging.name = c.name;
        logging.superName = c.super;
        for (const char* e : c.events) logging.events.push_back({e, LoggerFor(e)});
        rt.defineClass(logging);
    }
}

// Made on first use, never before: a child isolates itself first.
inline rbhost::Runtime& Rt() {
    static rbhost::Runtime& rt = rbtest::SharedRuntime(
        {.options = HostOptions(), .plugins = {"ZPXTidewirePlugin"}, .prepare = DefineLoggingClasses});
    return rt;
}

inline std::vector<std::string>& EventsOf(const Value& o) { return Logged().events[o.object()]; }
inline std::vector<Value>& DatagramsOf(const Value& o) { return Logged().datagrams[o.object()]; }
inline void OnEvent(const Value& o, EventHook f) { Logged().hooks[o.object()] = std::move(f); }
inline void Forget(const Value& o) { Forget(o.object()); }

using rbtest::Bytes;
using rbtest::Call;
using rbtest::Get;
using rbtest::IsNilString;
using rbtest::Set;
// A global may be the first call a test makes: the runtime is made first.
inline Value Global(std::string_view name, std::vector<Value> args = {}) {
    Rt();
    return rbtest::Global(name, std::move(args));
}
inline void Poll() { Global("TidePollZPX"); }

// Polls until done() holds; false after a generous limit (a hang, not a
// measurement of time).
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
    return static_cast<int>(std::count(log.begin(), log.end(), what));
}

inline Value NewEndpoint() { return Rt().newObject("LogEndpoint"); }
inline Value NewListener() { return Rt().newObject("LogListener"); }
inline Value NewUDP() { return Rt().newObject("LogUDP"); }

inline Value NewDatagram(const std::string& data, const std::string& address, int port) {
    Value d = Rt().newObject("UDPDatagramZPX");
    Set(d, "Data", Value::Bytes(data));
    if (!address.empty()) Set(d, "Address", Value::Text(address));
    Set(d, "Port", Value::Integer(port));
    return d;
}

inline sockaddr_in Loopback(uint16_t port = 0) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// The port the kernel gave a bound socket.
inline uint16_t BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A plain blocking TCP listener on the loopback as a peer.
struct PlainListener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    PlainListener() {
        sockaddr_in a = Loopback();
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 64);
        port = BoundPort(fd);
    }
    ~PlainListener() { ::close(fd); }
    PlainListener(const PlainListener&) = delete;
    PlainListener& operator=(const PlainListener&) = delete;
    int AcceptOne(uint16_t* peerPort = nullptr) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const int c = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
        if (peerPort) *peerPort = ntohs(a.sin_port);
        return c;
    }
};

// A plain blocking TCP connection to the loopback, or -1.
inline int PlainConnect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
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

// A TCP port where nothing listens: bound once, then let go.
inline uint16_t UnusedPort() {
    PlainListener l;
    return l.port;
}

// A plain blocking UDP socket as a peer (receives time out after 5 s).
struct PlainUDP {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    explicit PlainUDP(uint32_t address = htonl(INADDR_LOOPBACK), uint16_t bindPort = 0) {
        sockaddr_in a = Loopback(bindPort);
        a.sin_addr.s_addr = address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        port = BoundPort(fd);
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~PlainUDP() { ::close(fd); }
    PlainUDP(const PlainUDP&) = delete;
    PlainUDP& operator=(const PlainUDP&) = delete;
    bool SendTo(const std::string& bytes, uint16_t toPort, const char* to = "127.0.0.1") const {
        sockaddr_in a = Loopback(toPort);
        ::inet_pton(AF_INET, to, &a.sin_addr);
        return ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
               static_cast<ssize_t>(bytes.size());
    }
    // One datagram, or "" after the receive time-out; *fromPort is its sender's port.
    std::string Receive(uint16_t* fromPort = nullptr, std::string* fromAddress = nullptr) const {
        char buf[65536];
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&a), &len);
        if (n < 0) return {};
        if (fromPort) *fromPort = ntohs(a.sin_port);
        if (fromAddress) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
            *fromAddress = text;
        }
        return std::string(buf, static_cast<size_t>(n));
    }
};

// A UDP port nothing is bound to now.
inline uint16_t FreeUDPPort() {
    PlainUDP p;
    return p.port;
}

}  // namespace sockettest
