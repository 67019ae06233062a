// The desktop model: classes, procedure chains through handles, posted
// messages dispatched on a loop with their posting context, broadcasts,
// destruction, window regions, the screen and taskbar, metrics and the
// end-session model.
#include "platform/desktop/desktop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/files.h"
#include "platform/gdi/dc.h"
#include "platform/handles/handles.h"
#include "platform/loop/loop.h"

namespace {

using namespace platform::desktop;
namespace gdi = platform::gdi;

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM w;
    LPARAM l;
    uint32_t pos;
};
std::vector<Seen> gSeen;
ProcHandle gPrevious = 0;
LRESULT gQueryAnswer = 1;

// A subclass procedure: records, answers queries as told, passes the rest on.
LRESULT Recorder(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    gSeen.push_back({hwnd, msg, w, l, GetMessagePos()});
    if (msg == WM_QUERYENDSESSION) return gQueryAnswer;
    return CallWindowProcA(gPrevious, hwnd, msg, w, l);
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDesktopForTesting();
        gSeen.clear();
        gQueryAnswer = 1;
    }
    void TearDown() override {
        AttachLoop(nullptr);
        DispatchPostedMessages();
        for (const WindowInfo& w : Windows()) DestroyWindow(w.hwnd);
    }
    // A hidden top-level "static" window subclassed by Recorder.
    HWND Subclassed(HWND parent = 0) {
        HWND hwnd = CreateWindowExA(0, "static", "", 0, 0, 0, 0, 0, parent, 0, 0, nullptr);
        EXPECT_GT(hwnd, 1000u);
        gPrevious = static_cast<ProcHandle>(GetWindowLongA(hwnd, GWL_WNDPROC));
        EXPECT_NE(gPrevious, 0u);
        EXPECT_EQ(static_cast<ProcHandle>(SetWindowLongA(hwnd, GWL_WNDPROC, RegisterWindowProcedure(&Recorder))),
                  gPrevious);
        return hwnd;
    }
};

LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

TEST_F(Desktop, ClassesAreCaseInsensitiveAndUnknownOnesFail) {
    WNDCLASSEXA wc{sizeof wc, 0, &Plain, 0, 0, 0, 0, 0, 0, nullptr, "RBTestWindow", 0};
    const ATOM atom = RegisterClassExA(&wc);
    EXPECT_GE(atom, 0xC000);
    wc.lpszClassName = "rbtestWINDOW";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(platform::files::GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND w = CreateWindowExA(0, "RBTESTWINDOW", "T", WS_VISIBLE, 1, 2, 30, 40, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    char name[32];
    EXPECT_EQ(GetClassNameA(w, name, sizeof name), 12);
    EXPECT_STREQ(name, "RBTestWindow");
    EXPECT_EQ(CreateWindowExA(0, "nope", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(platform::files::GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // The same procedure always has the same handle.
    EXPECT_EQ(RegisterWindowProcedure(&Plain), RegisterWindowProcedure(&Plain));
    EXPECT_EQ(RegisterWindowProcedure(nullptr), 0u);
    EXPECT_EQ(CallWindowProcA(12345, w, WM_USER, 0, 0), 0);
}

TEST_F(Desktop, ASubclassSeesEveryMessageAndTheChainEndsInDefWindowProc) {
    HWND w = Subclassed();
    // WM_SETICON answers the previous icon, through the chain.
    EXPECT_EQ(SendMessageA(w, WM_SETICON, ICON_BIG, 0x12345), 0);
    EXPECT_EQ(SendMessageA(w, WM_SETICON, ICON_BIG, 0x23456), 0x12345);
    EXPECT_EQ(SendMessageA(w, WM_GETICON, ICON_BIG, 0), 0x23456);
    EXPECT_EQ(SendMessageA(w, WM_POWERBROADCAST, 0, 0), 1);
    ASSERT_EQ(gSeen.size(), 4u);
    EXPECT_EQ(gSeen[1].msg, WM_SETICON);
    EXPECT_EQ(gSeen[1].l, 0x23456);
    // The user-data slot holds a whole pointer.
    const int64_t address = int64_t{0x7F1234567890};
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, address), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), address);
    EXPECT_EQ(Windows().back().bigIcon, 0x23456u);
}

TEST_F(Desktop, PostedMessagesCarryTheCursorAndTimeOfTheirPosting) {
    platform::loop::Loop loop;
    AttachLoop(&loop);
    HWND w = Subclassed();
    SetCursorPos(100, 200);
    ASSERT_TRUE(PostMessageA(w, WM_USER + 1, 7, -9));
    SetCursorPos(5, 700);
    std::thread other([w] { PostMessageA(w, WM_USER + 2, 8, 0); });
    other.join();
    SetCursorPos(0, 0);
    EXPECT_TRUE(gSeen.empty());  // nothing runs before the loop turns
    while (gSeen.size() < 2) loop.runOnce(1000);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].msg, WM_USER + 1u);
    EXPECT_EQ(gSeen[0].w, 7u);
    EXPECT_EQ(gSeen[0].l, -9);
    EXPECT_EQ(gSeen[0].pos, (200u << 16) | 100u);
    EXPECT_EQ(gSeen[1].pos, (700u << 16) | 5u);
    EXPECT_EQ(GetMessagePos(), (700u << 16) | 5u);
    EXPECT_NE(GetMessageTime(), 0);
    EXPECT_FALSE(PostMessageA(0x7FFF0000, WM_USER, 0, 0));
    EXPECT_EQ(platform::files::GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

int32_t BootMs() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000));
}

