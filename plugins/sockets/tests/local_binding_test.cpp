// Where the listener and the UDP endpoint bind with UseLocalAddress, and the
// ports and local addresses no socket can take, on all three classes.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "socket_host.h"

using namespace sockettest;

namespace {

// The dotted local address of this process's socket of `type` bound to
// `port`; "" when there is none. The plug-in's sockets are ours too.
std::string BoundAddress(int type, uint16_t port) {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return "";
    std::string found;
    while (dirent* e = ::readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (fd <= 2) continue;
        int t = 0;
        socklen_t tl = sizeof t;
        sockaddr_in a{};
        socklen_t al = sizeof a;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &t, &tl) != 0 || t != type) continue;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &al) != 0 || a.sin_family != AF_INET) continue;
        if (ntohs(a.sin_port) != port) continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        found = text;
    }
    ::closedir(dir);
    return found;
}

// Not on this machine (a documentation network): binding it fails, and
// nothing is ever sent.
constexpr const char* kForeignAddress = "192.0.2.1";
constexpr int32_t kInvalidArgument = 10022;

std::string ErrorText(int32_t code) { return "Error(" + std::to_string(code) + ")"; }

void UseLocal(const Value& o, bool use, const char* address) {
    Set(o, "UseLocalAddress", Value::Boolean(use));
    Set(o, "LocalAddress", Value::Text(address));
}

// Polls until the object's last event is an Error, then gives it.
std::string LastError(const Value& o) {
    PollUntil([&] { return !EventsOf(o).empty() && EventsOf(o).back().rfind("Error(", 0) == 0; }, 5);
    return EventsOf(o).back();
}

}  // namespace

TEST(LocalBinding, ListenerBindsTheLocalAddressOnlyWhenAskedTo) {
    struct Case {
        bool use;
        const char* address;
        const char* bound;
    } cases[] = {{true, "127.0.0.1", "127.0.0.1"}, {false, "127.0.0.1", "0.0.0.0"}, {true, "", "0.0.0.0"}};
    for (const Case& k : cases) {
        Value li = NewListener();
        UseLocal(li, k.use, k.address);
        ASSERT_TRUE(Call(li, "Listen", {Value::Integer(0)}).asBoolean()) << k.address;
        const auto port = static_cast<uint16_t>(Get(li, "Port").asInteger());
        EXPECT_EQ(BoundAddress(SOCK_STREAM, port), k.bound) << k.use << " " << k.address;
        Call(li, "Stop");
    }
}

TEST(LocalBinding, UDPBindsTheLocalAddressOnlyWhenAskedTo) {
    struct Case {
        bool use;
        const char* address;
        const char* bound;
    } cases[] = {{true, "127.0.0.1", "127.0.0.1"}, {false, "127.0.0.1", "0.0.0.0"}, {true, "", "0.0.0.0"}};
    for (const Case& k : cases) {
        Value ep = NewUDP();
        UseLocal(ep, k.use, k.address);
        const uint16_t port = FreeUDPPort();
        ASSERT_TRUE(Call(ep, "Open", {Value::Integer(port)}).asBoolean()) << k.address;
        EXPECT_EQ(BoundAddress(SOCK_DGRAM, port), k.bound) << k.use << " " << k.address;
        Call(ep, "Close");
    }
}

TEST(LocalBinding, ALoopbackUDPEndpointStillTalksToLoopbackPeers) {
    Value ep = NewUDP();
    UseLocal(ep, true, "127.0.0.1");
    const uint16_t port = FreeUDPPort();
    ASSERT_TRUE(Call(ep, "Open", {Value::Integer(port)}).asBoolean());
    PlainUDP peer;
    ASSERT_TRUE(peer.SendTo("hello", port));
    ASSERT_TRUE(PollUntil([&] { return DatagramsOf(ep).size() == 1; }));
    EXPECT_EQ(Get(DatagramsOf(ep)[0], "Data").bytes(), "hello");
}

