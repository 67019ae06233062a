#include "core/quoted_printable.h"
#include "functions.h"
#include "glue_support.h"

namespace zpxstrings {
namespace {

// The one setting that outlives a call: the line length of the encoder.
// Host calls all come on the main thread.
int32_t gLineLength = strcore::kDefaultQpLineLength;

}  // namespace

HostString EncodingToQuotedPrintableWithLength(HostString s, int32_t lineLength) {
    if (lineLength > 1) gLineLength = lineLength;
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        return ToHost(strcore::EncodeQuotedPrintable(bridge::StringBytes(s), gLineLength),
                      rbsdk::kEncodingASCII);
    });
}

HostString EncodingToQuotedPrintable(HostString s) {
    return EncodingToQuotedPrintableWithLength(s, strcore::kDefaultQpLineLength);
}

HostString DecodingFromQuotedPrintable(HostString s) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        return ToHost(strcore::DecodeQuotedPrintable(bridge::StringBytes(s)), rbsdk::kEncodingASCII);
    });
}

}  // namespace zpxstrings
