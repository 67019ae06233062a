// AllocateAndInitializeSid, EqualSid, FreeSid and the SID byte layout.
#include "sids.h"

#include <cstring>

namespace platform::security {
namespace detail {

SidBytes MakeSid(uint64_t authority, const std::vector<DWORD>& subs) {
    SidBytes s(8 + 4 * subs.size());
    s[0] = 1;
    s[1] = static_cast<BYTE>(subs.size());
    for (int i = 0; i < 6; ++i) s[2 + i] = static_cast<BYTE>(authority >> (8 * (5 - i)));
    std::memcpy(s.data() + 8, subs.data(), 4 * subs.size());
    return s;
}

size_t SidLength(const void* sid) {
    if (!sid) return 0;
    const BYTE* b = static_cast<const BYTE*>(sid);
    if (b[0] != 1 || b[1] > 15) return 0;
    return 8 + 4 * static_cast<size_t>(b[1]);
}

std::string SidText(const void* sid) {
    const size_t n = SidLength(sid);
    if (!n) return "";
    const BYTE* b = static_cast<const BYTE*>(sid);
    uint64_t authority = 0;
    for (int i = 0; i < 6; ++i) authority = authority << 8 | b[2 + i];
    std::string out = "S-1-" + std::to_string(authority);
    for (size_t i = 0; i < b[1]; ++i) {
        DWORD v;
        std::memcpy(&v, b + 8 + 4 * i, 4);
        out += "-" + std::to_string(v);
    }
    return out;
}

}  // namespace detail

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid) {
    if (!authority || !sid || count == 0 || count > 8) {
        files::SetLastError(files::ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD all[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
    uint64_t a = 0;
    for (BYTE v : authority->Value) a = a << 8 | v;
    const auto bytes = detail::MakeSid(a, std::vector<DWORD>(all, all + count));
    BYTE* copy = new BYTE[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    *sid = copy;
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL EqualSid(PSID a, PSID b) {
    const size_t n = detail::SidLength(a);
    if (!n || !detail::SidLength(b)) {
        files::SetLastError(ERROR_INVALID_SID);
        return 0;
    }
    files::SetLastError(files::ERROR_SUCCESS);
    return n == detail::SidLength(b) && std::memcmp(a, b, n) == 0;
}

void* FreeSid(PSID sid) {
    delete[] static_cast<BYTE*>(sid);
    return nullptr;
}

}  // namespace platform::security