std::vector<int32_t> gTimes;
LRESULT TimeRecorder(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg >= WM_USER) gTimes.push_back(GetMessageTime());
    return DefWindowProcA(hwnd, msg, w, l);
}

TEST_F(Desktop, MessageTimesAreTheBootClocksMillisecondsAndNeverGoBack) {
    WNDCLASSEXA wc{sizeof wc, 0, &TimeRecorder, 0, 0, 0, 0, 0, 0, nullptr, "TimeRecorder", 0};
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "TimeRecorder", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    gTimes.clear();
    std::vector<std::pair<int32_t, int32_t>> around;  // the boot clock before and after each post
    for (int i = 0; i < 200; ++i) {
        const int32_t before = BootMs();
        ASSERT_TRUE(PostMessageA(w, WM_USER, i, 0));
        around.emplace_back(before, BootMs());
        if (i % 50 == 49) DispatchPostedMessages();  // the queue empties now and then
    }
    DispatchPostedMessages();
    ASSERT_EQ(gTimes.size(), around.size());
    for (size_t i = 0; i < gTimes.size(); ++i) {
        // The coarse clock may lag by its tick (a few ms), never run ahead.
        EXPECT_LE(static_cast<int32_t>(gTimes[i] - around[i].second), 0) << i;
        EXPECT_GE(static_cast<int32_t>(gTimes[i] - around[i].first), -50) << i;
        if (i > 0) EXPECT_GE(static_cast<int32_t>(gTimes[i] - gTimes[i - 1]), 0) << i;
    }
    DestroyWindow(w);
}

TEST_F(Desktop, AMessagePostedAfterTheScreenShrankCarriesTheClampedCursor) {
    HWND w = Subclassed();
    SetScreen(1600, 1200);
    SetCursorPos(1500, 1100);
    SetScreen(800, 600);
    ASSERT_TRUE(PostMessageA(w, WM_USER, 0, 0));
    ResetDesktopForTesting();  // the cursor back at 0, 0
    ASSERT_TRUE(PostMessageA(w, WM_USER, 1, 0));
    EXPECT_EQ(DispatchPostedMessages(), 2u);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].pos, (599u << 16) | 799u);
    EXPECT_EQ(gSeen[1].pos, 0u);
}

// Dispatching inside a procedure goes on with the queue in order; the count
// includes what the host thread has taken but not yet dispatched.
std::vector<WPARAM> gOrder;
std::vector<size_t> gWaiting;
LRESULT Nesting(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg != WM_USER) return DefWindowProcA(hwnd, msg, w, l);
    gOrder.push_back(w);
    gWaiting.push_back(PostedMessageCount());
    if (w == 1) {
        std::thread other([hwnd] { PostMessageA(hwnd, WM_USER, 4, 0); });
        other.join();
        PostMessageA(hwnd, WM_USER, 5, 0);
        DispatchPostedMessages();
    }
    return 0;
}

TEST_F(Desktop, ANestedDispatchKeepsThePostingOrder) {
    WNDCLASSEXA wc{sizeof wc, 0, &Nesting, 0, 0, 0, 0, 0, 0, nullptr, "Nesting", 0};
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "Nesting", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    gOrder.clear();
    gWaiting.clear();
    for (WPARAM i = 1; i <= 3; ++i) PostMessageA(w, WM_USER, i, 0);
    EXPECT_EQ(PostedMessageCount(), 3u);
    EXPECT_EQ(DispatchPostedMessages(), 1u);  // the other four ran inside the first
    EXPECT_EQ(gOrder, (std::vector<WPARAM>{1, 2, 3, 4, 5}));
    EXPECT_EQ(gWaiting, (std::vector<size_t>{2, 3, 2, 1, 0}));
    EXPECT_EQ(PostedMessageCount(), 0u);
    DestroyWindow(w);
}

