#include "core/html_codec.h"
#include "core/tag_removal.h"
#include "functions.h"
#include "glue_support.h"

namespace zpxstrings {

HostString EncodingToHTML(HostString s) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        const Utf16Text text(s);
        if (!text.ok()) return nullptr;
        // References are ASCII: their UTF-8 form, which the result carries,
        // is the text itself, with no conversion from UTF-16 to pay for.
        return ToHost(strcore::EncodeHtml(text.units()), rbsdk::kEncodingUTF8);
    });
}

HostString DecodingFromHTML(HostString s) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        const Utf16Text text(s);
        if (!text.ok()) return nullptr;
        return ToHost(strcore::DecodeHtml(text.units()));
    });
}

bool StringIsHTMLready(HostString s) {
    if (!s) return true;
    return strcore::IsHtmlReady(bridge::StringBytes(s), bridge::REALGetStringEncoding(s));
}

HostString RemoveHTMLTagsWith(HostString s, HostString replacement) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        std::optional<std::string_view> with;
        if (replacement) with = bridge::StringBytes(replacement);
        return ToHost(strcore::RemoveTags(bridge::StringBytes(s), with), rbsdk::kEncodingASCII);
    });
}

HostString RemoveHTMLTags(HostString s) { return RemoveHTMLTagsWith(s, nullptr); }

}  // namespace zpxstrings
