// Latin-1 and Windows-1252: decoding any bytes and encoding the text again
// gives the bytes back, undefined Windows-1252 bytes as 0.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/charsets.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (strcore::Charset set : {strcore::Charset::Latin1, strcore::Charset::Windows1252}) {
        const strcore::Units text = strcore::DecodeCharset(set, bytes);
        Require(text.size() == bytes.size(), "one unit per byte");
        std::string expected(bytes);
        if (set == strcore::Charset::Windows1252)
            for (char& c : expected)
                if (strcore::CharsetUnit(set, static_cast<unsigned char>(c)) == 0) c = 0;
        Require(strcore::EncodeCharset(set, text.view()).view() == expected, "round trip");
    }
    // Any UTF-16 text encodes to at most one byte per unit.
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    Require(strcore::EncodeCharset(strcore::Charset::Windows1252, units).size() <= units.size(),
            "at most a byte per unit");
    return 0;
}
