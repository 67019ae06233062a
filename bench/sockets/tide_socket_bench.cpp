// Moves 256 MiB over loopback through a TCPEndpointZPX pair, host code
// polling in a loop, through one thread making the endpoint pair's copies
// itself, through a libuv pair on one loop and through a plain blocking
// socket pair (two threads), in the same run; then counts connections a TCPListenerZPX accepts per second. A run
// whose endpoints fail or disconnect mid-transfer stops with status 1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "rbhost/runtime.h"
#include "rounds.h"
#include "uv_pair.h"

using rbhost::Value;
using Clock = std::chrono::steady_clock;

namespace {

size_t kTotal = size_t{256} << 20;  // a profiling run may move less

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
double MiBps(size_t bytes, double s) { return static_cast<double>(bytes) / (1 << 20) / s; }

rbhost::Runtime& Rt() {
    static rbhost::Runtime* rt = [] {
        rbhost::Options o;
        const char* build = std::getenv("RB_BUILD_DIR");
        o.pluginDir = std::string(build ? build : ".") + "/plugins";
        return new rbhost::Runtime(o);
    }();
    return *rt;
}

// The transfer's calls keep call-site memos, as a program's calls do.
void Poll() {
    static rbhost::CallSite site;
    std::vector<Value> none;
    Rt().callGlobal("TidePollZPX", none, site);
}

int PlainListen(uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 64);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

int PlainConnect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
}

