// The console in this process: the pty's terminal modes seen through its
// slave, what the console window shows, typed keys read back, control events
// from keys and signals on the control thread, and a Ctrl+C whose handler
// runs on the host thread during a blocking read.
#include "platform/console/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/files/files.h"
#include "platform/loop/host_thread.h"

namespace platform::console {
namespace {

class Console : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AllocConsole()); }
    void TearDown() override { FreeConsole(); }
    static HANDLE In() { return GetStdHandle(STD_INPUT_HANDLE); }
    static HANDLE Out() { return GetStdHandle(STD_OUTPUT_HANDLE); }
    static std::string Read(DWORD count) {
        char buf[256] = {};
        DWORD n = 0;
        if (!ReadConsoleA(In(), buf, count, &n, nullptr)) return "<failed " + std::to_string(files::GetLastError()) + ">";
        return std::string(buf, n);
    }
    static void Write(const std::string& s) {
        DWORD n = 0;
        ASSERT_TRUE(WriteConsoleA(Out(), s.data(), static_cast<DWORD>(s.size()), &n, nullptr));
        EXPECT_EQ(n, s.size());
    }
    static CONSOLE_SCREEN_BUFFER_INFO Info() {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        EXPECT_TRUE(GetConsoleScreenBufferInfo(Out(), &info));
        return info;
    }
};

// Control events seen by the handler below.
std::atomic<int> gEvents{0};
std::atomic<DWORD> gLastType{99};
std::atomic<bool> gOnOtherThread{false};
std::thread::id gTestThread;

BOOL CountingHandler(DWORD type) {
    gLastType = type;
    gOnOtherThread = std::this_thread::get_id() != gTestThread;
    ++gEvents;
    return 1;
}

