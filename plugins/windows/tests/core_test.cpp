// The administrator test with the platform's entries, without some of them,
// and in an unprivileged child; the volume query of the system volume.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/admin_test.h"
#include "core/volume_query.h"
#include "platform/system_entries.h"
#include "rbtest/child_process.h"

namespace {

void* PlatformEntry(const char* library, const char* entry) {
    return platform::LookupLibraryEntry(platform::LoadLibraryByName(library), entry);
}

TEST(AdminTest, TrueExactlyForRoot) { EXPECT_EQ(windows::IsAdministrator(&PlatformEntry), geteuid() == 0); }

TEST(AdminTest, FalseWhenAnEntryIsMissing) {
    for (const char* missing : {"OpenThreadToken", "OpenProcessToken", "GetTokenInformation", "AllocateAndInitializeSid",
                                "EqualSid", "FreeSid"}) {
        const auto without = [missing](const char* library, const char* entry) -> void* {
            return std::strcmp(entry, missing) == 0 ? nullptr : PlatformEntry(library, entry);
        };
        EXPECT_FALSE(windows::IsAdministrator(without)) << missing;
    }
    EXPECT_FALSE(windows::IsAdministrator([](const char*, const char*) -> void* { return nullptr; }));
}

TEST(AdminTest, FalseForAnUnprivilegedUser) {
    if (geteuid() != 0) GTEST_SKIP() << "an unprivileged child needs root to start";
    EXPECT_EQ(rbtest::ChildVerdict([] {
        const gid_t nobody = 65534;
        if (setgroups(1, &nobody) != 0 || setgid(nobody) != 0 || setuid(65534) != 0) return 2;
        return windows::IsAdministrator(&PlatformEntry) ? 1 : 0;
    }), 0);
}

TEST(VolumeQuery, TheSystemVolumeIsTheRootFileSystem) {
    const auto c = windows::QueryVolume(windows::kSystemVolumeRoot);
    const auto root = windows::QueryVolume("/");
    ASSERT_TRUE(c.has_value());
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(c->serial, root->serial);
    EXPECT_EQ(c->fileSystemName, root->fileSystemName);
    EXPECT_FALSE(windows::QueryVolume("C:").has_value());
    EXPECT_FALSE(windows::QueryVolume("/no/such/folder").has_value());
}

}  // namespace
