// Named mutexes between threads and between processes: forked children
// create, hold, own and die (kill -9) while the test watches the names.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "platform/handles/handles.h"
#include "platform/sync/sync.h"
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

}  // namespace