TEST_F(Desktop, BroadcastsReachTopLevelWindowsOnly) {
    HWND top = Subclassed();
    HWND hidden = Subclassed();  // hidden windows get broadcasts too
    HWND child = CreateWindowExA(0, "static", "", WS_CHILD, 0, 0, 1, 1, top, 0, 0, nullptr);
    HWND messageOnly = CreateWindowExA(0, "static", "", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, 0, nullptr);
    ASSERT_NE(child, 0u);
    ASSERT_NE(messageOnly, 0u);
    const auto answers = BroadcastMessage(WM_POWERBROADCAST, 10, 0);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].hwnd, top);
    EXPECT_EQ(answers[1].hwnd, hidden);
    EXPECT_EQ(answers[0].result, 1);
    gSeen.clear();
    PostMessageA(HWND_BROADCAST, WM_USER, 1, 2);
    EXPECT_EQ(DispatchPostedMessages(), 1u);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].hwnd, top);
    EXPECT_EQ(gSeen[1].hwnd, hidden);
}

TEST_F(Desktop, DestroyingSendsItsMessagesFreesTheRegionAndNeverReusesTheHandle) {
    static std::vector<HWND> destroyed;
    static bool listening = [] {
        AddWindowDestroyedListener([](HWND h) { destroyed.push_back(h); });
        return true;
    }();
    (void)listening;
    destroyed.clear();
    HWND w = Subclassed();
    const size_t regions = platform::handles::OpenCount(platform::handles::Kind::Region);
    ASSERT_EQ(SetWindowRgn(w, gdi::CreateRectRgn(0, 0, 5, 5), true), 1);
    EXPECT_EQ(platform::handles::OpenCount(platform::handles::Kind::Region), regions + 1);
    ASSERT_TRUE(DestroyWindow(w));
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].msg, WM_DESTROY);
    EXPECT_EQ(gSeen[1].msg, WM_NCDESTROY);
    EXPECT_EQ(destroyed, std::vector<HWND>{w});
    EXPECT_EQ(platform::handles::OpenCount(platform::handles::Kind::Region), regions);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(platform::files::GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), 0);
    HWND next = CreateWindowExA(0, "static", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_GT(next, w);
}

TEST_F(Desktop, TheWindowOwnsItsRegion) {
    HWND w = CreateWindowExA(0, "static", "", WS_VISIBLE, 10, 10, 50, 50, 0, 0, 0, nullptr);
    gdi::HRGN first = gdi::CreateRectRgn(0, 0, 10, 10);
    gdi::HRGN second = gdi::CreateRectRgn(5, 5, 20, 8);
    ASSERT_EQ(SetWindowRgn(w, first, false), 1);
    ASSERT_EQ(SetWindowRgn(w, second, true), 1);
    EXPECT_FALSE(gdi::DeleteRegion(first));  // deleted when replaced
    gdi::HRGN copy = gdi::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(w, copy), gdi::SIMPLEREGION);
    EXPECT_TRUE(gdi::EqualRgn(copy, second));
    const WindowInfo info = Windows().back();
    ASSERT_TRUE(info.hasRegion);
    ASSERT_EQ(info.region.size(), 1u);
    EXPECT_EQ(info.region[0].left, 5);
    EXPECT_EQ(info.region[0].bottom, 8);
    ASSERT_EQ(SetWindowRgn(w, 0, true), 1);
    EXPECT_FALSE(gdi::DeleteRegion(second));
    EXPECT_EQ(GetWindowRgn(w, copy), gdi::RGN_ERROR);
    EXPECT_FALSE(Windows().back().hasRegion);
    EXPECT_EQ(SetWindowRgn(0x7FFF0000, 0, true), 0);
    gdi::DeleteRegion(copy);
}

