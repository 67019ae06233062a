// SIDs as bytes: revision 1, sub-authority count, 48-bit authority, then
// 32-bit sub-authorities.
#pragma once
#include <string>
#include <vector>

#include "platform/security/security.h"

namespace platform::security::detail {

using SidBytes = std::vector<BYTE>;

SidBytes MakeSid(uint64_t authority, const std::vector<DWORD>& subAuthorities);
size_t SidLength(const void* sid);  // 0 for a malformed SID
std::string SidText(const void* sid);  // "S-1-5-32-544"

}  // namespace platform::security::detail
