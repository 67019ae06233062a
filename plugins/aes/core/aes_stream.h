// Stream processing: data handed over in pieces of any length. Each call
// processes every whole block it can form and carries the rest (0-15 bytes)
// to the next call of the same direction. Nothing is padded.
#pragma once
#include <cstddef>
#include <cstdint>

#include "aes_state.h"

namespace aes {

enum class Mode { Ecb, Cbc };

// Fresh object: both carries empty.
void ClearCarries(CipherState& state);

// CBC chaining block: the first 16 bytes of `iv` when it holds that many,
// else 16 zero bytes.
void SetChainingBlock(CipherState& state, const uint8_t* iv, size_t length);

// Largest output of one call for `length` input bytes.
constexpr size_t MaxOutput(size_t length) { return length + kBlockSize; }

// Process `length` bytes of `data` into `out`, which has room for
// MaxOutput(length) bytes. Returns the bytes written, a multiple of 16.
size_t EncryptStream(CipherState& state, Mode mode, const uint8_t* data, size_t length,
                     uint8_t* out);
size_t DecryptStream(CipherState& state, Mode mode, const uint8_t* data, size_t length,
                     uint8_t* out);

}  // namespace aes