void WaitForEvents(int n) {
    for (int i = 0; i < 5000 && gEvents < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// What the window shows once it shows `expected`: the terminal echoes typed
// keys on its own time, possibly after the read that took them returned.
std::string ShownOnceItIs(const std::string& expected) {
    std::string shown = ConsoleText();
    for (int i = 0; i < 2000 && shown != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        shown = ConsoleText();
    }
    return shown;
}

// How many typed bytes wait in the console's input queue once it holds
// `expected`: the window hands keys to the terminal on its own thread.
int QueuedOnceItHolds(int expected) {
    const int slave = ::open(ConsoleSlaveName().c_str(), O_RDWR | O_NOCTTY);
    int queued = -1;
    for (int i = 0; slave >= 0 && i < 20000; ++i) {
        if (::ioctl(slave, FIONREAD, &queued) != 0 || queued >= expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (slave >= 0) ::close(slave);
    return queued;
}

TEST_F(Console, OneConsoleAtATimeWithHandlesOnlyWhileItLives) {
    EXPECT_FALSE(AllocConsole());
    EXPECT_EQ(files::GetLastError(), files::ERROR_ACCESS_DENIED);
    const HANDLE in = In(), out = Out();
    EXPECT_GT(in, 1000u);
    EXPECT_GT(out, 1000u);
    EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), out);
    ASSERT_TRUE(FreeConsole());
    EXPECT_EQ(In(), 0u);
    DWORD n;
    EXPECT_FALSE(WriteConsoleA(out, "x", 1, &n, nullptr));
    ASSERT_TRUE(AllocConsole());
    EXPECT_FALSE(WriteConsoleA(out, "x", 1, &n, nullptr));  // a handle of the old console
    EXPECT_EQ(files::GetLastError(), files::ERROR_INVALID_HANDLE);
}

TEST_F(Console, InputAndOutputModesBecomeTheTerminalsModes) {
    struct Case {
        DWORD input;
        bool canonical, echo;
    } cases[] = {{7, true, true}, {3, true, false}, {1, false, false}, {0, false, false}};
    const int slave = ::open(ConsoleSlaveName().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    for (const Case& c : cases) {
        ASSERT_TRUE(SetConsoleMode(In(), c.input));
        termios t{};
        ASSERT_EQ(::tcgetattr(slave, &t), 0);
        EXPECT_EQ((t.c_lflag & ICANON) != 0, c.canonical) << c.input;
        EXPECT_EQ((t.c_lflag & ECHO) != 0, c.echo) << c.input;
        EXPECT_EQ(t.c_lflag & ISIG, 0u);
    }
    EXPECT_FALSE(SetConsoleMode(In(), ENABLE_ECHO_INPUT));  // echo needs line input
    EXPECT_EQ(files::GetLastError(), files::ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(SetConsoleMode(Out(), ENABLE_WRAP_AT_EOL_OUTPUT));
    termios t{};
    ASSERT_EQ(::tcgetattr(slave, &t), 0);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    DWORD mode = 0;
    EXPECT_TRUE(GetConsoleMode(Out(), &mode));
    EXPECT_EQ(mode, ENABLE_WRAP_AT_EOL_OUTPUT);
    EXPECT_FALSE(SetConsoleMode(Out() + 12345, 1));
    ::close(slave);
}

TEST_F(Console, TheWindowShowsWritesTitlesAndEchoedKeys) {
    Write("hello\n");
    ASSERT_TRUE(SetConsoleTitleA("Build \xC3\xA9tat"));
    char title[256];
    EXPECT_EQ(GetConsoleTitleA(title, sizeof title), 11u);
    EXPECT_STREQ(title, "Build \xC3\xA9tat");
    EXPECT_EQ(GetConsoleTitleA(title, 4), 3u);
    EXPECT_STREQ(title, "Bui");
    ConsoleType("typed\r");
    EXPECT_EQ(Read(100), "typed\r\n");
    const std::string expected = "hello\r\n\x1b]0;Build \xC3\xA9tat\x07typed\r\n";
    EXPECT_EQ(ShownOnceItIs(expected), expected);
}

TEST_F(Console, OutputCodePageIsConvertedToTheTerminalsUtf8) {
    EXPECT_FALSE(SetConsoleOutputCP(4242));
    ASSERT_TRUE(SetConsoleOutputCP(1252));
    EXPECT_EQ(GetConsoleOutputCP(), 1252u);
    EXPECT_EQ(GetConsoleCP(), 65001u);
    Write("caf\xE9 \x80");
    // ConsoleText waits for its own marker to come through the terminal
    // behind what was written (WhatWasWrittenIsShownOnceConsoleTextReturns).
    EXPECT_EQ(ConsoleText(), "caf\xC3\xA9 \xE2\x82\xAC");
}

// ConsoleText waits for its own marker through the terminal; what was
// written before it is then shown, even when the window read both at once.
TEST_F(Console, WhatWasWrittenIsShownOnceConsoleTextReturns) {
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(i % 7 * 1000, 'x');
        Write(line + "\n");
        expected += line + "\r\n";
        const std::string shown = ConsoleText();
        ASSERT_EQ(shown.size(), expected.size()) << "after line " << i;
        ASSERT_EQ(shown, expected) << "after line " << i;
    }
}

TEST_F(Console, ReadsHandBackWhatWasTypedInPieces) {
    ConsoleType("abcdef\r");
    EXPECT_EQ(Read(4), "abcd");
    EXPECT_EQ(Read(100), "ef\r\n");
    ASSERT_TRUE(SetConsoleMode(In(), ENABLE_PROCESSED_INPUT));  // raw: keys as they come
    ConsoleType("x\r");
    std::string got;
    while (got.size() < 2) got += Read(10);
    EXPECT_EQ(got, "x\r");
    ConsoleType("gone");
    EXPECT_EQ(QueuedOnceItHolds(4), 4);  // in the console's input queue, for the flush to drop
    ASSERT_TRUE(FlushConsoleInputBuffer(In()));
    ConsoleType("k");
    EXPECT_EQ(Read(10), "k");
}

TEST_F(Console, ScreenBufferFollowsTheCursorAndRefusesPositionsOutside) {
    CONSOLE_SCREEN_BUFFER_INFO info = Info();
    EXPECT_EQ(info.dwSize.X, 80);
    EXPECT_EQ(info.dwSize.Y, 300);
    EXPECT_EQ(info.wAttributes, 0x07);
    EXPECT_EQ(info.srWindow.Right, 79);
    EXPECT_EQ(info.srWindow.Bottom, 24);
    EXPECT_EQ(info.dwMaximumWindowSize.Y, 50);
    Write("ab\ncd\tx");
    info = Info();
    EXPECT_EQ(info.dwCursorPosition.X, 9);
    EXPECT_EQ(info.dwCursorPosition.Y, 1);
    Write(std::string(100, '-'));  // wraps once
    EXPECT_EQ(Info().dwCursorPosition.Y, 2);
    ASSERT_TRUE(SetConsoleCursorPosition(Out(), {5, 40}));
    info = Info();
    EXPECT_EQ(info.srWindow.Top, 16);  // the window moved to show the cursor
    EXPECT_FALSE(SetConsoleCursorPosition(Out(), {80, 0}));
    EXPECT_EQ(files::GetLastError(), files::ERROR_INVALID_PARAMETER);
    SMALL_RECT w{0, 10, 39, 19};
    ASSERT_TRUE(SetConsoleWindowInfo(Out(), 1, &w));
    SMALL_RECT grow{0, 0, 0, 5};
    ASSERT_TRUE(SetConsoleWindowInfo(Out(), 0, &grow));
    EXPECT_EQ(Info().srWindow.Bottom, 24);
    SMALL_RECT tooTall{0, 0, 79, 60};
    EXPECT_FALSE(SetConsoleWindowInfo(Out(), 1, &tooTall));
}

TEST_F(Console, CtrlCTypedOrSignalledReachesTheHandlerOnItsOwnThread) {
    gTestThread = std::this_thread::get_id();
    gEvents = 0;
    ASSERT_TRUE(SetConsoleCtrlHandler(CountingHandler, 1));
    struct Case {
        const char* what;
        int signal;  // 0: Ctrl+C typed
        DWORD type;
    } cases[] = {{"typed", 0, CTRL_C_EVENT}, {"SIGINT", SIGINT, CTRL_C_EVENT}, {"SIGQUIT", SIGQUIT, CTRL_BREAK_EVENT}};
    int expected = 0;
    for (const Case& c : cases) {
        if (c.signal) ::kill(::getpid(), c.signal);
        else ConsoleType("\x03");
        WaitForEvents(++expected);
        EXPECT_EQ(gEvents, expected) << c.what;
        EXPECT_EQ(gLastType, c.type) << c.what;
        EXPECT_TRUE(gOnOtherThread) << c.what;
    }
    ASSERT_TRUE(SetConsoleCtrlHandler(nullptr, 1));  // Ctrl+C ignored: no handler runs
    ConsoleType("\x03");
    ConsoleCtrlBreak();
    WaitForEvents(++expected);
    EXPECT_EQ(gLastType, CTRL_BREAK_EVENT);
    ASSERT_TRUE(SetConsoleMode(In(), ENABLE_LINE_INPUT));  // unprocessed: Ctrl+C is a key
    ConsoleType("\x03\r");
    EXPECT_EQ(Read(10), "\x03\r\n");
    EXPECT_EQ(gEvents, expected);
    EXPECT_TRUE(SetConsoleCtrlHandler(CountingHandler, 0));
    EXPECT_FALSE(SetConsoleCtrlHandler(CountingHandler, 0));
}

// A handler that hands the event to the host thread, as the plug-in's does.
std::atomic<bool> gHopRanOnHost{false};
BOOL HoppingHandler(DWORD) {
    bool handled = false;
    loop::RunOnHostThread([&] {
        gHopRanOnHost = std::this_thread::get_id() == gTestThread;
        handled = true;
    }, 5000);
    return handled;
}

TEST_F(Console, CtrlCDuringALineReadRunsTheHostsHandlerThenAbortsTheRead) {
    gTestThread = std::this_thread::get_id();
    gHopRanOnHost = false;
    ASSERT_TRUE(SetConsoleCtrlHandler(HoppingHandler, 1));
    ConsoleType("half a line");
    // Echoed, the keys are in the terminal's line, which the Ctrl+C drops.
    ASSERT_EQ(ShownOnceItIs("half a line"), "half a line");
    std::thread typist([] {
        // Work handed to the host thread runs once the read waits: then the
        // Ctrl+C comes during the read.
        EXPECT_TRUE(loop::RunOnHostThread([] {}, 60000));
        ConsoleType("\x03");
    });
    EXPECT_EQ(Read(100), "<failed 995>");
    typist.join();
    EXPECT_TRUE(gHopRanOnHost);
    ConsoleType("next\r");
    EXPECT_EQ(Read(100), "next\r\n");  // the aborted line is gone
}

TEST(ConsoleAbsent, CallsFailAndFreeingTwiceFails) {
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), 0u);
    EXPECT_EQ(GetStdHandle(7), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FreeConsole());
    EXPECT_EQ(GetConsoleCP(), 0u);
    EXPECT_EQ(ConsoleText(), "");
}

}  // namespace
}  // namespace platform::console
