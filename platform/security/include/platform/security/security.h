// Access tokens and SIDs from the real user: the process token holds the
// user's groups (S-1-22-2-<gid>), Everyone, Users and, where the user is an
// administrator, the Administrators group (S-1-5-32-544): enabled for root,
// deny-only for a user who may only elevate (a member of sudo, wheel or
// admin). Threads never impersonate, so no thread has a token of its own.
// Token handles come from platform/handles (Kind::Token); every call sets the
// calling thread's last error (platform/files).
#pragma once
#include <cstdint>

#include "platform/files/files.h"

namespace platform::security {

using files::BOOL;
using files::DWORD;
using files::HANDLE;
using BYTE = uint8_t;
using PSID = void*;

constexpr HANDLE kCurrentProcess = 0xFFFFFFFF;  // GetCurrentProcess()
constexpr HANDLE kCurrentThread = 0xFFFFFFFE;   // GetCurrentThread()

constexpr DWORD TOKEN_QUERY = 0x8;
constexpr int TokenUser = 1;
constexpr int TokenGroups = 2;

constexpr DWORD SE_GROUP_MANDATORY = 0x1;
constexpr DWORD SE_GROUP_ENABLED_BY_DEFAULT = 0x2;
constexpr DWORD SE_GROUP_ENABLED = 0x4;
constexpr DWORD SE_GROUP_USE_FOR_DENY_ONLY = 0x10;

constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_NO_TOKEN = 1008;
constexpr DWORD ERROR_INVALID_SID = 1337;

struct SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
};
struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};
struct TOKEN_GROUPS {
    DWORD GroupCount;
    SID_AND_ATTRIBUTES Groups[1];
};
struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};

BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
// Always fails with ERROR_NO_TOKEN: no thread impersonates.
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, HANDLE* token);

// TokenUser and TokenGroups; the SIDs follow the record in the same buffer.
// A short buffer fails with ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetTokenInformation(HANDLE token, int infoClass, void* info, DWORD length, DWORD* returnLength);

BOOL AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE count, DWORD s0, DWORD s1, DWORD s2,
                              DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID* sid);
BOOL EqualSid(PSID a, PSID b);
void* FreeSid(PSID sid);

// Closes a token, or any other kernel handle (platform/sync, platform/files).
BOOL CloseHandle(HANDLE handle);

// Whether the real user is an administrator that may not act as one without
// elevating: a member of sudo, wheel or admin who is not root.
bool MayElevate();

}  // namespace platform::security