TEST_F(Desktop, TaskbarOnEachEdge) {
    struct Case {
        uint32_t edge;
        RECT bar, work;
    };
    const Case cases[] = {
        {ABE_BOTTOM, {0, 738, 1024, 768}, {0, 0, 1024, 738}},
        {ABE_TOP, {0, 0, 1024, 30}, {0, 30, 1024, 768}},
        {ABE_LEFT, {0, 0, 30, 768}, {30, 0, 1024, 768}},
        {ABE_RIGHT, {994, 0, 1024, 768}, {0, 0, 994, 768}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetTaskbar(Taskbar{c.edge, 30, false, true}));
        APPBARDATA abd{};
        abd.cbSize = sizeof abd;
        ASSERT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &abd), 1u);
        EXPECT_EQ(abd.uEdge, c.edge);
        EXPECT_EQ(abd.rc.left, c.bar.left);
        EXPECT_EQ(abd.rc.top, c.bar.top);
        EXPECT_EQ(abd.rc.right, c.bar.right);
        EXPECT_EQ(abd.rc.bottom, c.bar.bottom);
        const RECT work = WorkArea();
        EXPECT_EQ(work.left, c.work.left);
        EXPECT_EQ(work.top, c.work.top);
        EXPECT_EQ(work.right, c.work.right);
        EXPECT_EQ(work.bottom, c.work.bottom);
        EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &abd), ABS_ALWAYSONTOP);
    }
    ASSERT_TRUE(SetTaskbar(Taskbar{ABE_BOTTOM, 40, true, false}));
    APPBARDATA abd{};
    abd.cbSize = sizeof abd;
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &abd), ABS_AUTOHIDE);
    EXPECT_EQ(WorkArea().bottom, 768);  // an auto-hiding bar takes no room
    EXPECT_FALSE(SetTaskbar(Taskbar{ABE_BOTTOM, 769, false, true}));
    EXPECT_FALSE(SetScreen(0, 10));
    abd.cbSize = 8;
    EXPECT_EQ(SHAppBarMessage(ABM_GETTASKBARPOS, &abd), 0u);
}

TEST_F(Desktop, SystemMetricSizesScaleWithTheScreensDpi) {
    EXPECT_EQ(ScreenDpi(), 96);
    EXPECT_FALSE(SetScreenDpi(0));
    EXPECT_FALSE(SetScreenDpi(2000));
    struct Case {
        int dpi;
        int32_t icon, smallIcon, caption, scroll, border, buttons, fullHeight;
    };
    // Sizes round to the nearest pixel; borders, counts and the screen stay.
    for (const Case& c : {Case{96, 32, 16, 23, 17, 1, 3, 738 - 23}, Case{120, 40, 20, 29, 21, 1, 3, 738 - 29},
                          Case{144, 48, 24, 35, 26, 1, 3, 738 - 35}, Case{192, 64, 32, 46, 34, 1, 3, 738 - 46}}) {
        SCOPED_TRACE(c.dpi);
        ASSERT_TRUE(SetScreenDpi(c.dpi));
        EXPECT_EQ(GetSystemMetrics(SM_CXICON), c.icon);
        EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), c.smallIcon);
        EXPECT_EQ(GetSystemMetrics(4), c.caption);
        EXPECT_EQ(GetSystemMetrics(2), c.scroll);
        EXPECT_EQ(GetSystemMetrics(5), c.border);
        EXPECT_EQ(GetSystemMetrics(43), c.buttons);
        EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), c.fullHeight);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    }
    ResetDesktopForTesting();
    EXPECT_EQ(ScreenDpi(), 96);
}

TEST_F(Desktop, SystemMetricsFollowTheScreen) {
    struct Case {
        int index;
        int32_t value;
    };
    const Case defaults[] = {{SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXVIRTUALSCREEN, 1024},
                             {SM_CYFULLSCREEN, 738 - 23}, {SM_CXFULLSCREEN, 1024}, {SM_CXICON, 32},
                             {SM_CXSMICON, 16}, {4, 23}, {2, 17}, {43, 3}, {SM_CMONITORS, 1},
                             {SM_SHUTTINGDOWN, 0}, {9999, 0}, {-1, 0}};
    for (const Case& c : defaults) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    ASSERT_TRUE(SetScreen(1920, 1080));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 1080 - 30 - 23);
    SetCursorPos(5000, -3);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 1919);
    EXPECT_EQ(p.y, 0);
}

