#include "core/hex_codec.h"
#include "functions.h"
#include "glue_support.h"

namespace zpxstrings {

HostString EncodingToHex(HostString s) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        return ToHost(strcore::EncodeHex(bridge::StringBytes(s)), rbsdk::kEncodingASCII);
    });
}

HostString DecodingFromHex(HostString s) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        return ToHost(strcore::DecodeHex(bridge::StringBytes(s)), rbsdk::kEncodingRawBytes);
    });
}

HostString Hexstring(HostString input, int32_t hexlen, int32_t linelen, HostString linestart,
                     HostString lineend, HostString spacer, HostString filler) {
    return NilOnExhaustion([&]() -> HostString {
        if (!input) return nullptr;
        const strcore::HexDumpLayout layout{hexlen,
                                            linelen,
                                            bridge::StringBytes(linestart),
                                            bridge::StringBytes(lineend),
                                            bridge::StringBytes(spacer),
                                            bridge::StringBytes(filler)};
        const std::optional<strcore::Bytes> dump = strcore::HexDump(bridge::StringBytes(input), layout);
        if (!dump) return nullptr;
        return ToHost(*dump, rbsdk::kEncodingASCII);
    });
}

}  // namespace zpxstrings
