// Volume information against the mount table's own readers: stat -f, df and
// findmnt agree for every mount this process can see.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/volumes/volumes.h"
#include "rbtest/run_command.h"

namespace {

namespace v = platform::volumes;
namespace f = platform::files;

std::string Shell(const std::string& command) {
    std::string out = rbtest::CommandOutput(command + " 2>/dev/null");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string Quoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<v::MountEntry> Mounts() {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream s;
    s << in.rdbuf();
    return v::ParseMountInfo(s.str());
}

TEST(MountTable, ParsesFieldsEscapesAndOptionalTags) {
    const auto table = v::ParseMountInfo(
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
        "36 35 98:0 /mnt1 /mnt/with\\040space rw,noatime master:1 shared:2 - ext3 /dev/root rw,errors=continue\n"
        "garbage line\n"
        "40 28 0:39 / /x rw - \n"
        "41 28 x:1 / /y rw - tmpfs tmpfs rw\n"
        "42 28 0:40 / /dev/shm rw,nosuid - tmpfs tmpfs rw,size=4k");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].mountPoint, "/");
    EXPECT_EQ(table[0].fsType, "ext4");
    EXPECT_EQ(table[0].major, 254u);
    EXPECT_EQ(table[1].mountPoint, "/mnt/with space");
    EXPECT_EQ(table[1].root, "/mnt1");
    EXPECT_EQ(table[1].fsType, "ext3");
    EXPECT_EQ(table[1].source, "/dev/root");
    EXPECT_EQ(table[1].superOptions, "rw,errors=continue");
    EXPECT_EQ(table[2].options, "rw,nosuid");
    EXPECT_FALSE(v::MountAt(table, "/mnt").has_value());
    EXPECT_EQ(v::MountAt(table, "/dev/shm")->minor, 40u);
}

TEST(MountTable, DriveLetterC) {
    EXPECT_EQ(v::RootFolder("C:\\"), "/");
    EXPECT_EQ(v::RootFolder("c:/"), "/");
    EXPECT_FALSE(v::RootFolder("C:").has_value());
    EXPECT_FALSE(v::RootFolder("D:\\").has_value());
    EXPECT_EQ(v::RootFolder("/tmp"), "/tmp");
}

TEST(VolumeInformation, AgreesWithStatDfAndFindmntForEveryMount) {
    int checked = 0;
    for (const auto& m : Mounts()) {
        // Only the mount that is on top at its point is the volume there.
        const auto top = v::MountAt(Mounts(), m.mountPoint);
        if (!top || top->major != m.major || top->minor != m.minor) continue;
        char name[261], fsName[261];
        f::DWORD serial = 0, maxName = 0, flags = 0;
        if (!v::GetVolumeInformationA(m.mountPoint.c_str(), name, sizeof name, &serial, &maxName, &flags, fsName,
                                      sizeof fsName))
            continue;  // not ours to look at
        const std::string q = Quoted(m.mountPoint);
        std::istringstream stat(Shell("stat -f -c '%i %l' " + q));
        std::string fsid;
        unsigned long limit = 0;
        stat >> fsid >> limit;
        ASSERT_FALSE(fsid.empty()) << m.mountPoint;
        EXPECT_EQ(serial, static_cast<f::DWORD>(std::stoull(fsid, nullptr, 16) >> 32)) << m.mountPoint;
        EXPECT_EQ(maxName, limit) << m.mountPoint;
        const std::string type = Shell("findmnt -n -o FSTYPE -M " + q + " | tail -1");
        if (type != "ntfs" && type != "vfat" && type != "exfat") {
            EXPECT_EQ(fsName, type) << m.mountPoint;
        }
        const bool readOnly = Shell("findmnt -n -o OPTIONS -M " + q + " | tail -1").rfind("ro", 0) == 0;
        EXPECT_EQ((flags & v::FILE_READ_ONLY_VOLUME) != 0, readOnly) << m.mountPoint;
        uint64_t avail = 0, total = 0, free = 0;
        ASSERT_TRUE(v::GetDiskFreeSpaceExA(m.mountPoint.c_str(), &avail, &total, &free));
        std::istringstream df(Shell("df -B1 --output=size,avail " + q + " | tail -1"));
        uint64_t dfSize = 0, dfAvail = 0;
        if (df >> dfSize >> dfAvail) {
            EXPECT_EQ(total, dfSize) << m.mountPoint;
            EXPECT_NEAR(static_cast<double>(avail), static_cast<double>(dfAvail), 64.0 * 1024 * 1024) << m.mountPoint;
            EXPECT_GE(free, avail) << m.mountPoint;
        }
        ++checked;
    }
    EXPECT_GT(checked, 1);
}

TEST(VolumeInformation, DriveCIsTheRootFileSystem) {
    f::DWORD a = 0, b = 0;
    ASSERT_TRUE(v::GetVolumeInformationA("C:\\", nullptr, 0, &a, nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(v::GetVolumeInformationA("/", nullptr, 0, &b, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(v::GetDriveTypeA("C:\\"), v::DRIVE_FIXED);
}

TEST(VolumeInformation, RefusesWhatIsNoVolumeRoot) {
    struct Case {
        const char* root;
        f::DWORD error;
    } cases[] = {
        {"/no/such/folder", f::ERROR_PATH_NOT_FOUND},
        {"/usr/bin", v::ERROR_DIR_NOT_ROOT},
        {"C:", v::ERROR_INVALID_NAME},
        {"D:\\", v::ERROR_INVALID_NAME},
        {"relative", v::ERROR_INVALID_NAME},
        {nullptr, v::ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        f::SetLastError(0);
        EXPECT_FALSE(v::GetVolumeInformationA(c.root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(f::GetLastError(), c.error) << (c.root ? c.root : "(null)");
    }
    char small[3];
    EXPECT_FALSE(v::GetVolumeInformationA("/", nullptr, 0, nullptr, nullptr, nullptr, small, sizeof small));
    EXPECT_EQ(f::GetLastError(), v::ERROR_MORE_DATA);
    EXPECT_FALSE(v::GetDiskFreeSpaceExA("/no/such/folder", nullptr, nullptr, nullptr));
    EXPECT_EQ(f::GetLastError(), f::ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(v::GetDriveTypeA("/usr/bin"), v::DRIVE_NO_ROOT_DIR);
}

TEST(VolumeInformation, TheVolumeOfAPathIsItsMountAsFindmntSeesIt) {
    for (const char* path : {"/", "/usr/bin", "/dev/shm", "/proc/self"}) {
        char buffer[4096];
        ASSERT_TRUE(v::GetVolumePathNameA(path, buffer, sizeof buffer)) << path;
        std::string expected = Shell(std::string("findmnt -n -o TARGET -T ") + path + " | tail -1");
        if (expected.back() != '/') expected += '/';
        EXPECT_EQ(buffer, expected) << path;
    }
    char buffer[8];
    EXPECT_FALSE(v::GetVolumePathNameA("/no/such/path", buffer, sizeof buffer));
    EXPECT_EQ(f::GetLastError(), f::ERROR_FILE_NOT_FOUND);
}

TEST(VolumeInformation, DriveTypesFollowTheFileSystem) {
    for (const auto& m : Mounts())
        if (m.fsType == "tmpfs" && v::MountAt(Mounts(), m.mountPoint)->fsType == "tmpfs") {
            EXPECT_EQ(v::GetDriveTypeA(m.mountPoint.c_str()), v::DRIVE_RAMDISK) << m.mountPoint;
        }
}

}  // namespace
