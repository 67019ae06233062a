// The hex dump against the slow way of building it: every line in full,
// then cut at the first zero byte.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/hex_codec.h"
#include "fuzz_check.h"

namespace {

std::string SlowDump(std::string_view in, int32_t hexlen, int32_t linelen, std::string_view start,
                     std::string_view end, std::string_view spacer, std::string_view filler) {
    static const char* digits = "0123456789ABCDEF";
    std::string d;
    for (unsigned char b : in) d += {digits[b >> 4], digits[b & 15]};
    const size_t count = d.size();
    const std::string p = filler.empty() ? "0" : std::string(filler);
    for (int32_t i = 0; i < hexlen * linelen; ++i) d += p;
    std::string out;
    for (size_t t = 0; t < count;) {
        out += start;
        for (int32_t g = 0; g < linelen; ++g, t += hexlen) {
            if (g) out += spacer;
            out += d.substr(t, hexlen);
        }
        out += end;
    }
    return out.substr(0, out.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    // Header: group and line sizes (small, so the slow way stays quick; the
    // sign bit gives the invalid sizes) and the lengths of four pieces.
    const int32_t hexlen = (data[0] & 0x80) ? -(data[0] & 7) : (data[0] & 15);
    const int32_t linelen = (data[1] & 0x80) ? -(data[1] & 7) : (data[1] & 15);
    size_t lengths[4] = {data[2] & 7u, data[3] & 7u, data[4] & 7u, data[5] & 7u};
    std::string_view rest(reinterpret_cast<const char*>(data) + 6, size - 6);
    std::string_view pieces[4];
    for (int i = 0; i < 4; ++i) {
        pieces[i] = rest.substr(0, lengths[i]);
        rest.remove_prefix(pieces[i].size());
    }
    const strcore::HexDumpLayout layout{hexlen, linelen, pieces[0], pieces[1], pieces[2], pieces[3]};
    const auto dump = strcore::HexDump(rest, layout);
    if (hexlen < 1 || linelen < 1) {
        Require(!dump, "no groups gives nothing");
        return 0;
    }
    Require(dump.has_value(), "small dumps fit");
    Require(dump->view() == SlowDump(rest, hexlen, linelen, pieces[0], pieces[1], pieces[2], pieces[3]),
            "agrees with the slow way");
    return 0;
}
