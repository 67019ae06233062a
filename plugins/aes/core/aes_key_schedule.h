// Key setup: key-size selection, FIPS-197 key expansion and the round keys of
// the equivalent inverse cipher.
#pragma once
#include <cstddef>
#include <cstdint>

#include "aes_state.h"

namespace aes {

// Key words (4, 6 or 8) that a key string of `length` bytes selects:
// below 16 falls back, 16-23 is AES-128, 24-31 AES-192, 32 and more AES-256.
int SelectKeyWords(size_t length);

// Expands `keyWords` 32-bit words of `key` into `encKeys`: 4 * (rounds + 1)
// words are used; the expansion runs on to a multiple of keyWords (44, 54, 64).
void ExpandEncryptionKey(const uint8_t* key, int keyWords, uint32_t encKeys[kScheduleWords]);

// Round keys of the equivalent inverse cipher, kept in the encryption order:
// the first and last round keys as they are, the rest through InvMixColumns.
void DeriveDecryptionKeys(const uint32_t encKeys[kScheduleWords], int rounds,
                          uint32_t decKeys[kScheduleWords]);

// Key setup of one object: selects the size (replacing keys shorter than 16
// bytes by the fallback key), expands both schedules. Carries are untouched.
void SetKey(CipherState& state, const uint8_t* key, size_t length);

}  // namespace aes
