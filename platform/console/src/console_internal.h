// What the console's source files share: the one session, its lock, and the
// pieces the session is made of.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "console_window.h"
#include "platform/console/console.h"
#include "pty_pair.h"

namespace platform::console {

// The screen-buffer model kept beside the terminal: where the cursor is and
// which part of the buffer the window shows.
struct ScreenModel {
    COORD cursor{0, 0};
    WORD attributes = 0x07;
    bool windowSet = false;  // SetConsoleWindowInfo chose the window
    SMALL_RECT window{0, 0, 0, 0};
    SHORT top = 0;  // first row of the window while it follows the cursor
};

constexpr SHORT kBufferRows = 300;
constexpr SHORT kMaxWindowRows = 50;

struct Session {
    PtyPair pty;
    uint32_t generation = 0;
    HANDLE input = 0, output = 0, error = 0;
    std::string title;
    UINT inputCodePage = 65001, outputCodePage = 65001;
    DWORD inputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    DWORD outputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
    ScreenModel screen;
    std::string pendingInput;  // read from the terminal, not yet returned
    int interruptFd = -1;      // eventfd: a handled Ctrl+C ends a line read
    std::atomic<bool> processedInput{true};
    std::unique_ptr<ConsoleWindow> window;
};

// Guards the session pointer and everything in it.
std::mutex& SessionLock();
// The console while one exists (SessionLock held), else null.
Session* CurrentSession();

// Handles of the current console: true when `handle` is its input (or an
// output) handle. Sets ERROR_INVALID_HANDLE when not.
bool IsInputHandle(const Session& s, HANDLE handle);
bool IsOutputHandle(const Session& s, HANDLE handle);

// Writes all of `bytes` to the terminal's slave side.
void WriteToTerminal(const Session& s, std::string_view bytes);

// Code pages (code_pages.cpp).
bool KnownCodePage(UINT codePage);
std::string Recode(std::string_view text, UINT from, UINT to);

// Screen model (screen_buffer.cpp): the cursor after `text` was shown.
void AdvanceCursor(Session& s, std::string_view utf8);

// Control events (control_events.cpp).
void StartControlEvents();  // the control thread and signal pipe, once
void InstallSignalHandlers();
void RestoreSignalHandlers();
void ResetControlHandlers();
// Any thread: queues `type` for the console of `generation`.
void RaiseControlEvent(DWORD type, uint32_t generation);
// The generation of the console that exists now, 0 when none; read by the
// signal handler.
extern std::atomic<uint32_t> gLiveGeneration;
// Called by the control thread when handlers answered a Ctrl+C.
void NoteCtrlCHandled(uint32_t generation);

}  // namespace platform::console
