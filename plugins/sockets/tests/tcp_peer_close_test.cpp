// A peer that closes at once: every event queued before its close, and every
// byte it sent, reaches host code before Disconnected.
#include <gtest/gtest.h>

#include <thread>

#include "socket_host.h"

using namespace sockettest;

namespace {

// An endpoint that connects to a plain listener and reads in DataAvailable
// with Read, as the examples do.
struct Reader {
    PlainListener listener;
    Value ep = NewEndpoint();
    std::string received;
    explicit Reader(int32_t inputCapacity = 0, int32_t readCount = 4096) {
        if (inputCapacity) Set(ep, "InputBufferCapacity", Value::Integer(inputCapacity));
        OnEvent(ep, [this, readCount](const std::string& what, const Value&, std::vector<Value>&) {
            if (what != "DataAvailable") return;
            for (;;) {
                Value part = Call(ep, "Read", {Value::Integer(readCount)});
                if (part.asStr().isNil()) break;
                received += part.bytes();
            }
        });
        Set(ep, "Address", Value::Text("127.0.0.1"));
        Set(ep, "Port", Value::Integer(listener.port));
        EXPECT_TRUE(Call(ep, "Connect").asBoolean());
    }
    std::vector<std::string>& log() { return EventsOf(ep); }
    bool Disconnected() { return Count(log(), "Disconnected") > 0; }
};

// Sends `bytes` and closes without a poll on the host's side in between.
void SendAndClose(int peer, const std::string& bytes) {
    SendAll(peer, bytes);
    ::close(peer);
}

}  // namespace

TEST(TCPPeerClose, QueuedEventsAndBytesComeBeforeDisconnected) {
    struct Case {
        size_t bytes;
        std::vector<std::string> events;
    } cases[] = {
        {0, {"Open", "Connected", "Disconnected"}},
        {100, {"Open", "Connected", "DataAvailable", "Disconnected"}},
    };
    for (const Case& k : cases) {
        Reader r;
        const std::string sent = Pattern(k.bytes, 3);
        SendAndClose(r.listener.AcceptOne(), sent);
        // The peer thread takes the bytes before host code hears anything.
        ASSERT_TRUE(WaitUntil([&] { return Get(r.ep, "InputBufferSize").asInteger() == int32_t(k.bytes); }));
        ASSERT_TRUE(PollUntil([&] { return r.Disconnected(); })) << k.bytes;
        for (int i = 0; i < 10; ++i) Poll();
        EXPECT_EQ(r.log(), k.events) << k.bytes;
        EXPECT_EQ(r.received, sent) << k.bytes;
        EXPECT_FALSE(Get(r.ep, "Connected").asBoolean());
        Forget(r.ep);
    }
}

TEST(TCPPeerClose, OneMebibyteThroughASmallInputBufferArrivesWhole) {
    // Read counts smaller and larger than the buffer.
    for (int32_t readCount : {1000, 1 << 20}) {
        Reader r(65536, readCount);
        const std::string sent = Pattern(1 << 20, 11);
        const int peer = r.listener.AcceptOne();
        std::thread sender([&] { SendAndClose(peer, sent); });
        const bool done = PollUntil([&] { return r.Disconnected(); }, 60);
        sender.join();
        ASSERT_TRUE(done) << readCount;
        for (int i = 0; i < 10; ++i) Poll();
        EXPECT_EQ(r.received.size(), sent.size()) << readCount;
        EXPECT_TRUE(r.received == sent) << readCount;
        EXPECT_EQ(r.log().back(), "Disconnected") << readCount;
        EXPECT_EQ(Count(r.log(), "Disconnected"), 1) << readCount;
        EXPECT_EQ(Get(r.ep, "InputBufferSize").asInteger(), 0) << readCount;
        Forget(r.ep);
    }
}
