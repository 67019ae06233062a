#include "unicode_marks.h"

namespace strcore {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kUtf8 = "\xEF\xBB\xBF"sv;
constexpr std::string_view kUtf16BE = "\xFE\xFF"sv;
constexpr std::string_view kUtf16LE = "\xFF\xFE"sv;
constexpr std::string_view kUtf32BE = "\x00\x00\xFE\xFF"sv;
constexpr std::string_view kUtf32LE = "\xFF\xFE\x00\x00"sv;

}  // namespace

int32_t DetectMark(std::string_view bytes) {
    struct Try {
        std::string_view mark;
        int32_t kind;
    };
    static constexpr Try kOrder[] = {{kUtf32BE, kMarkUtf32BE}, {kUtf32LE, kMarkUtf32LE},
                                     {kUtf8, kMarkUtf8},       {kUtf16BE, kMarkUtf16BE},
                                     {kUtf16LE, kMarkUtf16LE}};
    for (const Try& t : kOrder)
        if (bytes.starts_with(t.mark)) return t.kind;
    return kNoMark;
}

std::string_view MarkBytes(int32_t kind) {
    switch (kind) {
        case kMarkUtf8: return kUtf8;
        case kMarkUtf16BE: return kUtf16BE;
        case 2:
        case kMarkUtf16LE: return kUtf16LE;
        case kMarkUtf32BE: return kUtf32BE;
        case 5:
        case kMarkUtf32LE: return kUtf32LE;
        default: return {};
    }
}

}  // namespace strcore
