// HTML references: decoding any text, and decoding what encoding wrote.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/html_codec.h"
#include "fuzz_check.h"

namespace {

// Units whose names are longer than a decodable name.
bool HasLongName(char16_t u) {
    switch (u) {
        case 0x0395: case 0x03B5: case 0x039F: case 0x03BF: case 0x03A5: case 0x03C5:
        case 0x2135: case 0x03D1:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    const strcore::Units decoded = strcore::DecodeHtml(text);
    Require(decoded.size() <= text.size(), "decoding never grows the text");

    const strcore::Bytes ascii = strcore::EncodeHtml(text);
    const std::u16string encoded(ascii.view().begin(), ascii.view().end());
    bool plain = true;
    for (char16_t u : text) plain = plain && !HasLongName(u);
    if (plain) Require(strcore::DecodeHtml(encoded).view() == text, "decode(encode(x)) == x");
    return 0;
}
