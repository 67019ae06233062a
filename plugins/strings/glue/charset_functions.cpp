#include "core/charsets.h"
#include "functions.h"
#include "glue_support.h"

namespace zpxstrings {
namespace {

HostString EncodeCharset(strcore::Charset set, HostString s) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        const Utf16Text text(s);
        if (!text.ok()) return nullptr;
        return ToHost(strcore::EncodeCharset(set, text.units()), rbsdk::kEncodingRawBytes);
    });
}

HostString DecodeCharset(strcore::Charset set, HostString s) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        return ToHost(strcore::DecodeCharset(set, bridge::StringBytes(s)));
    });
}

HostString Convert(HostString s, uint32_t code) {
    if (!s) return nullptr;
    return bridge::REALConvertString(s, code);
}

}  // namespace

HostString EncodingToISO8859(HostString s) { return EncodeCharset(strcore::Charset::Latin1, s); }
HostString DecodingFromISO8859(HostString s) { return DecodeCharset(strcore::Charset::Latin1, s); }
HostString EncodingToCP1252(HostString s) { return EncodeCharset(strcore::Charset::Windows1252, s); }
HostString DecodingFromCP1252(HostString s) { return DecodeCharset(strcore::Charset::Windows1252, s); }

HostString UnicodeString(HostString s) { return Convert(s, rbsdk::kEncodingUTF16); }
HostString NativeString(HostString s) { return Convert(s, rbsdk::kEncodingUTF8); }

}  // namespace zpxstrings
