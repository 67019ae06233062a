// QT atom containers, preferences in the user's configuration folder,
// Gestalt and access keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "movietoolbox/gestalt.h"
#include "oracle_support.h"

using namespace mtb;
using namespace mtbtest;

namespace {

constexpr QTAtomType kSpeed = 0x63737064;  // 'cspd'

class Globals : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir_.Path("config").c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    TempDir dir_;
};

TEST_F(Globals, AtomContainersHoldTypedNumberedChildren) {
    QTAtomContainer c = nullptr;
    ASSERT_EQ(QTNewAtomContainer(&c), noErr);
    EXPECT_EQ(GetHandleSize(c), 32);  // container header and an empty root
    const int32_t speed = 5600;
    QTAtom a = 0, b = 0, parent = 0, leaf = 0;
    ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, kSpeed, 1, 0, 4, &speed, &a), noErr);
    EXPECT_EQ(QTInsertChild(c, kParentAtomIsContainer, kSpeed, 1, 0, 4, &speed, nullptr), paramErr);  // id taken
    ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, kSpeed, 0, 1, 2, "hi", &b), noErr);  // next id, first place
    ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, FourCC("dir "), 7, 0, 0, nullptr, &parent), noErr);
    ASSERT_EQ(QTInsertChild(c, parent, FourCC("file"), 0, 0, 3, "abc", &leaf), noErr);
    EXPECT_EQ(QTInsertChild(c, leaf, FourCC("file"), 0, 0, 0, nullptr, nullptr), paramErr);  // leaves hold data only
    EXPECT_EQ(QTInsertChild(c, kParentAtomIsContainer, kSpeed, 9, 4, 0, nullptr, nullptr), paramErr);  // past the end

    int16_t index = 0;
    const QTAtom found = QTFindChildByID(c, kParentAtomIsContainer, kSpeed, 1, &index);
    EXPECT_EQ(index, 2);  // the later insert went first
    int32_t size = 0;
    Ptr data = nullptr;
    ASSERT_EQ(QTGetAtomDataPtr(c, found, &size, &data), noErr);
    ASSERT_EQ(size, 4);
    EXPECT_EQ(std::memcmp(data, &speed, 4), 0);  // the bytes as stored
    QTAtomID id = 0;
    EXPECT_NE(QTFindChildByIndex(c, kParentAtomIsContainer, kSpeed, 1, &id), 0);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(QTCountChildrenOfType(c, kParentAtomIsContainer, kSpeed), 2);
    const QTAtom dir = QTFindChildByID(c, kParentAtomIsContainer, FourCC("dir "), 7, nullptr);
    ASSERT_EQ(QTGetAtomDataPtr(c, QTFindChildByID(c, dir, FourCC("file"), 1, nullptr), &size, &data), noErr);
    EXPECT_EQ(std::string(data, size_t(size)), "abc");
    EXPECT_EQ(QTGetAtomDataPtr(c, dir, &size, &data), paramErr);  // a parent has no data
    EXPECT_EQ(QTFindChildByID(c, kParentAtomIsContainer, kSpeed, 3, nullptr), 0);

    // A damaged container is refused; the root's child count claims more than is there.
    (*c)[12 + 14] = 0x7F;
    EXPECT_EQ(QTFindChildByID(c, kParentAtomIsContainer, kSpeed, 1, nullptr), 0);
    EXPECT_EQ(GetMoviesError(), paramErr);
    EXPECT_EQ(QTInsertChild(c, kParentAtomIsContainer, kSpeed, 0, 0, 0, nullptr, nullptr), paramErr);
    EXPECT_EQ(QTDisposeAtomContainer(c), noErr);
    EXPECT_EQ(QTDisposeAtomContainer(c), nilHandleErr);
}

