// Quoted-printable: decoding any bytes as the plain rules do, and decoding what encoding wrote
// for text without line breaks, at any line length.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/quoted_printable.h"
#include "fuzz_check.h"
#include "reference_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t lineLength = 2 + data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    Require(strcore::DecodeQuotedPrintable(bytes).view() == strref::DecodeQuotedPrintable(bytes),
            "vector paths follow the plain rules");

    std::string noBreaks(bytes);
    std::erase_if(noBreaks, [](char c) { return c == '\r' || c == '\n'; });
    const strcore::Bytes encoded = strcore::EncodeQuotedPrintable(noBreaks, lineLength);
    Require(strcore::DecodeQuotedPrintable(encoded.view()).view() == noBreaks,
            "decode(encode(x)) == x");
    return 0;
}
