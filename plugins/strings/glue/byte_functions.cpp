#include <cstring>
#include <initializer_list>

#include "core/byte_ops.h"
#include "functions.h"
#include "glue_support.h"

namespace zpxstrings {
namespace {

HostString Combine(strcore::BitOp op, HostString a, HostString b) {
    return NilOnExhaustion([&]() -> HostString {
        if (!a || !b) return nullptr;
        return ToHost(strcore::CombineBytes(op, bridge::StringBytes(a), bridge::StringBytes(b)),
                      rbsdk::kEncodingRawBytes);
    });
}

HostString Concat(std::initializer_list<HostString> parts) {
    return NilOnExhaustion([&]() -> HostString {
        // A nil part reads as "" and so adds nothing.
        std::string_view views[6];
        size_t n = 0;
        for (HostString p : parts) views[n++] = bridge::StringBytes(p);
        return ToHost(strcore::ConcatBytes({views, n}), rbsdk::kEncodingRawBytes);
    });
}

}  // namespace

int32_t CountOccurances(HostString s, HostString find) {
    if (!find) return 0;
    return static_cast<int32_t>(
        strcore::CountOccurrences(bridge::StringBytes(s), bridge::StringBytes(find)));
}

void ClearStringContent(HostString s) {
    if (!s || !s->buffer || s->length <= 0) return;
    std::memset(s->buffer + 1, 0, static_cast<size_t>(s->length));
}

HostString StringAND(HostString a, HostString b) { return Combine(strcore::BitOp::And, a, b); }
HostString StringOR(HostString a, HostString b) { return Combine(strcore::BitOp::Or, a, b); }
HostString StringXOR(HostString a, HostString b) { return Combine(strcore::BitOp::Xor, a, b); }

HostString ReplaceNonPrintableCharacters(HostString s, int32_t replacevalue) {
    return NilOnExhaustion([&]() -> HostString {
        if (!s) return nullptr;
        return ToHost(strcore::ReplaceNonPrintable(bridge::StringBytes(s),
                                                   static_cast<unsigned char>(replacevalue & 0xFF)),
                      rbsdk::kEncodingASCII);
    });
}

bool IsASCIIStringWithMode(HostString s, int32_t mode) {
    return strcore::IsAsciiString(bridge::StringBytes(s), mode);
}

bool IsASCIIString(HostString s) { return IsASCIIStringWithMode(s, 0); }

HostString ConcatBinaryStrings6(HostString a, HostString b, HostString c, HostString d,
                                HostString e, HostString f) {
    return Concat({a, b, c, d, e, f});
}
HostString ConcatBinaryStrings5(HostString a, HostString b, HostString c, HostString d,
                                HostString e) {
    return Concat({a, b, c, d, e});
}
HostString ConcatBinaryStrings4(HostString a, HostString b, HostString c, HostString d) {
    return Concat({a, b, c, d});
}
HostString ConcatBinaryStrings3(HostString a, HostString b, HostString c) { return Concat({a, b, c}); }
HostString ConcatBinaryStrings2(HostString a, HostString b) { return Concat({a, b}); }

}  // namespace zpxstrings