TEST_F(Globals, PreferencesPersistInTheConfigurationFolder) {
    QTAtomContainer got = nullptr;
    EXPECT_EQ(GetQuickTimePreference(kSpeed, &got), fnfErr);  // never set
    EXPECT_EQ(got, nullptr);
    QTAtomContainer c = nullptr;
    ASSERT_EQ(QTNewAtomContainer(&c), noErr);
    const uint8_t speed[4] = {0, 0, 0x15, 0xE0};
    ASSERT_EQ(QTInsertChild(c, kParentAtomIsContainer, kSpeed, 1, 0, 4, speed, nullptr), noErr);
    ASSERT_EQ(SetQuickTimePreference(kSpeed, c), noErr);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.Path("config/movietoolbox/preferences")));
    ASSERT_EQ(GetQuickTimePreference(kSpeed, &got), noErr);
    int32_t size = 0;
    Ptr data = nullptr;
    ASSERT_EQ(QTGetAtomDataPtr(got, QTFindChildByID(got, kParentAtomIsContainer, kSpeed, 1, nullptr), &size, &data),
              noErr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), std::vector<uint8_t>(speed, speed + 4));
    QTDisposeAtomContainer(got);
    Handle notAContainer = NewHandleClear(8);
    EXPECT_EQ(SetQuickTimePreference(kSpeed, notAContainer), paramErr);
    DisposeHandle(notAContainer);

    WriteFileBytes(dir_.Path("config/movietoolbox/preferences"), {0, 1, 2});  // damaged: nothing stored
    EXPECT_EQ(GetQuickTimePreference(kSpeed, &got), fnfErr);
    ASSERT_EQ(SetQuickTimePreference(kSpeed, c), noErr);
    ASSERT_EQ(GetQuickTimePreference(kSpeed, &got), noErr);
    QTDisposeAtomContainer(got);
    QTDisposeAtomContainer(c);
}

TEST_F(Globals, GestaltAnswersTheVersionOnly) {
    int32_t version = 0;
    EXPECT_EQ(Gestalt(FourCC("qtim"), &version), noErr);
    EXPECT_EQ(version, 0x07608000);
    int32_t other = 42;
    EXPECT_EQ(Gestalt(FourCC("sysv"), &other), gestaltUndefSelectorErr);
    EXPECT_EQ(other, 42);
}

TEST_F(Globals, AccessKeysRegisterPerProcessOrForTheUser) {
    const unsigned char type[] = "\x0dQuickTime Key";
    Handle key = nullptr, other = nullptr;
    ASSERT_EQ(PtrToHand("secret", &key, 6), noErr);
    ASSERT_EQ(PtrToHand("system", &other, 6), noErr);
    EXPECT_EQ(QTRegisterAccessKey(type, 0, key), noErr);
    EXPECT_EQ(QTRegisterAccessKey(type, 0, key), noErr);  // once only
    EXPECT_EQ(QTRegisterAccessKey(type, kAccessKeySystemFlag, other), noErr);
    QTAtomContainer keys = nullptr;
    ASSERT_EQ(QTGetAccessKeys(type, 0, &keys), noErr);
    ASSERT_EQ(QTCountChildrenOfType(keys, kParentAtomIsContainer, kAccessKeyAtomType), 2);
    int32_t size = 0;
    Ptr data = nullptr;
    ASSERT_EQ(QTGetAtomDataPtr(keys, QTFindChildByIndex(keys, 0, kAccessKeyAtomType, 2, nullptr), &size, &data), noErr);
    EXPECT_EQ(std::string(data, size_t(size)), "system");
    QTDisposeAtomContainer(keys);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.Path("config/movietoolbox/preferences")));  // the system key
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(dir_.Path("config/movietoolbox/preferences")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(dir_.Path("config/movietoolbox")).permissions(), fs::perms::owner_all);

    EXPECT_EQ(QTUnregisterAccessKey(type, 0, key), noErr);
    EXPECT_EQ(QTUnregisterAccessKey(type, 0, key), paramErr);
    EXPECT_EQ(QTUnregisterAccessKey(type, kAccessKeySystemFlag, other), noErr);
    ASSERT_EQ(QTGetAccessKeys(type, 0, &keys), noErr);
    EXPECT_EQ(QTCountChildrenOfType(keys, kParentAtomIsContainer, kAccessKeyAtomType), 0);
    QTDisposeAtomContainer(keys);
    char* block = nullptr;
    EXPECT_EQ(QTRegisterAccessKey(type, 0, &block), nilHandleErr);
    EXPECT_EQ(QTRegisterAccessKey(nullptr, 0, key), paramErr);
    DisposeHandle(key);
    DisposeHandle(other);
}

}  // namespace
