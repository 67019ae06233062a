// Library-wide settings of the cipher.
#pragma once
#include <cstddef>
#include <cstdint>

namespace aes {

constexpr size_t kFallbackKeySize = 16;

// The key used in place of any key shorter than 16 bytes. One value for the
// whole library; its default is 16 zero bytes.
void CopyFallbackKey(uint8_t out[kFallbackKeySize]);

// Replaces the fallback key with the first 16 bytes of `key`. Returns false,
// and changes nothing, when fewer than 16 bytes are given.
bool SetFallbackKey(const uint8_t* key, size_t length);

// Back to the default value.
void ResetFallbackKey();

}  // namespace aes
