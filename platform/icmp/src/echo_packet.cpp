#include "platform/icmp/echo_packet.h"

namespace platform::icmp {
namespace {

uint16_t ReadBigEndian16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

void WriteBigEndian16(EchoMessage& m, size_t at, uint16_t v) {
    m[at] = static_cast<uint8_t>(v >> 8);
    m[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace

uint16_t InternetChecksum(std::span<const uint8_t> bytes) {
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) sum += ReadBigEndian16(bytes, i);
    if (i < bytes.size()) sum += static_cast<uint32_t>(bytes[i]) << 8;
    // Two folds suffice for any length that fits 32 bits of words.
    sum = (sum & 0xFFFF) + (sum >> 16);
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

EchoMessage BuildEchoRequest(uint16_t identifier, uint16_t sequence) {
    EchoMessage m{};
    m[0] = kTypeEchoRequest;
    m[1] = 0;
    WriteBigEndian16(m, 4, identifier);
    WriteBigEndian16(m, 6, sequence);
    for (size_t i = 8; i < kEchoSize; ++i) m[i] = static_cast<uint8_t>(i - 8);
    WriteBigEndian16(m, 2, InternetChecksum(m));
    return m;
}

std::optional<uint16_t> MatchEchoReply(std::span<const uint8_t> message, uint16_t identifier) {
    if (message.size() < kEchoSize) return std::nullopt;
    if (message[0] != kTypeEchoReply || message[1] != 0) return std::nullopt;
    if (ReadBigEndian16(message, 4) != identifier) return std::nullopt;
    EchoMessage copy{};
    for (size_t i = 0; i < kEchoSize; ++i) copy[i] = message[i];
    const uint16_t carried = ReadBigEndian16(copy, 2);
    copy[2] = copy[3] = 0;
    if (InternetChecksum(copy) != carried) return std::nullopt;
    return ReadBigEndian16(message, 6);
}

}  // namespace platform::icmp
