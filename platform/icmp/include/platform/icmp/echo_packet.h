// ICMP echo messages: the 56-byte request, the Internet checksum, and the
// test that tells a reply to one of our requests.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::icmp {

constexpr size_t kEchoSize = 56;      // 8-byte header and 48 bytes of data
constexpr uint8_t kTypeEchoRequest = 8;
constexpr uint8_t kTypeEchoReply = 0;

using EchoMessage = std::array<uint8_t, kEchoSize>;

// RFC 1071: 16-bit words most significant byte first, carries folded, one's
// complement; an odd last byte is the high byte of a last word.
uint16_t InternetChecksum(std::span<const uint8_t> bytes);

// Type 8, code 0, identifier and sequence big-endian, data 0..47, and the
// checksum of the 56 bytes computed with its own field zero.
EchoMessage BuildEchoRequest(uint16_t identifier, uint16_t sequence);

// The sequence number of `message` (an ICMP message, no IP header) when it is
// an echo reply carrying `identifier` whose checksum over its first 56 bytes
// holds; nothing for anything else, including messages shorter than 56 bytes.
std::optional<uint16_t> MatchEchoReply(std::span<const uint8_t> message, uint16_t identifier);

}  // namespace platform::icmp
