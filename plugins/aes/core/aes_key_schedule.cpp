// Key expansion for both directions, with the fallback key for short keys.
#include "aes_key_schedule.h"

#include <cstring>

#include "aes_settings.h"
#include "aes_tables.h"

namespace aes {
namespace {

uint32_t LoadBigEndian(const uint8_t* p) {
    return Column(p[0], p[1], p[2], p[3]);
}

uint32_t SubWord(uint32_t w) {
    const uint8_t* s = kTables.sbox;
    return Column(s[w >> 24], s[(w >> 16) & 0xFF], s[(w >> 8) & 0xFF], s[w & 0xFF]);
}

uint32_t RotWord(uint32_t w) { return (w << 8) | (w >> 24); }

int ExpandedWords(int keyWords) {
    const int used = 4 * (keyWords + 7);
    return (used + keyWords - 1) / keyWords * keyWords;
}

}  // namespace

int SelectKeyWords(size_t length) {
    if (length >= 32) return 8;
    if (length >= 24) return 6;
    return 4;
}

void ExpandEncryptionKey(const uint8_t* key, int keyWords, uint32_t encKeys[kScheduleWords]) {
    for (int i = 0; i < keyWords; ++i) encKeys[i] = LoadBigEndian(key + 4 * i);
    uint8_t rcon = 1;
    const int total = ExpandedWords(keyWords);
    for (int i = keyWords; i < total; ++i) {
        uint32_t temp = encKeys[i - 1];
        if (i % keyWords == 0) {
            temp = SubWord(RotWord(temp)) ^ (uint32_t{rcon} << 24);
            rcon = GfDouble(rcon);
        } else if (keyWords > 6 && i % keyWords == 4) {
            temp = SubWord(temp);
        }
        encKeys[i] = encKeys[i - keyWords] ^ temp;
    }
}

void DeriveDecryptionKeys(const uint32_t encKeys[kScheduleWords], int rounds,
                          uint32_t decKeys[kScheduleWords]) {
    const int last = 4 * rounds;
    for (int i = 0; i < 4; ++i) {
        decKeys[i] = encKeys[i];
        decKeys[last + i] = encKeys[last + i];
    }
    for (int i = 4; i < last; ++i) decKeys[i] = InvMixColumn(encKeys[i]);
}

void SetKey(CipherState& state, const uint8_t* key, size_t length) {
    uint8_t fallback[kFallbackKeySize];
    if (length < 16) {
        CopyFallbackKey(fallback);
        key = fallback;
        length = kFallbackKeySize;
    }
    state.keyWords = SelectKeyWords(length);
    std::memset(state.encKeys, 0, sizeof state.encKeys);
    std::memset(state.decKeys, 0, sizeof state.decKeys);
    ExpandEncryptionKey(key, state.keyWords, state.encKeys);
    DeriveDecryptionKeys(state.encKeys, Rounds(state), state.decKeys);
    state.directions = kBothDirections;
    std::memset(fallback, 0, sizeof fallback);
}

}  // namespace aes
