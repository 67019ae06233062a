#include "core/unicode_marks.h"
#include "functions.h"
#include "glue_support.h"

namespace zpxstrings {

int32_t DetectUnicodeMarkers(HostString s) { return strcore::DetectMark(bridge::StringBytes(s)); }

HostString GetUnicodeMarkers(int32_t kind) {
    const std::string_view mark = strcore::MarkBytes(kind);
    switch (strcore::DetectMark(mark)) {
        case strcore::kMarkUtf8: return bridge::BuildHostString(mark, rbsdk::kEncodingUTF8);
        case strcore::kMarkUtf16BE:
        case strcore::kMarkUtf16LE: return bridge::BuildHostString(mark, rbsdk::kEncodingUTF16);
        case strcore::kMarkUtf32BE:
        case strcore::kMarkUtf32LE: return bridge::BuildHostString(mark, rbsdk::kEncodingUTF32);
        default: return nullptr;
    }
}

}  // namespace zpxstrings
