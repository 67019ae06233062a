// Soak: 200 concurrent connections through one listener, each echoing 1 MiB
// of its own pattern; afterwards every socket and thread is gone. Also drives
// the event pool past its first 1024 records.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/net/sockets.h"
#include "socket_host.h"

using namespace sockettest;

namespace {

constexpr int kConnections = 200;
constexpr size_t kBytes = 1 << 20;
constexpr int kSeconds = 240;  // a limit against hangs, far above a normal run

size_t Entries(const char* dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

struct Client {
    Value ep;
    std::string sent, received;
    bool checked = false;
};

}  // namespace

TEST(TidewireSoak, PoolBeyondItsFirstBlockDeliversEverything) {
    std::vector<Value> endpoints;
    for (int i = 0; i < 1100; ++i) {
        endpoints.push_back(NewEndpoint());
        Call(endpoints.back(), "Connect");  // Port 0: Error(-3154), queued without any poll
    }
    int delivered = 0;
    ASSERT_TRUE(PollUntil([&] {
        delivered = 0;
        for (const Value& e : endpoints) delivered += Count(EventsOf(e), "Error(-3154)");
        return delivered == 1100;
    }));
}

TEST(TidewireSoak, TwoHundredEchoedConnections) {
    Rt();
    std::thread([] {}).join();  // a sanitizer's helper thread starts with the first thread
    const size_t fdsBefore = Entries("/proc/self/fd");
    const size_t threadsBefore = Entries("/proc/self/task");
    const size_t socketsBefore = platform::net::OpenSocketCount();
    {
        Value listener = NewListener();
        ASSERT_TRUE(Call(listener, "Listen", {Value::Integer(0)}).asBoolean());
        const int32_t port = Get(listener, "Port").asInteger();
        std::vector<Value> servers;
        int serversClosed = 0;
        OnEvent(listener, [&](const std::string& what, const Value&, std::vector<Value>& args) {
            if (what != "NewConnection") return;
            Value server = NewEndpoint();
            OnEvent(server, [&](const std::string& ev, const Value& self, std::vector<Value>&) {
                if (ev == "DataAvailable") Call(self, "Write", {Call(self, "ReadAll")});
                if (ev == "Disconnected") ++serversClosed;
            });
            EXPECT_TRUE(Call(server, "Accept", {args[0]}).asBoolean());
            servers.push_back(server);
        });

        // All 200 are connected first, at most a few handshakes at a time so
        // the listen backlog of 10 never overflows; then every client sends.
        std::vector<Client> clients(kConnections);
        bool sending = false;
        for (int i = 0; i < kConnections; ++i) {
            Client& c = clients[i];
            c.ep = NewEndpoint();
            c.sent = Pattern(kBytes, static_cast<unsigned>(i + 11));
            OnEvent(c.ep, [&c](const std::string& ev, const Value& self, std::vector<Value>&) {
                if (ev == "DataAvailable") c.received += Call(self, "ReadAll").bytes();
                if (!c.checked && c.received.size() >= kBytes) {
                    c.checked = true;
                    Call(self, "Disconnect");
                }
            });
            Set(c.ep, "Address", Value::Text("127.0.0.1"));
            Set(c.ep, "Port", Value::Integer(port));
            ASSERT_TRUE(PollUntil([&] { return static_cast<int>(servers.size()) >= i - 4; }));
            ASSERT_TRUE(Call(c.ep, "Connect").asBoolean());
        }
        ASSERT_TRUE(PollUntil([&] {
            int connected = 0;
            for (const Client& c : clients) connected += Count(EventsOf(c.ep), "Connected");
            return connected == kConnections && servers.size() == static_cast<size_t>(kConnections);
        }));
        for (Client& c : clients) Call(c.ep, "Write", {Value::Bytes(c.sent)});
        sending = true;
        // A pause without polls lets the queue fill from every peer thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const bool finished = PollUntil(
            [&] {
                int done = 0;
                for (const Client& c : clients) done += c.checked;
                return done == kConnections && serversClosed == kConnections;
            },
            kSeconds);
        EXPECT_TRUE(sending);
        int good = 0;
        std::map<std::string, int> states;  // what a failing run looked like
        for (const Client& c : clients) {
            good += c.received == c.sent;
            if (c.received != c.sent) ++states[EventsOf(c.ep).back() + " " + std::to_string(c.received.size())];
        }
        for (const auto& [state, n] : states) ADD_FAILURE() << n << " clients ended at " << state;
        EXPECT_TRUE(finished);
        EXPECT_EQ(good, kConnections) << "connections whose echo differs from what they sent";
        EXPECT_EQ(servers.size(), static_cast<size_t>(kConnections));
        for (Client& c : clients) Logged().hooks.erase(c.ep.object());
        for (Value& s : servers) Logged().hooks.erase(s.object());
        Logged().hooks.erase(listener.object());
    }
    EXPECT_EQ(platform::net::OpenSocketCount(), socketsBefore);
    EXPECT_EQ(Entries("/proc/self/task"), threadsBefore);
    EXPECT_EQ(Entries("/proc/self/fd"), fdsBefore);
}
