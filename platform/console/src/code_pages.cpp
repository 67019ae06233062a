// The console's code pages through iconv; the terminal side is UTF-8.
#include <iconv.h>

#include <string>

#include "console_internal.h"

namespace platform::console {
namespace {

std::string IconvName(UINT codePage) {
    switch (codePage) {
        case 65001: return "UTF-8";
        case 28591: return "ISO-8859-1";
        case 20127: return "ASCII";
        default: return "CP" + std::to_string(codePage);
    }
}

}  // namespace

bool KnownCodePage(UINT codePage) {
    if (codePage == 0 || codePage == 1200 || codePage == 1201 || codePage == 65000) return false;
    const iconv_t cd = ::iconv_open("UTF-8", IconvName(codePage).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv_close(cd);
    return true;
}

// Bytes that do not convert become '?', one per byte.
std::string Recode(std::string_view text, UINT from, UINT to) {
    if (from == to || text.empty()) return std::string(text);
    const iconv_t cd = ::iconv_open(IconvName(to).c_str(), IconvName(from).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::string out;
    char buf[1024];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = ::iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
        }
    }
    ::iconv_close(cd);
    return out;
}

}  // namespace platform::console