// Plain blocking pair: one thread writes chunks, this one reads them.
double PlainPair(size_t chunk) {
    uint16_t port;
    const int l = PlainListen(&port);
    const int c = PlainConnect(port);
    const int s = ::accept(l, nullptr, nullptr);
    const std::string block(chunk, 'p');
    const auto start = Clock::now();
    std::thread writer([&] {
        for (size_t sent = 0; sent < kTotal;) {
            const ssize_t n = ::send(c, block.data(), std::min(chunk, kTotal - sent), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    });
    std::vector<char> buf(chunk);
    size_t got = 0;
    while (got < kTotal) {
        const ssize_t n = ::recv(s, buf.data(), buf.size(), 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    writer.join();
    const double mibps = MiBps(got, Seconds(start));
    ::close(c);
    ::close(s);
    ::close(l);
    return mibps;
}

// The same work as the endpoint pair, done by one thread with no library:
// send a buffer's worth, receive into a buffer of that size, copy what came
// into a fresh string. Shows what one thread doing every copy can reach.
double OneThreadPair(size_t chunk) {
    uint16_t port;
    const int l = PlainListen(&port);
    const int c = PlainConnect(port);
    const int s = ::accept(l, nullptr, nullptr);
    for (int fd : {c, s}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const std::string block(chunk, 'o');
    std::vector<char> input(chunk);
    size_t sent = 0, got = 0, pending = 0;  // pending: bytes of the current block not yet taken
    const auto start = Clock::now();
    while (got < kTotal) {
        if (pending == 0 && sent < kTotal) pending = std::min(chunk, kTotal - sent);
        if (pending > 0) {
            const ssize_t n = ::send(c, block.data() + (chunk - pending), pending, MSG_NOSIGNAL);
            if (n > 0) {
                pending -= static_cast<size_t>(n);
                sent += static_cast<size_t>(n);
            }
        }
        const ssize_t n = ::recv(s, input.data(), input.size(), 0);
        if (n > 0) {
            const std::string copy(input.data(), static_cast<size_t>(n));
            got += copy.size();
        }
    }
    const double mibps = MiBps(got, Seconds(start));
    ::close(c);
    ::close(s);
    ::close(l);
    return mibps;
}

struct Pair {
    Value listener, client, server;
};

// A connected TCPEndpointZPX pair with both buffers of `capacity` bytes.
Pair EndpointPair(int32_t capacity, size_t* received) {
    Pair p;
    p.listener = Rt().newObject("BenchListener");
    Rt().callMethod(p.listener, "Listen", {Value::Integer(0)});
    p.client = Rt().newObject("BenchEndpoint");
    p.server = Rt().newObject("BenchEndpoint");
    for (const Value& e : {p.client, p.server}) {
        Rt().setProperty(e, "InputBufferCapacity", Value::Integer(capacity));
        Rt().setProperty(e, "OutputBufferCapacity", Value::Integer(capacity));
    }
    Rt().setProperty(p.client, "Address", Value::Text("127.0.0.1"));
    Rt().setProperty(p.client, "Port", Rt().getProperty(p.listener, "Port"));
    Rt().callMethod(p.client, "Connect");
    (void)received;
    return p;
}

Value gPendingServer;  // the endpoint the listener's handler accepts into
size_t* gReceived = nullptr;
bool gCanWrite = false;
bool gTransferring = false;  // a disconnection now is a failure of the run

double EndpointThroughput(int32_t capacity) {
    size_t received = 0;
    gReceived = &received;
    Pair p = EndpointPair(capacity, &received);
    gPendingServer = p.server;
    gTransferring = true;
    while (!Rt().getProperty(p.server, "Connected").asBoolean() ||
           !Rt().getProperty(p.client, "Connected").asBoolean())
        Poll();
    const std::string block(static_cast<size_t>(capacity), 'e');
    const Value chunk = Value::Bytes(block);
    size_t written = 0;
    gCanWrite = true;
    rbhost::CallSite writeSite;
    const auto start = Clock::now();
    while (received < kTotal) {
        // Host code writes a buffer's worth whenever the last one went out
        // (SendComplete), and polls.
        if (gCanWrite && written < kTotal) {
            gCanWrite = false;
            std::vector<Value> args{chunk};
            Rt().callMethod(p.client, "Write", args, writeSite);
            written += block.size();
        }
        Poll();
    }
    const double mibps = MiBps(received, Seconds(start));
    gTransferring = false;
    Rt().callMethod(p.client, "Disconnect");
    Rt().callMethod(p.server, "Disconnect");
    gPendingServer = Value();
    return mibps;
}

std::atomic<int> gAccepted{0};

double AcceptsPerSecond(int connections) {
    Value listener = Rt().newObject("CountingListener");
    Rt().callMethod(listener, "Listen", {Value::Integer(0)});
    const auto port = static_cast<uint16_t>(Rt().getProperty(listener, "Port").asInteger());
    gAccepted = 0;
    std::atomic<bool> stop{false};
    const auto start = Clock::now();
    std::thread clients([&] {
        for (int i = 0; i < connections && !stop; ++i) {
            while (i - gAccepted.load() > 8 && !stop) std::this_thread::yield();  // stay within the backlog
            ::close(PlainConnect(port));
        }
    });
    while (gAccepted.load() < connections) Poll();
    const double rate = connections / Seconds(start);
    stop = true;
    clients.join();
    return rate;
}

void DefineClasses() {
    rbhost::ScriptClassSpec ep;
    ep.name = "BenchEndpoint";
    ep.superName = "TCPEndpointZPX";
    ep.events.push_back({"DataAvailable()", [](const Value& self, std::vector<Value>&) -> Value {
                             static rbhost::CallSite site;
                             std::vector<Value> none;
                             *gReceived += Rt().callMethod(self, "ReadAll", none, site).bytes().size();
                             return Value();
                         }});
    ep.events.push_back({"Error(errCode as Integer)", [](const Value&, std::vector<Value>& args) -> Value {
                             std::fprintf(stderr, "endpoint error %lld\n", static_cast<long long>(args[0].asInteger()));
                             std::exit(1);
                         }});
    ep.events.push_back({"Disconnected()", [](const Value&, std::vector<Value>&) -> Value {
                             if (gTransferring) {
                                 std::fprintf(stderr, "endpoint disconnected during the transfer\n");
                                 std::exit(1);
                             }
                             return Value();
                         }});
    ep.events.push_back({"SendComplete()", [](const Value&, std::vector<Value>&) -> Value {
                             gCanWrite = true;
                             return Value();
                         }});
    Rt().defineClass(ep);
    rbhost::ScriptClassSpec li;
    li.name = "BenchListener";
    li.superName = "TCPListenerZPX";
    li.events.push_back({"NewConnection(req as ConnectionRequestZPX)",
                         [](const Value&, std::vector<Value>& args) -> Value {
                             if (!gPendingServer.isNil()) Rt().callMethod(gPendingServer, "Accept", {args[0]});
                             return Value();
                         }});
    Rt().defineClass(li);
    rbhost::ScriptClassSpec counting;
    counting.name = "CountingListener";
    counting.superName = "TCPListenerZPX";
    counting.events.push_back({"NewConnection(req as ConnectionRequestZPX)",
                               [](const Value&, std::vector<Value>& args) -> Value {
                                   Value ep = Rt().newObject("TCPEndpointZPX");
                                   Rt().callMethod(ep, "Accept", {args[0]});
                                   Rt().callMethod(ep, "Disconnect");
                                   gAccepted.fetch_add(1);
                                   return Value();
                               }});
    Rt().defineClass(counting);
}

struct Column {
    const char* name;
    double (*run)(size_t chunk);
};
const Column kColumnList[] = {
    {"endpoint", [](size_t c) { return EndpointThroughput(static_cast<int32_t>(c)); }},
    {"one thread", OneThreadPair},
    {"libuv", [](size_t c) { return UvPair(c, kTotal); }},
    {"plain", PlainPair},
};

}  // namespace

int main(int argc, char** argv) {
    Rt().loadPlugin("ZPXTidewirePlugin");
    DefineClasses();
    if (argc > 1) {  // one run of one column: name, buffer size and MiB, for profiling
        for (const Column& c : kColumnList) {
            if (std::string_view(c.name) != argv[1]) continue;
            if (argc > 3) kTotal = static_cast<size_t>(std::atoi(argv[3])) << 20;
            std::printf("%.0f MiB/s\n", c.run(argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : size_t{16} << 10));
            return 0;
        }
        std::fprintf(stderr, "usage: tide_socket_bench [endpoint|\"one thread\"|libuv|plain [bytes [MiB]]]\n");
        return 2;
    }
    // Loopback throughput on a shared machine varies from run to run: the
    // columns take turns round by round (bench/common/rounds.h).
    // "plain" is a two-thread blocking pair; "one thread" does the endpoint
    // pair's copies on one thread with no library, the limit of a design that
    // keeps both endpoints on the host's thread; "libuv" is the event-loop
    // library on one loop doing the same.
    const int rounds = bench::Rounds(9);
    std::printf("256 MiB over loopback, MiB/s: median [min-max] of %d interleaved rounds\n", rounds);
    std::printf("libuv: one loop, a write of a buffer's worth when the last completed, reads copied into fresh strings\n");
    for (int32_t capacity : {16 << 10, 1 << 20}) {
        std::vector<std::function<double()>> runs;
        for (const Column& c : kColumnList) runs.push_back([&c, capacity] { return c.run(static_cast<size_t>(capacity)); });
        const auto s = bench::Interleaved(rounds, runs);
        std::printf("buffers of %d bytes\n", capacity);
        for (size_t c = 0; c < s.size(); ++c) std::printf("  %-11s %s\n", kColumnList[c].name, bench::Cell(s[c]).c_str());
        const double oneThread = s[0].median / s[1].median, uv = s[0].median / s[2].median;
        if (capacity == 16 << 10)
            std::printf("  endpoint / one thread %s   endpoint / libuv %s   endpoint / plain %5.0f%%\n",
                        bench::Against(oneThread, 0.9).c_str(), bench::Against(uv, 1.0).c_str(),
                        100.0 * s[0].median / s[3].median);
        else
            std::printf("  endpoint / one thread %5.0f%%   endpoint / libuv %5.2fx   endpoint / plain %5.0f%% (no goal)\n",
                        100.0 * oneThread, uv, 100.0 * s[0].median / s[3].median);
    }
    std::printf("connections accepted per second     %8.0f\n", AcceptsPerSecond(2000));
    return 0;
}
