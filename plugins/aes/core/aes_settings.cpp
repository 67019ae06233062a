// The library-wide fallback key.
#include "aes_settings.h"

#include <cstring>

namespace aes {
namespace {

constexpr uint8_t kDefaultFallbackKey[kFallbackKeySize] = {};

uint8_t gFallbackKey[kFallbackKeySize] = {};

}  // namespace

void CopyFallbackKey(uint8_t out[kFallbackKeySize]) {
    std::memcpy(out, gFallbackKey, kFallbackKeySize);
}

bool SetFallbackKey(const uint8_t* key, size_t length) {
    if (!key || length < kFallbackKeySize) return false;
    std::memcpy(gFallbackKey, key, kFallbackKeySize);
    return true;
}

void ResetFallbackKey() { std::memcpy(gFallbackKey, kDefaultFallbackKey, kFallbackKeySize); }

}  // namespace aes
