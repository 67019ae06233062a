// The Windows console calls, realised on a pseudo-terminal. AllocConsole opens
// a pty pair: the slave is the console's input and screen buffer, the master
// the console window, which an I/O thread of ours drains (so writes never
// block), watches for Ctrl+C and serves an optional relay (a terminal or tmux
// showing the console and typing into it; RB_CONSOLE_RELAY names its socket).
//
// Control events come from the console window (Ctrl+C typed, Ctrl+Break and
// close by automation) and, while a console exists, from the signals SIGINT
// (Ctrl+C), SIGQUIT (Ctrl+Break), SIGHUP (close) and SIGTERM (shutdown). The
// handlers run on a control thread of their own, last registered first, until
// one returns TRUE; otherwise, and always after close, logoff and shutdown,
// the signal's default action ends the process.
//
// Every call sets the calling thread's last error (platform::files::GetLastError).
// Text is in the console's code pages (65001, UTF-8, by default); the terminal
// side is UTF-8.
#pragma once
#include <cstdint>
#include <string>

namespace platform::console {

using HANDLE = uint32_t;
using BOOL = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using WORD = uint16_t;
using SHORT = int16_t;

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
constexpr HANDLE INVALID_HANDLE_VALUE = 0xFFFFFFFF;

// Input modes.
constexpr DWORD ENABLE_PROCESSED_INPUT = 1;
constexpr DWORD ENABLE_LINE_INPUT = 2;
constexpr DWORD ENABLE_ECHO_INPUT = 4;
// Output modes.
constexpr DWORD ENABLE_PROCESSED_OUTPUT = 1;
constexpr DWORD ENABLE_WRAP_AT_EOL_OUTPUT = 2;

// Control types.
constexpr DWORD CTRL_C_EVENT = 0;
constexpr DWORD CTRL_BREAK_EVENT = 1;
constexpr DWORD CTRL_CLOSE_EVENT = 2;
constexpr DWORD CTRL_LOGOFF_EVENT = 5;
constexpr DWORD CTRL_SHUTDOWN_EVENT = 6;

constexpr DWORD ERROR_OPERATION_ABORTED = 995;

struct COORD {
    SHORT X;
    SHORT Y;
};

struct SMALL_RECT {  // inclusive
    SHORT Left;
    SHORT Top;
    SHORT Right;
    SHORT Bottom;
};

struct CONSOLE_SCREEN_BUFFER_INFO {
    COORD dwSize;
    COORD dwCursorPosition;
    WORD wAttributes;
    SMALL_RECT srWindow;
    COORD dwMaximumWindowSize;
};
static_assert(sizeof(CONSOLE_SCREEN_BUFFER_INFO) == 22);

using PHANDLER_ROUTINE = BOOL (*)(DWORD ctrlType);

// A second AllocConsole fails with ERROR_ACCESS_DENIED. Both reset the list
// of control handlers.
BOOL AllocConsole();
BOOL FreeConsole();
// Console handles while a console exists, else 0.
HANDLE GetStdHandle(DWORD which);

// (handler, TRUE) adds, (handler, FALSE) removes; (null, TRUE) ignores Ctrl+C
// and (null, FALSE) stops ignoring it.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
// Ends the process as the event's signal does (close and logoff: SIGHUP,
// shutdown: SIGTERM, Ctrl+C: SIGINT, Ctrl+Break: SIGQUIT). A handler that
// hands its event to another thread calls it there, so that nothing runs on
// that thread after an event that ends the process.
[[noreturn]] void EndProcessForControlEvent(DWORD type);

// The title in UTF-8; the length copied (at most size - 1, zero-terminated).
DWORD GetConsoleTitleA(char* title, DWORD size);
BOOL SetConsoleTitleA(const char* title);

// Code pages iconv converts (437, 850, 1252, 28591, 65001 ...); others fail
// with ERROR_INVALID_PARAMETER. 0 without a console.
UINT GetConsoleCP();
BOOL SetConsoleCP(UINT codePage);
UINT GetConsoleOutputCP();
BOOL SetConsoleOutputCP(UINT codePage);

// Input modes on the input handle, output modes on an output handle; echo
// without line input is refused (ERROR_INVALID_PARAMETER).
BOOL GetConsoleMode(HANDLE handle, DWORD* mode);
BOOL SetConsoleMode(HANDLE handle, DWORD mode);

// Waits for input on the host thread and runs the work other threads hand it
// meanwhile (platform/loop/host_thread.h). Line input returns the line with
// "\r\n"; a Ctrl+C during a line read ends it with ERROR_OPERATION_ABORTED.
BOOL ReadConsoleA(HANDLE input, void* buffer, DWORD count, DWORD* read, void* reserved);
BOOL WriteConsoleA(HANDLE output, const void* buffer, DWORD count, DWORD* written, void* reserved);
BOOL FlushConsoleInputBuffer(HANDLE input);

// Screen buffer: the pty's columns wide, 300 rows; the window is the pty's
// size; attributes 0x07. Positions outside the buffer, and windows outside it
// or larger than the maximum, fail with ERROR_INVALID_PARAMETER.
BOOL GetConsoleScreenBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO* info);
BOOL SetConsoleCursorPosition(HANDLE output, COORD position);
BOOL SetConsoleWindowInfo(HANDLE output, BOOL absolute, const SMALL_RECT* window);

// --- Automation: the console window's side, for tests and tools ---
// Everything the console has shown (the bytes read from the master).
std::string ConsoleText();
// Keys typed on the console window, as a terminal sends them (0x03 is Ctrl+C).
BOOL ConsoleType(const std::string& keys);
BOOL ConsoleCtrlBreak();
BOOL ConsoleClose();
BOOL ConsoleLogoff();
// The pty slave's path ("" without a console), to look at its terminal modes.
std::string ConsoleSlaveName();

}  // namespace platform::console
