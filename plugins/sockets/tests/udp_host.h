// Host-side helpers for the UDP, ping, name, interface and AppleTalk tests:
// one runtime per process with ZPXTidewirePlugin loaded, host-code
// subclasses that log their events, polling, and plain UDP peers.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "rbhost/runtime.h"

namespace udptest {

using rbhost::Value;

struct Log {
    std::map<HostObject, std::vector<std::string>> events;
    std::map<HostObject, std::vector<Value>> datagrams;  // received, kept alive
    std::map<HostObject, std::function<void(const std::string&, const Value&, std::vector<Value>&)>> hooks;
};

inline Log& Logged() {
    static Log& log = *new Log();
    return log;
}

inline rbhost::HostCode Logger(std::string name, int intArgs) {
    return [name, intArgs](const Value& self, std::vector<Value>& args) -> Value {
        std::string what = name;
        if (intArgs > 0) {
            what += "(";
            for (int i = 0; i < intArgs && i < static_cast<int>(args.size()); ++i)
                what += (i ? "," : "") + std::to_string(args[i].asInteger());
            what += ")";
        }
        if (name == "Open") {  // the first event of a new object, which may reuse a gone one's address
            Logged().events.erase(self.object());
            Logged().datagrams.erase(self.object());
            Logged().hooks.erase(self.object());
        }
        Logged().events[self.object()].push_back(what);
        auto hook = Logged().hooks.find(self.object());
        if (hook != Logged().hooks.end()) {
            auto f = hook->second;
            f(what, self, args);
        }
        return Value();
    };
}

inline rbhost::HostCode DatagramLogger() {
    return [](const Value& self, std::vector<Value>& args) -> Value {
        Logged().datagrams[self.object()].push_back(args.empty() ? Value() : args[0]);
        return Logger("DatagramReceived", 0)(self, args);
    };
}

inline rbhost::Runtime& Rt() {
    static rbhost::Runtime* rt = [] {
        rbhost::Options o;
        o.pluginDir = std::string(std::getenv("RB_BUILD_DIR")) + "/plugins";
        auto* r = new rbhost::Runtime(o);
        r->loadPlugin("ZPXTidewirePlugin");
        rbhost::ScriptClassSpec udp;
        udp.name = "LogUDP";
        udp.superName = "UDPEndpointZPX";
        for (const char* e : {"Open", "Close", "Bound"}) udp.events.push_back({std::string(e) + "()", Logger(e, 0)});
        udp.events.push_back({"Error(errCode as Integer)", Logger("Error", 1)});
        udp.events.push_back({"DatagramReceived(data as UDPDatagramZPX)", DatagramLogger()});
        r->defineClass(udp);
        rbhost::ScriptClassSpec ping;
        ping.name = "LogPing";
        ping.superName = "ICMPPingZPX";
        for (const char* e : {"Open", "Close", "Complete"}) ping.events.push_back({std::string(e) + "()", Logger(e, 0)});
        ping.events.push_back({"Sent(id as Integer)", Logger("Sent", 1)});
        ping.events.push_back({"Failed(id as Integer)", Logger("Failed", 1)});
        ping.events.push_back({"Error(errCode as Integer)", Logger("Error", 1)});
        ping.events.push_back({"Successful(id as Integer, time as Integer)", Logger("Successful", 2)});
        r->defineClass(ping);
        return r;
    }();
    return *rt;
}

inline std::vector<std::string>& EventsOf(const Value& o) { return Logged().events[o.object()]; }
inline std::vector<Value>& DatagramsOf(const Value& o) { return Logged().datagrams[o.object()]; }
inline void OnEvent(const Value& o, std::function<void(const std::string&, const Value&, std::vector<Value>&)> f) {
    Logged().hooks[o.object()] = std::move(f);
}
inline void Forget(const Value& o) {
    Logged().events.erase(o.object());
    Logged().datagrams.erase(o.object());
    Logged().hooks.erase(o.object());
}

inline Value Get(const Value& o, const char* p) { return Rt().getProperty(o, p); }
inline void Set(const Value& o, const char* p, Value v) { Rt().setProperty(o, p, std::move(v)); }
inline Value Call(const Value& o, const char* m, std::vector<Value> args = {}) { return Rt().callMethod(o, m, args); }
inline Value Global(const char* name, std::vector<Value> args = {}) { return Rt().callGlobal(name, args); }
inline void Poll() { Rt().callGlobal("TidePollZPX"); }

inline std::string Text(const Value& v) { return std::string(v.bytes()); }
inline bool NilString(const Value& v) { return v.isNil() || v.asStr().isNil(); }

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

inline int Count(const std::vector<std::string>& log, const std::string& what) {
    int n = 0;
    for (const auto& e : log) n += e == what;
    return n;
}

inline Value NewUDP() { return Rt().newObject("LogUDP"); }

inline Value NewDatagram(const std::string& data, const std::string& address, int port) {
    Value d = Rt().newObject("UDPDatagramZPX");
    Set(d, "Data", Value::Bytes(data));
    if (!address.empty()) Set(d, "Address", Value::Text(address));
    Set(d, "Port", Value::Integer(port));
    return d;
}

// A plain blocking UDP socket as a peer (receives time out after 5 s).
struct PlainUDP {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    explicit PlainUDP(uint32_t address = htonl(INADDR_LOOPBACK), uint16_t bindPort = 0) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = address;
        a.sin_port = htons(bindPort);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~PlainUDP() { ::close(fd); }
    PlainUDP(const PlainUDP&) = delete;
    PlainUDP& operator=(const PlainUDP&) = delete;
    bool SendTo(const std::string& bytes, uint16_t toPort, const char* to = "127.0.0.1") const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(toPort);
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

// A port nothing is bound to now.
inline uint16_t FreeUDPPort() {
    PlainUDP p;
    return p.port;
}

}  // namespace udptest