TEST_F(Desktop, EndingTheSessionIsRecordedAndEndsNothing) {
    HWND w = Subclassed();
    struct Case {
        uint32_t mode;
        bool accepted;
        bool asks;
    };
    const Case cases[] = {{EWX_SHUTDOWN, false, false}, {EWX_REBOOT | EWX_FORCE, false, false},
                          {EWX_POWEROFF, false, false}, {EWX_LOGOFF, true, true},
                          {EWX_LOGOFF | EWX_FORCE, true, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        gSeen.clear();
        EXPECT_EQ(ExitWindowsEx(c.mode, 0x80020003), c.accepted) << c.mode;
        if (!c.accepted) {
            EXPECT_EQ(platform::files::GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
        }
        EXPECT_EQ(GetSystemMetrics(SM_SHUTTINGDOWN), c.asks ? 1 : 0);
        EXPECT_TRUE(gSeen.empty());  // asked in a later turn, never inside the call
        DispatchPostedMessages();
        EXPECT_EQ(GetSystemMetrics(SM_SHUTTINGDOWN), 0);
        if (c.asks) {
            ASSERT_EQ(gSeen.size(), 2u);
            EXPECT_EQ(gSeen[0].msg, WM_QUERYENDSESSION);
            EXPECT_EQ(gSeen[1].msg, WM_ENDSESSION);
            EXPECT_EQ(gSeen[1].w, 1u);
        } else {
            EXPECT_TRUE(gSeen.empty());
        }
        const auto records = ShutdownRequests();
        ASSERT_EQ(records.size(), i + 1);
        EXPECT_EQ(records[i].mode, c.mode);
        EXPECT_EQ(records[i].reason, 0x80020003u);
        EXPECT_EQ(records[i].accepted, c.accepted);
        EXPECT_EQ(records[i].queried, c.asks);
    }
    // A window that refuses: WM_ENDSESSION(FALSE), the refusal recorded.
    gQueryAnswer = 0;
    gSeen.clear();
    ASSERT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
    DispatchPostedMessages();
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[1].w, 0u);
    EXPECT_TRUE(ShutdownRequests().back().vetoed);
    EXPECT_TRUE(IsWindow(w));  // and the window, like the process, goes on
}

}  // namespace

namespace {

using namespace platform::desktop;

// A minimal ICC header: size, "RGB " at 16, "acsp" at 36.
void WriteProfile(const std::string& path, const char* space) {
    char header[128] = {};
    header[3] = 128;
    std::memcpy(header + 16, space, 4);
    std::memcpy(header + 36, "acsp", 4);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(header, 1, sizeof header, f);
    std::fclose(f);
}

TEST(Display, TheProfileIsTheFirstRgbIccFileOfTheDataFolders) {
    const std::string root = ::testing::TempDir() + "/desktop_icc_" + std::to_string(getpid());
    const std::string home = root + "/home", dirs = root + "/dirs";
    std::filesystem::create_directories(home + "/color/icc/vendor");
    std::filesystem::create_directories(dirs + "/color/icc");
    WriteProfile(dirs + "/color/icc/other.icc", "RGB ");
    WriteProfile(home + "/color/icc/gray.icc", "GRAY");  // not RGB
    std::ofstream(home + "/color/icc/notes.icc") << "not a profile";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
    EXPECT_EQ(DisplayColorProfilePath(), dirs + "/color/icc/other.icc");
    WriteProfile(home + "/color/icc/vendor/MySRGB.icm", "RGB ");
    EXPECT_EQ(DisplayColorProfilePath(), home + "/color/icc/vendor/MySRGB.icm");
    DISPLAY_DEVICEA dd{};
    dd.cb = sizeof dd;
    ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &dd, 0));
    EXPECT_STREQ(dd.DeviceName, "\\\\.\\DISPLAY1");
    EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 1, &dd, 0));
    const platform::gdi::HDC dc = platform::gdi::CreateDCA(dd.DeviceName, nullptr, nullptr, nullptr);
    char16_t buffer[300];
    uint32_t count = 4;
    EXPECT_EQ(GetICMProfileW(dc, &count, buffer), 0);
    EXPECT_EQ(count, (home + "/color/icc/vendor/MySRGB.icm").size() + 1);
    count = 300;
    ASSERT_EQ(GetICMProfileW(dc, &count, buffer), 1);
    EXPECT_EQ(buffer[0], u'/');
    setenv("XDG_DATA_HOME", (root + "/none").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root + "/none").c_str(), 1);
    EXPECT_EQ(DisplayColorProfilePath(), "");
    EXPECT_EQ(GetICMProfileW(dc, &count, buffer), 0);
    // A profile the display names comes before the folders.
    SetDisplayColorProfile(home + "/color/icc/gray.icc");
    EXPECT_EQ(DisplayColorProfilePath(), home + "/color/icc/gray.icc");
    count = 300;
    EXPECT_EQ(GetICMProfileW(dc, &count, buffer), 1);
    SetDisplayColorProfile("");
    EXPECT_EQ(DisplayColorProfilePath(), "");
    EXPECT_EQ(GetICMProfileW(0x7FFF0000, &count, buffer), 0);
    platform::gdi::DeleteDC(dc);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    std::filesystem::remove_all(root);
}

}  // namespace
