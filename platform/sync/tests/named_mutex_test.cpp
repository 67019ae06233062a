// Named mutexes between threads and between processes: forked children
// create, hold, own and die (kill -9) while the test watches the names.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/handles/handles.h"
#include "platform/sync/sync.h"
#include "rbtest/child_process.h"
#include "rbtest/holding_child.h"

namespace {

using rbtest::HoldingChild;
namespace s = platform::sync;
namespace f = platform::files;

class NamedMutex : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rbsyncXXXXXX";
        folder_ = mkdtemp(tmpl);
        setenv("RB_PLATFORM_RUNTIME_DIR", (folder_ + "/objects").c_str(), 1);
    }
    void TearDown() override {
        EXPECT_EQ(s::OpenMutexCount(), 0u);
        std::system(("rm -rf " + folder_).c_str());
        unsetenv("RB_PLATFORM_RUNTIME_DIR");
    }
    std::string folder_;
};

// The child's answer to Create: 0 new, 1 existed, 2 failed.
int CreateAndHold(const char* name) {
    if (!s::CreateMutexA(nullptr, 0, name)) return 2;
    return f::GetLastError() == f::ERROR_ALREADY_EXISTS ? 1 : 0;
}

TEST_F(NamedMutex, CreateTwiceInOneProcessReportsTheExistingObject) {
    const s::HANDLE a = s::CreateMutexA(nullptr, 0, "app.single");
    EXPECT_EQ(f::GetLastError(), f::ERROR_SUCCESS);
    const s::HANDLE b = s::CreateMutexA(nullptr, 0, "app.single");
    EXPECT_EQ(f::GetLastError(), f::ERROR_ALREADY_EXISTS);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(s::CloseHandle(a));
    EXPECT_TRUE(s::CloseHandle(b));
    EXPECT_FALSE(s::CloseHandle(b));
    EXPECT_EQ(f::GetLastError(), f::ERROR_INVALID_HANDLE);
}

