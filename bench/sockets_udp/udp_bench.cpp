// Datagrams per second on 127.0.0.1: one UDPEndpointZPX sending to another,
// host code polling TidePollZPX and reading each datagram's Data in its
// DatagramReceived handler (from C++ through the host, and as a host program
// under rbhost), against a libuv pair on one loop (a callback per
// datagram copying it into a fresh string) and a pair of plain non-blocking
// sockets that delivers to nobody, moving the same datagrams in the same run.
// Sends go in bursts small enough for the receiver's socket buffer, so
// nothing is dropped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rbhost/runtime.h"
#include "rounds.h"
#include "uv_udp_pair.h"

namespace {

using rbhost::Value;
using Clock = std::chrono::steady_clock;

constexpr int kBurstBytes = 32 * 1024;  // well inside the receiver's socket buffer
constexpr int kMaxBurst = 32;

}  // namespace

int UdpBurst(size_t size) { return std::max(1, std::min(kMaxBurst, static_cast<int>(kBurstBytes / size))); }

namespace {

int Burst(size_t size) { return UdpBurst(size); }

int64_t gReceived = 0;
int64_t gBytes = 0;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

rbhost::Runtime& Rt() {
    static rbhost::Runtime* rt = [] {
        rbhost::Options o;
        o.pluginDir = std::string(std::getenv("RB_BUILD_DIR")) + "/plugins";
        auto* r = new rbhost::Runtime(o);
        r->loadPlugin("ZPXTidewirePlugin");
        rbhost::ScriptClassSpec desc;
        desc.name = "BenchUDP";
        desc.superName = "UDPEndpointZPX";
        desc.events.push_back({"DatagramReceived(data as UDPDatagramZPX)",
                               [](const Value&, std::vector<Value>& args) -> Value {
                                   ++gReceived;
                                   gBytes += static_cast<int64_t>(
                                       rbhost::Runtime::current().getProperty(args[0], "Data").bytes().size());
                                   return Value();
                               }});
        r->defineClass(desc);
        return r;
    }();
    return *rt;
}

double EndpointPair(int count, size_t size, int poolSize) {
    rbhost::Runtime& rt = Rt();
    rt.callGlobal("SetUDPDatagramPoolSizeZPX", {Value::Integer(poolSize)});
    Value sender = rt.newObject("BenchUDP");
    Value receiver = rt.newObject("BenchUDP");
    const uint16_t port = FreePort();
    rt.callMethod(sender, "Open", {Value::Integer(0)});
    rt.callMethod(receiver, "Open", {Value::Integer(port)});
    for (int i = 0; i < 4; ++i) rt.callGlobal("TidePollZPX");  // the Bound events
    Value datagram = rt.newObject("UDPDatagramZPX");
    rt.setProperty(datagram, "Data", Value::Bytes(std::string(size, 'u')));
    rt.setProperty(datagram, "Address", Value::Text("127.0.0.1"));
    rt.setProperty(datagram, "Port", Value::Integer(port));
    std::vector<Value> writeArgs{datagram};
    gReceived = 0;
    gBytes = 0;
    // The calls keep call-site memos, as a program's calls do.
    rbhost::CallSite writeSite, pollSite;
    std::vector<Value> none;
    const auto start = Clock::now();
    for (int sent = 0; sent < count;) {
        for (int i = 0; i < Burst(size) && sent < count; ++i, ++sent)
            rt.callMethod(sender, "Write", writeArgs, writeSite);
        const auto limit = Clock::now() + std::chrono::seconds(5);
        while (gReceived < sent && Clock::now() < limit) rt.callGlobal("TidePollZPX", none, pollSite);
    }
    const double s = Seconds(start);
    if (gReceived != count || gBytes != static_cast<int64_t>(count) * static_cast<int64_t>(size)) {
        std::fprintf(stderr, "endpoint pair lost datagrams: %lld of %d\n", static_cast<long long>(gReceived), count);
        std::exit(1);
    }
    rt.callGlobal("SetUDPDatagramPoolSizeZPX", {Value::Integer(0)});
    return count / s;
}

// The same pair as a host program (udp_pair.rbs under rbhost), in a process
// of its own; its figure counts the loop alone.
double ProgramPair(int count, size_t size) {
    const std::string command = std::string(std::getenv("RB_BUILD_DIR")) + "/bin/rbhost run '" +
                                RB_BENCH_UDP_DIR "/udp_pair.rbs' " + std::to_string(count) + " " +
                                std::to_string(size) + " " + std::to_string(Burst(size)) + " " +
                                std::to_string(FreePort());
    FILE* p = popen(command.c_str(), "r");
    char line[128] = {};
    const bool read = p && std::fgets(line, sizeof line, p);
    const int status = p ? pclose(p) : -1;
    const double rate = read ? std::atof(line) : 0;
    if (status != 0 || rate <= 0) {
        std::fprintf(stderr, "the host program's pair failed: %s\n", line);
        std::exit(1);
    }
    return rate;
}

double PlainPair(int count, size_t size) {
    const int tx = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const int rx = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(rx, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(rx, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string payload(size, 'p');
    std::vector<char> buffer(65535);
    int received = 0;
    const auto start = Clock::now();
    for (int sent = 0; sent < count;) {
        for (int i = 0; i < Burst(size) && sent < count; ++i, ++sent)
            ::sendto(tx, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        const auto limit = Clock::now() + std::chrono::seconds(5);
        while (received < sent && Clock::now() < limit) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            if (::recvfrom(rx, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen) > 0)
                ++received;
        }
    }
    const double s = Seconds(start);
    ::close(tx);
    ::close(rx);
    if (received != count) {
        std::fprintf(stderr, "plain pair lost datagrams: %d of %d\n", received, count);
        std::exit(1);
    }
    return count / s;
}

}  // namespace

int main(int argc, char** argv) {
    const int kCount = std::getenv("UDP_BENCH_COUNT") ? std::atoi(std::getenv("UDP_BENCH_COUNT")) : 100000;
    if (argc > 1) {  // one run of one column at one size, for profiling
        const std::string which = argv[1];
        const size_t size = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 16;
        double rate = 0;
        if (which == "endpoints") rate = EndpointPair(kCount, size, 0);
        else if (which == "libuv") rate = UvUdpPair(kCount, size);
        else if (which == "program") rate = ProgramPair(kCount, size);
        else if (which == "plain") rate = PlainPair(kCount, size);
        else {
            std::fprintf(stderr, "usage: udp_bench [endpoints|program|libuv|plain [bytes]]\n");
            return 2;
        }
        std::printf("%.0f datagrams/s\n", rate);
        return 0;
    }
    const int rounds = bench::Rounds(9);
    std::printf("UDP on 127.0.0.1, %d datagrams in bursts of up to %d (at most %d bytes)\n", kCount, kMaxBurst,
                kBurstBytes);
    std::printf("datagrams/s: median [min-max] of %d interleaved rounds\n", rounds);
    std::printf("libuv at its best: one loop, recvmmsg (UV_UDP_RECVMMSG), uv_udp_try_send\n");
    std::printf("endpoints: host code in C++ through the host (call-site memos, as a program's calls keep);\n"
                "program: the same pair as a host program under rbhost (udp_pair.rbs), pool 0\n");
    std::printf("%6s %26s %26s %26s %26s %26s  %-30s %s\n", "bytes", "endpoints pool 0", "endpoints pool 1024",
                "program", "libuv", "plain sockets", "best endpoints / libuv", "program / libuv");
    for (size_t size : {16u, 512u, 1400u, 8192u}) {
        const auto s = bench::Interleaved(rounds, {[&] { return EndpointPair(kCount, size, 0); },
                                                   [&] { return EndpointPair(kCount, size, 1024); },
                                                   [&] { return ProgramPair(kCount, size); },
                                                   [&] { return UvUdpPair(kCount, size); },
                                                   [&] { return PlainPair(kCount, size); }});
        const double ratio = std::max(s[0].median, s[1].median) / s[3].median;
        const double program = s[2].median / s[3].median;
        char noGoal[32], programNoGoal[32];
        std::snprintf(noGoal, sizeof noGoal, "%.2fx (no goal)", ratio);
        std::snprintf(programNoGoal, sizeof programNoGoal, "%.2fx (no goal)", program);
        std::printf("%6zu %26s %26s %26s %26s %26s  %-30s %s\n", size, bench::Cell(s[0]).c_str(),
                    bench::Cell(s[1]).c_str(), bench::Cell(s[2]).c_str(), bench::Cell(s[3]).c_str(),
                    bench::Cell(s[4]).c_str(), size == 1400 ? noGoal : bench::Against(ratio, 1.0).c_str(),
                    size == 1400 ? programNoGoal : bench::Against(program, 1.0).c_str());
    }
    return 0;
}