TEST(LocalBinding, AnAddressThatCannotBeBoundIsABindFailure) {
    Value li = NewListener();
    UseLocal(li, true, kForeignAddress);
    EXPECT_FALSE(Call(li, "Listen", {Value::Integer(0)}).asBoolean());
    EXPECT_FALSE(Get(li, "Listening").asBoolean());
    EXPECT_EQ(LastError(li), "Error(-3213)");  // "Bad address.", as any bind failure maps it

    Value ep = NewUDP();
    UseLocal(ep, true, kForeignAddress);
    EXPECT_FALSE(Call(ep, "Open", {Value::Integer(0)}).asBoolean());
    EXPECT_FALSE(Get(ep, "Bound").asBoolean());
    EXPECT_EQ(LastError(ep), "Error(-1)");
}

TEST(LocalBinding, ImpossiblePortsAreRefusedNotWrapped) {
    for (int32_t port : {70000, -1, 65536, INT32_MIN}) {
        Value li = NewListener();
        EXPECT_FALSE(Call(li, "Listen", {Value::Integer(port)}).asBoolean()) << port;
        EXPECT_FALSE(Get(li, "Listening").asBoolean()) << port;
        EXPECT_EQ(LastError(li), ErrorText(kInvalidArgument)) << port;
        EXPECT_EQ(Get(li, "LastErrorCode").asInteger(), kInvalidArgument);

        Value ep = NewUDP();
        EXPECT_FALSE(Call(ep, "Open", {Value::Integer(port)}).asBoolean()) << port;
        EXPECT_FALSE(Get(ep, "Bound").asBoolean()) << port;
        EXPECT_EQ(LastError(ep), ErrorText(kInvalidArgument)) << port;
        EXPECT_EQ(Get(ep, "LocalPort").asInteger(), 0) << port;  // never kept
        Set(ep, "LocalPort", Value::Integer(port));
        EXPECT_FALSE(Call(ep, "Open").asBoolean()) << port;

        PlainListener target;
        for (const char* which : {"Port", "LocalPort"}) {
            Value tcp = NewEndpoint();
            Set(tcp, "Address", Value::Text("127.0.0.1"));
            Set(tcp, "Port", Value::Integer(target.port));
            Set(tcp, "LocalAddress", Value::Text("127.0.0.1"));
            Set(tcp, which, Value::Integer(port));
            EXPECT_FALSE(Call(tcp, "Connect").asBoolean()) << which << " " << port;
            EXPECT_EQ(LastError(tcp), ErrorText(kInvalidArgument)) << which << " " << port;
            EXPECT_FALSE(Get(tcp, "Connected").asBoolean());
        }
    }
}

TEST(LocalBinding, LocalAddressesThatDoNotParseAreRefused) {
    for (const char* address : {"300.1.1.1", "localhost", "1.2.3.4.5", "127.0.0.1x"}) {
        Value li = NewListener();
        UseLocal(li, true, address);
        EXPECT_FALSE(Call(li, "Listen", {Value::Integer(0)}).asBoolean()) << address;
        EXPECT_EQ(LastError(li), ErrorText(kInvalidArgument)) << address;

        Value ep = NewUDP();
        UseLocal(ep, true, address);
        EXPECT_FALSE(Call(ep, "Open", {Value::Integer(0)}).asBoolean()) << address;
        EXPECT_EQ(LastError(ep), ErrorText(kInvalidArgument)) << address;

        PlainListener target;
        Value tcp = NewEndpoint();
        Set(tcp, "Address", Value::Text("127.0.0.1"));
        Set(tcp, "Port", Value::Integer(target.port));
        Set(tcp, "LocalAddress", Value::Text(address));
        EXPECT_FALSE(Call(tcp, "Connect").asBoolean()) << address;
        EXPECT_EQ(LastError(tcp), ErrorText(kInvalidArgument)) << address;
    }
}
