// The per-object cipher state. Both classes keep it as their instance data,
// so the field order and types are the documented layout.
#pragma once
#include <cstddef>
#include <cstdint>

namespace aes {

constexpr int kBlockSize = 16;
constexpr int kScheduleWords = 64;

// Which round-key schedules exist.
constexpr uint8_t kEncryptOnly = 1;
constexpr uint8_t kBothDirections = 3;

struct CipherState {
    int32_t keyWords;                  // 4, 6 or 8; the cipher runs keyWords + 6 rounds
    uint32_t encKeys[kScheduleWords];  // FIPS-197 key expansion
    uint32_t decKeys[kScheduleWords];  // equivalent inverse cipher's round keys
    uint8_t directions;
    uint8_t chain[kBlockSize];  // CBC: the IV, then the last ciphertext block
    uint8_t encCarry[kBlockSize];
    int16_t encCarryCount;
    uint8_t decCarry[kBlockSize];
    int16_t decCarryCount;
};

inline int Rounds(const CipherState& s) { return s.keyWords + 6; }

}  // namespace aes
