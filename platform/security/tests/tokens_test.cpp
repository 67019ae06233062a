// The process token against id(1), and against an unprivileged child when
// the tests run as root.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/security/security.h"
#include "sids.h"
#include "rbtest/child_process.h"
#include "rbtest/run_command.h"

namespace {

namespace s = platform::security;
namespace f = platform::files;

struct Row {
    std::string sid;
    s::DWORD attributes;
};

std::vector<Row> ProcessGroups() {
    s::HANDLE token = 0;
    if (!s::OpenProcessToken(s::kCurrentProcess, s::TOKEN_QUERY, &token)) return {};
    s::DWORD size = 0;
    EXPECT_FALSE(s::GetTokenInformation(token, s::TokenGroups, nullptr, 0, &size));
    EXPECT_EQ(f::GetLastError(), s::ERROR_INSUFFICIENT_BUFFER);
    std::vector<unsigned char> buffer(size);
    EXPECT_TRUE(s::GetTokenInformation(token, s::TokenGroups, buffer.data(), size, &size));
    std::vector<Row> rows;
    const auto* groups = reinterpret_cast<const s::TOKEN_GROUPS*>(buffer.data());
    for (s::DWORD i = 0; i < groups->GroupCount; ++i) {
        // Every SID lies inside the buffer.
        const auto* at = static_cast<const unsigned char*>(groups->Groups[i].Sid);
        EXPECT_TRUE(at >= buffer.data() && at + s::detail::SidLength(at) <= buffer.data() + buffer.size());
        rows.push_back({s::detail::SidText(at), groups->Groups[i].Attributes});
    }
    EXPECT_TRUE(s::CloseHandle(token));
    EXPECT_FALSE(s::CloseHandle(token));
    return rows;
}

bool HasEnabledAdministrators(const std::vector<Row>& rows) {
    for (const auto& r : rows)
        if (r.sid == "S-1-5-32-544" && (r.attributes & s::SE_GROUP_ENABLED) && !(r.attributes & s::SE_GROUP_USE_FOR_DENY_ONLY))
            return true;
    return false;
}

TEST(Tokens, GroupsAreTheUsersGroupsAsIdShowsThem) {
    std::set<std::string> expected = {"S-1-1-0", "S-1-5-32-545"};
    std::istringstream ids(rbtest::CommandOutput("id -G"));
    for (std::string g; ids >> g;) expected.insert("S-1-22-2-" + g);
    std::set<std::string> got;
    for (const auto& r : ProcessGroups())
        if (r.sid != "S-1-5-32-544") got.insert(r.sid);
    EXPECT_EQ(got, expected);
}

TEST(Tokens, AdministratorsAreEnabledForRootOnly) {
    const bool root = std::stoi(rbtest::CommandOutput("id -u")) == 0;
    EXPECT_EQ(HasEnabledAdministrators(ProcessGroups()), root);
    if (!root) GTEST_SKIP() << "an unprivileged child needs root to start";
    EXPECT_EQ(rbtest::ChildVerdict([] {
        const gid_t nobody = 65534;
        if (setgroups(1, &nobody) != 0 || setgid(nobody) != 0 || setuid(65534) != 0) return 2;
        return HasEnabledAdministrators(ProcessGroups()) ? 1 : 0;
    }), 0);
}

TEST(Tokens, ThreadsHaveNoTokenOfTheirOwn) {
    s::HANDLE token = 0;
    EXPECT_FALSE(s::OpenThreadToken(s::kCurrentThread, s::TOKEN_QUERY, 0, &token));
    EXPECT_EQ(f::GetLastError(), s::ERROR_NO_TOKEN);
    EXPECT_FALSE(s::OpenProcessToken(1234, s::TOKEN_QUERY, &token));
    EXPECT_EQ(f::GetLastError(), f::ERROR_INVALID_HANDLE);
}

TEST(Sids, BuiltAndCompared) {
    const s::SID_IDENTIFIER_AUTHORITY nt{{0, 0, 0, 0, 0, 5}};
    s::PSID admins = nullptr, users = nullptr;
    ASSERT_TRUE(s::AllocateAndInitializeSid(&nt, 2, 32, 544, 0, 0, 0, 0, 0, 0, &admins));
    ASSERT_TRUE(s::AllocateAndInitializeSid(&nt, 2, 32, 545, 0, 0, 0, 0, 0, 0, &users));
    EXPECT_EQ(s::detail::SidText(admins), "S-1-5-32-544");
    EXPECT_TRUE(s::EqualSid(admins, admins));
    EXPECT_FALSE(s::EqualSid(admins, users));
    s::PSID tooLong = nullptr;
    EXPECT_FALSE(s::AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &tooLong));
    EXPECT_EQ(tooLong, nullptr);
    EXPECT_EQ(s::FreeSid(admins), nullptr);
    s::FreeSid(users);
}

}  // namespace
