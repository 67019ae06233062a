#include "core/url_codec.h"
#include "functions.h"
#include "glue_support.h"

namespace zpxstrings {

HostString EncodingToURLWithOptions(HostString s, int32_t options) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        return ToHost(strcore::EncodeUrl(bridge::StringBytes(s), options), rbsdk::kEncodingASCII);
    });
}

HostString EncodingToURL(HostString s) { return EncodingToURLWithOptions(s, 0); }

HostString DecodingFromURLWithOptions(HostString s, int32_t options) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        return ToHost(strcore::DecodeUrl(bridge::StringBytes(s), options), rbsdk::kEncodingRawBytes);
    });
}

HostString DecodingFromURL(HostString s) { return DecodingFromURLWithOptions(s, 0); }

}  // namespace zpxstrings
