// Hexadecimal text: the vector decoder against the plain rule, and the
// round trip.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/hex_codec.h"
#include "fuzz_check.h"

namespace {

int Digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string expected;
    for (size_t i = 0; i + 1 < size; i += 2)
        expected.push_back(static_cast<char>(Digit(data[i]) * 16 + Digit(data[i + 1])));
    Require(strcore::DecodeHex(text).view() == expected, "decoder follows the plain rule");
    Require(strcore::DecodeHex(strcore::EncodeHex(text).view()).view() == text, "round trip");
    return 0;
}
