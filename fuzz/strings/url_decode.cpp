// URL coding: decoding any bytes, and decoding what encoding wrote.
#include <cstdint>
#include <string_view>

#include "core/url_codec.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int options = data[0] & 3;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Require(strcore::DecodeUrl(bytes, options).size() <= bytes.size(), "decoding never grows");
    const strcore::Bytes encoded = strcore::EncodeUrl(bytes, options);
    Require(strcore::DecodeUrl(encoded.view(), options).view() == bytes, "decode(encode(x)) == x");
    return 0;
}
