// ZPXMainPlugin's system services as host code calls them: the delay, the
// speaker, cursor and double-click rows, TimeZoneZPX, the standard streams,
// the folderitem extension and folder items from FSSpec records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/files/files.h"
#include "platform/volumes/volumes.h"
#include "rbhost/runtime.h"

namespace {

using rbhost::Value;
namespace fs = std::filesystem;

rbhost::Options HostOptions() {
    rbhost::Options o;
    if (const char* build = std::getenv("RB_BUILD_DIR")) o.pluginDir = std::string(build) + "/plugins";
    return o;
}

rbhost::Runtime& Host() {
    static rbhost::Runtime rt(HostOptions());
    static bool loaded = (rt.loadPlugin("ZPXMainPlugin"), true);
    (void)loaded;
    return rt;
}

Value Call(std::string_view name, std::vector<Value> args = {}) { return Host().callGlobal(name, args); }
Value Method(const Value& o, std::string_view name, std::vector<Value> args = {}) {
    return Host().callMethod(o, name, args);
}
Value Get(const Value& o, std::string_view name) { return Host().getProperty(o, name); }
Value Item(const std::string& path) { return Call("GetFolderItem", {Value::Text(path)}); }

class TempFolder {
public:
    TempFolder() {
        std::string t = (fs::temp_directory_path() / "zpxmain-XXXXXX").string();
        path_ = ::mkdtemp(t.data()) ? t : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name, const std::string& bytes = "data") const {
        const std::string p = path_ + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::string path_;
};

TEST(Delay, ZeroReturnsAtOnceAndModesWait) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    Call("DelayZPX", {Value::Double(0)});
    Call("DelayZPX", {Value::Double(-1), Value::Integer(0)});
    EXPECT_LT(clock::now() - start, std::chrono::seconds(5));
    for (int32_t mode : {0, 0x4A}) {
        start = clock::now();
        Call("DelayZPX", {Value::Double(0.1), Value::Integer(mode)});
        EXPECT_GE(clock::now() - start, std::chrono::milliseconds(100)) << mode;
    }
    start = clock::now();
    Call("DelayZPX", {Value::Double(0.06)});
    EXPECT_GE(clock::now() - start, std::chrono::milliseconds(60));
}

TEST(Sound, VolumesChannelsAndMuteReachTheMixer) {
    Call("SetSoundVolumeZPX", {Value::Double(0.5)});
    EXPECT_EQ(Call("GetSoundVolumeZPX").asDouble(), 32767 / 65535.0);
    Call("SetSoundVolumeZPX", {Value::Double(1.0)});
    Call("SetSoundVolumeLeftZPX", {Value::Double(0.25)});
    EXPECT_EQ(Call("GetSoundVolumeLeftZPX").asDouble(), 16383 / 65535.0);
    EXPECT_EQ(Call("GetSoundVolumeRightZPX").asDouble(), 1.0);
    Call("SetSoundVolumeRightZPX", {Value::Double(0.0)});
    EXPECT_EQ(Call("GetSoundVolumeRightZPX").asDouble(), 0.0);
    EXPECT_EQ(Call("GetSoundVolumeLeftZPX").asDouble(), 16383 / 65535.0);
    Call("SetSoundVolumeZPX", {Value::Double(1.0)});

    Call("SetSoundMuteZPX", {Value::Boolean(true)});
    EXPECT_TRUE(Call("GetSoundMuteZPX").asBoolean());
    Call("SetSoundMuteZPX", {Value::Boolean(false)});
    EXPECT_FALSE(Call("GetSoundMuteZPX").asBoolean());
    EXPECT_EQ(platform::audio::OpenMixerCount(), 0u);
}

TEST(Desktop, CursorRowsAndDoubleClickInterval) {
    for (const char* name : {"HideCursorZPX", "ShowCursorZPX", "ObscureCursorZPX", "FlashMenuBarZPX"}) Call(name);
    EXPECT_EQ(Call("GetDoubleClickIntervalZPX").asInteger(), 30);
}

TEST(TimeZone, FieldsOfTheCurrentZone) {
    struct Case {
        const char* tz;
        int32_t total, minutes, hours;
    } cases[] = {{"IST-5:30", 19800, 30, 5}, {"NST3:30", -12600, -30, -3}, {"UTC0", 0, 0, 0}};
    for (const Case& c : cases) {
        ::setenv("TZ", c.tz, 1);
        const Value zone = Host().newObject("TimeZoneZPX");
        EXPECT_EQ(Get(zone, "GmtDeltaTotalseconds").asInteger(), c.total) << c.tz;
        EXPECT_EQ(Get(zone, "GmtDeltaSeconds").asInteger(), 0) << c.tz;
        EXPECT_EQ(Get(zone, "GmtDeltaMinutes").asInteger(), c.minutes) << c.tz;
        EXPECT_EQ(Get(zone, "GmtDeltaHours").asInteger(), c.hours) << c.tz;
        EXPECT_EQ(Get(zone, "Latitude").asDouble(), 0.0) << c.tz;
        EXPECT_EQ(Get(zone, "Longitude").asDouble(), 0.0) << c.tz;
    }
    ::unsetenv("TZ");
}

// TZ naming a pipe nobody writes to: the zone is UTC, and making the object
// returns (a child with an alarm, so a hang fails the test, not the run).
TEST(TimeZone, ATzNamingAPipeGivesUtc) {
    TempFolder folder;
    const std::string pipe = folder.path() + "/zone";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Host();  // loaded before the fork, as a host program has it
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        ::setenv("TZ", pipe.c_str(), 1);
        const Value zone = Host().newObject("TimeZoneZPX");
        ::_exit(Get(zone, "GmtDeltaTotalseconds").asInteger() == 0 && Get(zone, "GmtDeltaHours").asInteger() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Puts one end of a pipe on `fd` for the scope's life.
class PipeOn {
public:
    explicit PipeOn(int fd) : fd_(fd) {
        EXPECT_EQ(::pipe(ends_), 0);
        saved_ = ::dup(fd);
        ::dup2(fd == STDIN_FILENO ? ends_[0] : ends_[1], fd);
    }
    ~PipeOn() {
        ::dup2(saved_, fd_);
        ::close(saved_);
        ::close(ends_[0]);
        if (ends_[1] >= 0) ::close(ends_[1]);
    }
    std::string readAll() {
        ::dup2(saved_, fd_);
        ::close(ends_[1]);
        ends_[1] = -1;
        std::string out;
        char buf[256];
        for (ssize_t n; (n = ::read(ends_[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
        return out;
    }
    void write(std::string_view bytes) { EXPECT_EQ(::write(ends_[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void closeWriter() {
        ::close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int fd_, saved_ = -1;
    int ends_[2] = {-1, -1};
};

TEST(StdStreams, WriteGoesToStandardOutput) {
    const Value out = Host().newObject("StdoutZPX");
    std::fflush(stdout);
    PipeOn pipe(STDOUT_FILENO);
    Method(out, "Write", {Value::Bytes(std::string("one\0two", 7))});
    Method(out, "Write", {Value::String(rbhost::Str())});
    Method(out, "Write", {Value::Bytes("!")});
    EXPECT_EQ(pipe.readAll(), std::string("one\0two!", 8));
}

TEST(StdStreams, ReadTakesWhatStandardInputHolds) {
    const Value in = Host().newObject("StdinZPX");
    PipeOn pipe(STDIN_FILENO);
    pipe.write("abcdef");
    EXPECT_EQ(Method(in, "Read", {Value::Integer(4)}).bytes(), "abcd");
    const Value rest = Method(in, "Read", {Value::Integer(100)});
    EXPECT_EQ(rest.bytes(), "ef");
    EXPECT_EQ(rest.asStr().encoding(), 0xFFFFu);
    EXPECT_TRUE(Method(in, "Read", {Value::Integer(0)}).asStr().isNil());
    EXPECT_TRUE(Method(in, "Read", {Value::Integer(-5)}).asStr().isNil());
    pipe.closeWriter();
    EXPECT_TRUE(Method(in, "Read", {Value::Integer(4)}).asStr().isNil());
}

TEST(FolderItems, VolumeSizesMatchThePlatform) {
    TempFolder dir;
    uint64_t toCaller = 0, total = 0, free = 0;
    ASSERT_TRUE(platform::volumes::GetDiskFreeSpaceExA(dir.path().c_str(), &toCaller, &total, &free));
    const Value item = Item(dir.path());
    EXPECT_EQ(Method(item, "VolumeSizeKBZPX").asInteger(), static_cast<int32_t>(static_cast<uint32_t>(total >> 10)));
    EXPECT_EQ(Method(item, "VolumeSizeZPX").asDouble(), static_cast<double>(total));
    // Free space moves as other processes write; both forms stay within a margin of the platform's count.
    EXPECT_NEAR(Method(item, "VolumeFreeSizeZPX").asDouble(), static_cast<double>(free), 1e9);
    EXPECT_NEAR(Method(item, "VolumeFreeSizeKBZPX").asInteger(), static_cast<int32_t>(static_cast<uint32_t>(free >> 10)), 1e6);

    const Value missing = Item(dir.path() + "/no/such/file");
    EXPECT_EQ(Method(missing, "VolumeSizeKBZPX").asInteger(), -1);
    EXPECT_EQ(Method(missing, "VolumeSizeZPX").asDouble(), -1.0);
    EXPECT_EQ(Method(missing, "VolumeFreeSizeKBZPX").asInteger(), -1);
    EXPECT_EQ(Method(missing, "VolumeFreeSizeZPX").asDouble(), -1.0);
}

TEST(FolderItems, FixedRows) {
    TempFolder dir;
    const Value item = Item(dir.file("a.txt"));
    EXPECT_EQ(Method(item, "FlushVolumeZPX").asInteger(), -1);
    EXPECT_TRUE(Method(item, "FSRefZPX").isNil());
    EXPECT_FALSE(Method(item, "IsFileResourceForkOpenReadWriteZPX").asBoolean());
    const Value block = Host().newObject("MemoryBlock", {Value::Integer(300)});
    EXPECT_TRUE(Call("NewFolderItemFSRefZPX", {block}).isNil());
    EXPECT_TRUE(Call("NewFolderItemFSRefNameZPX", {block, Value::Text("x")}).isNil());
}

TEST(FolderItems, DataForkOpenWhileAnotherHolderHasIt) {
    namespace files = platform::files;
    TempFolder dir;
    const std::string path = dir.file("held.txt");
    const Value item = Item(path);
    EXPECT_FALSE(Method(item, "IsFileDataForkOpenReadWriteZPX").asBoolean());
    const files::HANDLE h = files::CreateFileA(path.c_str(), files::GENERIC_READ, files::FILE_SHARE_READ, nullptr,
                                               files::OPEN_EXISTING, 0, 0);
    ASSERT_NE(h, files::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Method(item, "IsFileDataForkOpenReadWriteZPX").asBoolean());
    files::CloseHandle(h);
    EXPECT_FALSE(Method(item, "IsFileDataForkOpenReadWriteZPX").asBoolean());
    EXPECT_TRUE(Method(Item(dir.path() + "/missing"), "IsFileDataForkOpenReadWriteZPX").asBoolean());
}

TEST(FolderItems, FSSpecRecordsGoThereAndBack) {
    TempFolder dir;
    const std::string path = dir.file("movie.mov");
    const Value record = Method(Item(path), "FSSpecZPX");
    ASSERT_FALSE(record.isNil());
    EXPECT_EQ(Get(record, "Size").asInteger(), 262);
    const Value back = Call("NewFolderItemFSSpecZPX", {record});
    ASSERT_FALSE(back.isNil());
    EXPECT_EQ(Get(back, "NativePath").bytes(), path);

    EXPECT_TRUE(Call("NewFolderItemFSSpecZPX", {Value()}).isNil());
    EXPECT_TRUE(Call("NewFolderItemFSSpecZPX", {Host().newObject("MemoryBlock", {Value::Integer(100)})}).isNil());
}

}  // namespace
