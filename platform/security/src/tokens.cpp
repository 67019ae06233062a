// Process tokens: a snapshot of the real user's identity and groups taken
// when the token is opened, laid out as Windows lays out TOKEN_GROUPS.
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/handles/handles.h"
#include "platform/sync/sync.h"
#include "sids.h"

namespace platform::security {
namespace {

namespace h = platform::handles;
using detail::SidBytes;

constexpr uint64_t kWorldAuthority = 1;
constexpr uint64_t kNtAuthority = 5;
constexpr uint64_t kUnixAuthority = 22;  // S-1-22-1-uid users, S-1-22-2-gid groups
constexpr DWORD kEnabledGroup = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;

struct Group {
    SidBytes sid;
    DWORD attributes;
};

struct Token {
    SidBytes user;
    std::vector<Group> groups;
};

std::vector<gid_t> GroupIds() {
    std::vector<gid_t> ids(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)) + 1);
    const int n = getgroups(static_cast<int>(ids.size()) - 1, ids.data());
    ids.resize(n > 0 ? static_cast<size_t>(n) : 0);
    const gid_t primary = getegid();
    if (std::find(ids.begin(), ids.end(), primary) == ids.end()) ids.insert(ids.begin(), primary);
    return ids;
}

std::shared_ptr<Token> CurrentToken() {
    auto t = std::make_shared<Token>();
    t->user = detail::MakeSid(kUnixAuthority, {1, static_cast<DWORD>(geteuid())});
    t->groups.push_back({detail::MakeSid(kWorldAuthority, {0}), kEnabledGroup});
    t->groups.push_back({detail::MakeSid(kNtAuthority, {32, 545}), kEnabledGroup});
    for (gid_t g : GroupIds()) t->groups.push_back({detail::MakeSid(kUnixAuthority, {2, static_cast<DWORD>(g)}), kEnabledGroup});
    if (geteuid() == 0) t->groups.push_back({detail::MakeSid(kNtAuthority, {32, 544}), kEnabledGroup});
    else if (MayElevate()) t->groups.push_back({detail::MakeSid(kNtAuthority, {32, 544}), SE_GROUP_USE_FOR_DENY_ONLY});
    return t;
}

BOOL Fail(DWORD code) {
    files::SetLastError(code);
    return 0;
}

// Writes records then SIDs into `info`: the SID pointers point into the
// same buffer, as Windows hands them out.
BOOL Fill(void* info, DWORD length, DWORD* returnLength, size_t recordSize, const std::vector<const SidBytes*>& sids,
          const std::vector<DWORD>& attributes, bool counted) {
    size_t need = recordSize;
    for (const SidBytes* s : sids) need += s->size();
    if (returnLength) *returnLength = static_cast<DWORD>(need);
    if (!info || length < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memset(info, 0, need);
    BYTE* base = static_cast<BYTE*>(info);
    SID_AND_ATTRIBUTES* rows = counted ? reinterpret_cast<TOKEN_GROUPS*>(base)->Groups
                                       : &reinterpret_cast<TOKEN_USER*>(base)->User;
    if (counted) reinterpret_cast<TOKEN_GROUPS*>(base)->GroupCount = static_cast<DWORD>(sids.size());
    BYTE* next = base + recordSize;
    for (size_t i = 0; i < sids.size(); ++i) {
        std::memcpy(next, sids[i]->data(), sids[i]->size());
        rows[i].Sid = next;
        rows[i].Attributes = attributes[i];
        next += sids[i]->size();
    }
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

}  // namespace

bool MayElevate() {
    if (geteuid() == 0) return false;
    for (gid_t g : GroupIds()) {
        const struct group* gr = getgrgid(g);
        if (!gr) continue;
        const std::string name = gr->gr_name;
        if (name == "sudo" || name == "wheel" || name == "admin") return true;
    }
    return false;
}

BOOL OpenProcessToken(HANDLE process, DWORD, HANDLE* token) {
    if (!token) return Fail(files::ERROR_INVALID_PARAMETER);
    if (process != kCurrentProcess) return Fail(files::ERROR_INVALID_HANDLE);
    const HANDLE handle = h::Issue(h::Kind::Token, CurrentToken());
    if (handle == h::kNoHandle) return Fail(files::ERROR_NOT_ENOUGH_MEMORY);
    *token = handle;
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL OpenThreadToken(HANDLE thread, DWORD, BOOL, HANDLE* token) {
    if (!token) return Fail(files::ERROR_INVALID_PARAMETER);
    if (thread != kCurrentThread) return Fail(files::ERROR_INVALID_HANDLE);
    return Fail(ERROR_NO_TOKEN);
}

BOOL GetTokenInformation(HANDLE token, int infoClass, void* info, DWORD length, DWORD* returnLength) {
    const auto t = h::Find<Token>(token, h::Kind::Token);
    if (!t) return Fail(files::ERROR_INVALID_HANDLE);
    if (infoClass == TokenUser) return Fill(info, length, returnLength, sizeof(TOKEN_USER), {&t->user}, {0}, false);
    if (infoClass != TokenGroups) return Fail(files::ERROR_INVALID_PARAMETER);
    std::vector<const SidBytes*> sids;
    std::vector<DWORD> attributes;
    for (const auto& g : t->groups) {
        sids.push_back(&g.sid);
        attributes.push_back(g.attributes);
    }
    const size_t record = offsetof(TOKEN_GROUPS, Groups) + sizeof(SID_AND_ATTRIBUTES) * sids.size();
    return Fill(info, length, returnLength, record, sids, attributes, true);
}

BOOL CloseHandle(HANDLE handle) {
    if (h::Close<Token>(handle, h::Kind::Token)) return 1;
    return sync::CloseHandle(handle);
}

}  // namespace platform::security