TEST_F(NamedMutex, OpenFindsOnlyNamesSomeoneHolds) {
    EXPECT_EQ(s::OpenMutexA(s::MUTEX_ALL_ACCESS, 0, "nobody"), 0u);
    EXPECT_EQ(f::GetLastError(), f::ERROR_FILE_NOT_FOUND);
    const s::HANDLE a = s::CreateMutexA(nullptr, 0, "somebody");
    const s::HANDLE b = s::OpenMutexA(s::MUTEX_ALL_ACCESS, 0, "somebody");
    EXPECT_NE(b, 0u);
    s::CloseHandle(a);
    s::CloseHandle(b);
    // The last handle gone, the name is gone (its file stays behind).
    EXPECT_EQ(s::OpenMutexA(s::MUTEX_ALL_ACCESS, 0, "somebody"), 0u);
    EXPECT_EQ(f::GetLastError(), f::ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedMutex, NamesAreExactBytes) {
    const char* names[] = {"a/b", "a%2Fb", "A/b", "..", "Local\\x", "line\nbreak"};
    s::HANDLE hs[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) {
        hs[i] = s::CreateMutexA(nullptr, 0, names[i]);
        ASSERT_NE(hs[i], 0u) << names[i];
        EXPECT_EQ(f::GetLastError(), f::ERROR_SUCCESS) << names[i];
    }
    // The two namespaces are one here.
    const s::HANDLE plain = s::CreateMutexA(nullptr, 0, "x");
    EXPECT_EQ(f::GetLastError(), f::ERROR_ALREADY_EXISTS);
    s::CloseHandle(plain);
    for (s::HANDLE h : hs) s::CloseHandle(h);
    // Names too long for a file name of their own live in hashed files.
    const std::string longA(150, '\n'), longB(150, '\t');
    const s::HANDLE a = s::CreateMutexA(nullptr, 0, longA.c_str());
    EXPECT_EQ(f::GetLastError(), f::ERROR_SUCCESS);
    const s::HANDLE b = s::CreateMutexA(nullptr, 0, longB.c_str());
    EXPECT_EQ(f::GetLastError(), f::ERROR_SUCCESS);
    HoldingChild other([&] { return CreateAndHold(longA.c_str()); });
    EXPECT_EQ(other.result(), 1);
    s::CloseHandle(a);
    s::CloseHandle(b);
    EXPECT_EQ(s::CreateMutexA(nullptr, 0, std::string(300, 'n').c_str()), 0u);
    EXPECT_EQ(f::GetLastError(), f::ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(NamedMutex, ASecondProcessSeesTheNameWhileTheFirstHoldsIt) {
    {
        HoldingChild holder([] { return CreateAndHold("shared.name"); });
        ASSERT_EQ(holder.result(), 0);
        HoldingChild second([] { return CreateAndHold("shared.name"); });
        EXPECT_EQ(second.result(), 1);
        const s::HANDLE opened = s::OpenMutexA(s::MUTEX_ALL_ACCESS, 0, "shared.name");
        EXPECT_NE(opened, 0u);
        s::CloseHandle(opened);
    }
    HoldingChild after([] { return CreateAndHold("shared.name"); });
    EXPECT_EQ(after.result(), 0);
}

TEST_F(NamedMutex, AHolderKilledWithSigkillFreesTheName) {
    HoldingChild holder([] { return CreateAndHold("killed.holder"); });
    ASSERT_EQ(holder.result(), 0);
    holder.Kill();
    EXPECT_EQ(s::OpenMutexA(s::MUTEX_ALL_ACCESS, 0, "killed.holder"), 0u);
    EXPECT_EQ(f::GetLastError(), f::ERROR_FILE_NOT_FOUND);
}

TEST_F(NamedMutex, AnOwnerKilledWithSigkillLeavesItAbandoned) {
    const s::HANDLE mine = s::CreateMutexA(nullptr, 0, "abandoned");
    ASSERT_NE(mine, 0u);
    HoldingChild owner([] {
        const s::HANDLE h = s::OpenMutexA(s::MUTEX_ALL_ACCESS, 0, "abandoned");
        return h && s::WaitForSingleObject(h, s::INFINITE) == s::WAIT_OBJECT_0 ? 0 : 1;
    });
    ASSERT_EQ(owner.result(), 0);
    EXPECT_EQ(s::WaitForSingleObject(mine, 20), s::WAIT_TIMEOUT);
    owner.Kill();
    EXPECT_EQ(s::WaitForSingleObject(mine, 2000), s::WAIT_ABANDONED);
    EXPECT_TRUE(s::ReleaseMutex(mine));
    // Released properly, the next owner finds nothing amiss.
    EXPECT_EQ(s::WaitForSingleObject(mine, 0), s::WAIT_OBJECT_0);
    EXPECT_TRUE(s::ReleaseMutex(mine));
    s::CloseHandle(mine);
}

TEST_F(NamedMutex, AReleasedOwnerIsNotAbandoned) {
    const s::HANDLE mine = s::CreateMutexA(nullptr, 0, "released");
    HoldingChild owner([] {
        const s::HANDLE h = s::OpenMutexA(s::MUTEX_ALL_ACCESS, 0, "released");
        if (!h || s::WaitForSingleObject(h, 0) != s::WAIT_OBJECT_0) return 1;
        return s::ReleaseMutex(h) ? 0 : 1;
    });
    ASSERT_EQ(owner.result(), 0);
    owner.Kill();
    EXPECT_EQ(s::WaitForSingleObject(mine, 0), s::WAIT_OBJECT_0);
    EXPECT_TRUE(s::ReleaseMutex(mine));
    s::CloseHandle(mine);
}

TEST_F(NamedMutex, OwnershipIsRecursiveAndBelongsToOneThread) {
    const s::HANDLE h = s::CreateMutexA(nullptr, 1, "recursive");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(s::WaitForSingleObject(h, 0), s::WAIT_OBJECT_0);
    std::thread([h] {
        EXPECT_EQ(s::WaitForSingleObject(h, 10), s::WAIT_TIMEOUT);
        EXPECT_FALSE(s::ReleaseMutex(h));
        EXPECT_EQ(f::GetLastError(), s::ERROR_NOT_OWNER);
    }).join();
    EXPECT_TRUE(s::ReleaseMutex(h));
    EXPECT_TRUE(s::ReleaseMutex(h));
    EXPECT_FALSE(s::ReleaseMutex(h));
    std::thread([h] {
        EXPECT_EQ(s::WaitForSingleObject(h, 0), s::WAIT_OBJECT_0);
        EXPECT_TRUE(s::ReleaseMutex(h));
    }).join();
    s::CloseHandle(h);
}

TEST_F(NamedMutex, AWaiterGetsTheMutexWhenAnotherThreadReleasesIt) {
    const s::HANDLE h = s::CreateMutexA(nullptr, 1, nullptr);
    ASSERT_NE(h, 0u);
    std::thread waiter([h] {
        EXPECT_EQ(s::WaitForSingleObject(h, s::INFINITE), s::WAIT_OBJECT_0);
        EXPECT_TRUE(s::ReleaseMutex(h));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(s::ReleaseMutex(h));
    waiter.join();
    s::CloseHandle(h);
}

TEST_F(NamedMutex, OtherHandlesAreRefused) {
    const s::HANDLE file = platform::handles::Issue(platform::handles::Kind::Socket, std::make_shared<int>(1));
    EXPECT_EQ(s::WaitForSingleObject(file, 0), s::WAIT_FAILED);
    EXPECT_EQ(f::GetLastError(), f::ERROR_INVALID_HANDLE);
    EXPECT_FALSE(s::ReleaseMutex(file));
    platform::handles::Close<int>(file, platform::handles::Kind::Socket);
}

// Without a runtime folder the lock folder is one in the user's own home,
// which nobody else can have made; these tests give the process a home of
// its own and take the runtime folders away.
class LockFolderWithoutRuntimeDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rbsynchomeXXXXXX";
        root_ = mkdtemp(tmpl);
        home_ = root_ + "/home";
        ASSERT_EQ(mkdir(home_.c_str(), 0700), 0);
        for (const char* name : {"RB_PLATFORM_RUNTIME_DIR", "XDG_RUNTIME_DIR", "HOME"}) {
            const char* v = getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        unsetenv("RB_PLATFORM_RUNTIME_DIR");
        unsetenv("XDG_RUNTIME_DIR");
        setenv("HOME", home_.c_str(), 1);
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        objects_ = home_ + "/.cache/rbplatform/" + host + "/objects";
    }
    void TearDown() override {
        EXPECT_EQ(s::OpenMutexCount(), 0u);
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::system(("rm -rf " + root_).c_str());
    }
    // Makes each folder down to `path` (0700, ours).
    static void MakeFolders(const std::string& path) {
        for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            mkdir(path.substr(0, slash).c_str(), 0700);
            if (slash == std::string::npos) return;
        }
    }
    static bool Empty(const std::string& folder) {
        return std::system(("test -z \"$(ls -A '" + folder + "')\"").c_str()) == 0;
    }
    std::string root_, home_, objects_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(LockFolderWithoutRuntimeDir, LocksLiveInAFolderOfTheUsersOwnHome) {
    const s::HANDLE h = s::CreateMutexA(nullptr, 0, "home.held");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(f::GetLastError(), f::ERROR_SUCCESS);
    struct stat st {};
    ASSERT_EQ(lstat(objects_.c_str(), &st), 0) << objects_;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(access((objects_ + "/m.home.held").c_str(), F_OK), 0);
    // Another process of the user finds the same folder, so the same name.
    HoldingChild other([] { return CreateAndHold("home.held"); });
    EXPECT_EQ(other.result(), 1);
    s::CloseHandle(h);
}

TEST_F(LockFolderWithoutRuntimeDir, AFolderOthersCouldHaveMadeOrEnterIsNeverUsed) {
    char tmpl[] = "/tmp/rbsyncelseXXXXXX";
    const std::string elsewhere = mkdtemp(tmpl);  // ours and private, but not the folder
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string watched;  // where nothing may appear
    } cases[] = {
        {"a link to a private folder", [&] {
             MakeFolders(objects_.substr(0, objects_.rfind('/')));
             ASSERT_EQ(symlink(elsewhere.c_str(), objects_.c_str()), 0);
         }, elsewhere},
        {"a folder others may enter", [&] {
             MakeFolders(objects_);
             ASSERT_EQ(chmod(objects_.c_str(), 0755), 0);
         }, objects_},
        {"a folder others may write to", [&] {
             MakeFolders(objects_);
             ASSERT_EQ(chmod(objects_.c_str(), 0733), 0);
         }, objects_},
    };
    for (const Case& c : cases) {
        std::system(("rm -rf " + home_ + "/.cache").c_str());
        c.make();
        const s::HANDLE h = s::CreateMutexA(nullptr, 0, "squatted");
        EXPECT_EQ(f::GetLastError(), f::ERROR_ACCESS_DENIED) << c.what;
        EXPECT_EQ(h, 0u) << c.what;
        if (h) s::CloseHandle(h);
        EXPECT_TRUE(Empty(c.watched)) << c.what;
    }
    std::system(("rm -rf " + elsewhere).c_str());
}

// Root can make what another user would have made first.
TEST_F(LockFolderWithoutRuntimeDir, AFolderAnotherUserMadeIsNeverUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a folder owned by another user";
    constexpr uid_t kNobody = 65534;
    // The predictable folder in the shared /dev/shm, made first by another
    // user, does not stop the user's names: a private /dev/shm in a mount
    // namespace of a child's own holds the squatter's folder.
    const rbtest::Verdict v = rbtest::RunInChild([] {
        if (mount("tmpfs", "/dev/shm", "tmpfs", 0, "mode=1777") != 0) return rbtest::kCannotIsolate;
        const std::string shared = "/dev/shm/rbplatform-" + std::to_string(getuid());
        if (mkdir(shared.c_str(), 0700) != 0 || chown(shared.c_str(), kNobody, kNobody) != 0) return 2;
        const s::HANDLE h = s::CreateMutexA(nullptr, 0, "beside.the.squatter");
        if (!h || f::GetLastError() != f::ERROR_SUCCESS) return 1;
        s::CloseHandle(h);
        return 0;
    }, {.mounts = true});
    ASSERT_TRUE(v.exited());
    if (v.isolated()) EXPECT_EQ(v.status, 0) << "1: Create failed beside a squatted /dev/shm folder; 2: no squatter made";
    // In the home, a folder another user made is refused, and stays empty.
    std::system(("rm -rf " + home_ + "/.cache").c_str());
    MakeFolders(objects_);
    ASSERT_EQ(chown(objects_.c_str(), kNobody, kNobody), 0);
    const s::HANDLE h = s::CreateMutexA(nullptr, 0, "squatted");
    EXPECT_EQ(f::GetLastError(), f::ERROR_ACCESS_DENIED);
    EXPECT_EQ(h, 0u);
    if (h) s::CloseHandle(h);
    EXPECT_TRUE(Empty(objects_));
    if (!v.isolated()) GTEST_SKIP() << "no private /dev/shm for the squatter: " << v.why;
}

}  // namespace
