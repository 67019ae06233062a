// The administrator test through the "advapi32.dll" entries.
#include "core/admin_test.h"

#include <vector>

#include "platform/security/security.h"

namespace windows {
namespace {

namespace sec = platform::security;

using OpenThreadTokenFn = decltype(&sec::OpenThreadToken);
using OpenProcessTokenFn = decltype(&sec::OpenProcessToken);
using GetTokenInformationFn = decltype(&sec::GetTokenInformation);
using AllocateAndInitializeSidFn = decltype(&sec::AllocateAndInitializeSid);
using EqualSidFn = decltype(&sec::EqualSid);
using FreeSidFn = decltype(&sec::FreeSid);

template <typename F>
F Entry(const EntryLookup& lookup, const char* name) {
    return reinterpret_cast<F>(lookup("advapi32.dll", name));
}

}  // namespace

bool IsAdministrator(const EntryLookup& lookup) {
    const auto openThread = Entry<OpenThreadTokenFn>(lookup, "OpenThreadToken");
    const auto openProcess = Entry<OpenProcessTokenFn>(lookup, "OpenProcessToken");
    const auto tokenInfo = Entry<GetTokenInformationFn>(lookup, "GetTokenInformation");
    const auto allocateSid = Entry<AllocateAndInitializeSidFn>(lookup, "AllocateAndInitializeSid");
    const auto equalSid = Entry<EqualSidFn>(lookup, "EqualSid");
    const auto freeSid = Entry<FreeSidFn>(lookup, "FreeSid");
    if (!openThread || !openProcess || !tokenInfo || !allocateSid || !equalSid || !freeSid) return false;

    sec::HANDLE token = 0;
    if (!openThread(sec::kCurrentThread, sec::TOKEN_QUERY, 0, &token) &&
        !openProcess(sec::kCurrentProcess, sec::TOKEN_QUERY, &token))
        return false;
    sec::DWORD size = 0;
    tokenInfo(token, sec::TokenGroups, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    bool found = false;
    if (size > 0 && tokenInfo(token, sec::TokenGroups, buffer.data(), size, &size)) {
        const sec::SID_IDENTIFIER_AUTHORITY nt{{0, 0, 0, 0, 0, 5}};
        sec::PSID administrators = nullptr;
        if (allocateSid(&nt, 2, 32, 544, 0, 0, 0, 0, 0, 0, &administrators)) {
            const auto* groups = reinterpret_cast<const sec::TOKEN_GROUPS*>(buffer.data());
            for (sec::DWORD i = 0; i < groups->GroupCount && !found; ++i) {
                const sec::DWORD attributes = groups->Groups[i].Attributes;
                // A deny-only or disabled group grants nothing.
                if (!(attributes & sec::SE_GROUP_ENABLED) || (attributes & sec::SE_GROUP_USE_FOR_DENY_ONLY)) continue;
                found = equalSid(groups->Groups[i].Sid, administrators);
            }
            freeSid(administrators);
        }
    }
    sec::CloseHandle(token);
    return found;
}

}  // namespace windows
