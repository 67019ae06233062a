// Hexadecimal text: the vector decoder against the plain rule, and the
// round trip.
#include <cstdint>
#include <string_view>

#include "core/hex_codec.h"
#include "fuzz_check.h"
#include "reference_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Require(strcore::DecodeHex(text).view() == strref::DecodeHex(text), "decoder follows the plain rule");
    Require(strcore::DecodeHex(strcore::EncodeHex(text).view()).view() == text, "round trip");
    return 0;
}
