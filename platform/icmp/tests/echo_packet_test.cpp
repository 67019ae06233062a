#include "platform/icmp/echo_packet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform::icmp;

namespace {

struct ChecksumCase {
    std::vector<uint8_t> bytes;
    uint16_t expected;
};

TEST(IcmpChecksum, KnownVectors) {
    const ChecksumCase cases[] = {
        {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x220D},  // the RFC 1071 example
        {{0x01}, 0xFEFF},                                            // odd byte is a high byte
        {{0xAB, 0xCD, 0xEF}, 0x6531},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},                          // carry folded back in
        {std::vector<uint8_t>(56, 0), 0xFFFF},
        {{}, 0xFFFF},
    };
    for (const auto& c : cases) EXPECT_EQ(InternetChecksum(c.bytes), c.expected) << c.bytes.size();
}

// Checksums computed independently (Python struct) for the full 56-byte request.
TEST(IcmpEchoRequest, LayoutAndChecksum) {
    struct Case { uint16_t id, seq, checksum; };
    for (const Case c : {Case{1, 1, 0xCDBB}, Case{0x1234, 0xABCD, 0x0FBC}, Case{0xFFFF, 0xFFFF, 0xCDBD}}) {
        const EchoMessage m = BuildEchoRequest(c.id, c.seq);
        EXPECT_EQ(m[0], 8);
        EXPECT_EQ(m[1], 0);
        EXPECT_EQ(m[2] << 8 | m[3], c.checksum);
        EXPECT_EQ(m[4] << 8 | m[5], c.id);
        EXPECT_EQ(m[6] << 8 | m[7], c.seq);
        for (size_t i = 8; i < kEchoSize; ++i) ASSERT_EQ(m[i], i - 8);
        EXPECT_EQ(InternetChecksum(m), 0);  // a message with its checksum sums to zero
    }
}

// What a peer sends back: the request with type 0 and the checksum redone.
EchoMessage ReplyTo(EchoMessage m) {
    m[0] = kTypeEchoReply;
    m[2] = m[3] = 0;
    const uint16_t sum = InternetChecksum(m);
    m[2] = static_cast<uint8_t>(sum >> 8);
    m[3] = static_cast<uint8_t>(sum);
    return m;
}

TEST(IcmpEchoReply, MatchesOnlyOurReplies) {
    const EchoMessage good = ReplyTo(BuildEchoRequest(7, 42));
    ASSERT_EQ(MatchEchoReply(good, 7), std::optional<uint16_t>(42));

    std::vector<uint8_t> longer(good.begin(), good.end());
    longer.push_back(0x99);
    EXPECT_EQ(MatchEchoReply(longer, 7), std::optional<uint16_t>(42));

    struct Case { const char* what; EchoMessage message; uint16_t id; };
    EchoMessage badType = good, badCode = good, badSum = good, badData = good;
    badType[0] = kTypeEchoRequest;
    badCode[1] = 3;
    badSum[3] ^= 0x01;
    badData[30] ^= 0x40;
    const Case rejected[] = {
        {"other identifier", good, 8},
        {"a request", BuildEchoRequest(7, 42), 7},
        {"type changed", badType, 7},
        {"code not 0", badCode, 7},
        {"checksum wrong", badSum, 7},
        {"data changed", badData, 7},
    };
    for (const auto& c : rejected) EXPECT_FALSE(MatchEchoReply(c.message, c.id)) << c.what;

    EXPECT_FALSE(MatchEchoReply(std::span(good).first(kEchoSize - 1), 7)) << "short message";
    EXPECT_FALSE(MatchEchoReply({}, 7)) << "empty message";
}

}  // namespace
