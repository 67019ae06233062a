// The one console of the process: AllocConsole, FreeConsole, the standard
// handles, the title, the code pages and the automation calls.
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console_internal.h"
#include "platform/files/files.h"
#include "platform/handles/handles.h"

namespace platform::console {
namespace {

namespace handles = platform::handles;

// What a console handle stands for: the console it was issued for.
struct ConsoleHandle {
    uint32_t generation;
};

Session*& SessionSlot() {
    static Session* session = nullptr;
    return session;
}

uint32_t gGenerations = 0;

HANDLE IssueHandle(handles::Kind kind, uint32_t generation) {
    return handles::Issue(kind, std::make_shared<ConsoleHandle>(ConsoleHandle{generation}));
}

bool HandleOf(const Session& s, HANDLE handle, handles::Kind kind) {
    const auto h = handles::Find<ConsoleHandle>(handle, kind);
    if (h && h->generation == s.generation) return true;
    files::SetLastError(files::ERROR_INVALID_HANDLE);
    return false;
}

// Runs `f` on the current console with the lock held; false (and
// ERROR_INVALID_HANDLE) without one.
template <typename F>
BOOL WithSession(F f) {
    std::lock_guard<std::mutex> g(SessionLock());
    Session* s = CurrentSession();
    if (!s) {
        files::SetLastError(files::ERROR_INVALID_HANDLE);
        return 0;
    }
    return f(*s);
}

}  // namespace

std::mutex& SessionLock() {
    static auto& lock = *new std::mutex();
    return lock;
}

Session* CurrentSession() { return SessionSlot(); }

bool IsInputHandle(const Session& s, HANDLE handle) { return HandleOf(s, handle, handles::Kind::ConsoleInput); }
bool IsOutputHandle(const Session& s, HANDLE handle) {
    return HandleOf(s, handle, handles::Kind::ConsoleScreenBuffer);
}

void WriteToTerminal(const Session& s, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(s.pty.slave(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

BOOL AllocConsole() {
    StartControlEvents();
    std::lock_guard<std::mutex> g(SessionLock());
    if (SessionSlot()) {
        files::SetLastError(files::ERROR_ACCESS_DENIED);
        return 0;
    }
    auto s = std::make_unique<Session>();
    if (!s->pty.open(80, 25)) {
        files::SetLastError(files::ERROR_GEN_FAILURE);
        return 0;
    }
    s->generation = ++gGenerations;
    s->interruptFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s->input = IssueHandle(handles::Kind::ConsoleInput, s->generation);
    s->output = IssueHandle(handles::Kind::ConsoleScreenBuffer, s->generation);
    s->error = IssueHandle(handles::Kind::ConsoleScreenBuffer, s->generation);
    const char* relay = std::getenv("RB_CONSOLE_RELAY");
    const uint32_t generation = s->generation;
    s->window = std::make_unique<ConsoleWindow>(
        s->pty.master(), s->processedInput, [generation](uint32_t type) { RaiseControlEvent(type, generation); },
        relay ? relay : "");
    ResetControlHandlers();
    SessionSlot() = s.release();
    gLiveGeneration = generation;
    InstallSignalHandlers();
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL FreeConsole() {
    Session* s;
    {
        std::lock_guard<std::mutex> g(SessionLock());
        s = SessionSlot();
        if (!s) {
            files::SetLastError(files::ERROR_INVALID_PARAMETER);
            return 0;
        }
        SessionSlot() = nullptr;
        gLiveGeneration = 0;
        RestoreSignalHandlers();
        ResetControlHandlers();
    }
    // The window's thread never waits for the console, so it can be joined
    // here; then the pty closes.
    for (HANDLE h : {s->input}) handles::Close<ConsoleHandle>(h, handles::Kind::ConsoleInput);
    for (HANDLE h : {s->output, s->error}) handles::Close<ConsoleHandle>(h, handles::Kind::ConsoleScreenBuffer);
    s->window.reset();
    if (s->interruptFd >= 0) ::close(s->interruptFd);
    delete s;
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

HANDLE GetStdHandle(DWORD which) {
    std::lock_guard<std::mutex> g(SessionLock());
    const Session* s = CurrentSession();
    files::SetLastError(files::ERROR_SUCCESS);
    if (which != STD_INPUT_HANDLE && which != STD_OUTPUT_HANDLE && which != STD_ERROR_HANDLE) {
        files::SetLastError(files::ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    if (!s) return 0;
    return which == STD_INPUT_HANDLE ? s->input : which == STD_OUTPUT_HANDLE ? s->output : s->error;
}

void NoteCtrlCHandled(uint32_t generation) {
    std::lock_guard<std::mutex> g(SessionLock());
    const Session* s = CurrentSession();
    if (!s || s->generation != generation) return;
    const uint64_t one = 1;
    (void)!::write(s->interruptFd, &one, sizeof one);
}

DWORD GetConsoleTitleA(char* title, DWORD size) {
    std::lock_guard<std::mutex> g(SessionLock());
    const Session* s = CurrentSession();
    if (!s || !title || size == 0) {
        files::SetLastError(s ? files::ERROR_INVALID_PARAMETER : files::ERROR_INVALID_HANDLE);
        return 0;
    }
    const size_t n = std::min<size_t>(s->title.size(), size - 1);
    std::memcpy(title, s->title.data(), n);
    title[n] = 0;
    files::SetLastError(files::ERROR_SUCCESS);
    return static_cast<DWORD>(n);
}

BOOL SetConsoleTitleA(const char* title) {
    return WithSession([&](Session& s) {
        s.title = title ? title : "";
        // The window shows it: OSC 0, which terminals take as their title.
        std::string osc = "\x1b]0;";
        for (const char c : s.title) osc += (c == '\x07' || c == '\x1b') ? ' ' : c;
        WriteToTerminal(s, osc + "\x07");
        files::SetLastError(files::ERROR_SUCCESS);
        return 1;
    });
}

UINT GetConsoleCP() {
    std::lock_guard<std::mutex> g(SessionLock());
    const Session* s = CurrentSession();
    return s ? s->inputCodePage : 0;
}

UINT GetConsoleOutputCP() {
    std::lock_guard<std::mutex> g(SessionLock());
    const Session* s = CurrentSession();
    return s ? s->outputCodePage : 0;
}

static BOOL SetCodePage(UINT codePage, UINT Session::*which) {
    return WithSession([&](Session& s) {
        if (!KnownCodePage(codePage)) {
            files::SetLastError(files::ERROR_INVALID_PARAMETER);
            return 0;
        }
        s.*which = codePage;
        files::SetLastError(files::ERROR_SUCCESS);
        return 1;
    });
}

BOOL SetConsoleCP(UINT codePage) { return SetCodePage(codePage, &Session::inputCodePage); }
BOOL SetConsoleOutputCP(UINT codePage) { return SetCodePage(codePage, &Session::outputCodePage); }

std::string ConsoleText() {
    std::unique_lock<std::mutex> g(SessionLock());
    Session* s = CurrentSession();
    if (!s) return "";
    s->window->settle(s->pty.slave());
    return s->window->text();
}

BOOL ConsoleType(const std::string& keys) {
    return WithSession([&](Session& s) {
        s.window->type(keys);
        return 1;
    });
}

static BOOL Raise(DWORD type) {
    return WithSession([&](Session& s) {
        RaiseControlEvent(type, s.generation);
        return 1;
    });
}

BOOL ConsoleCtrlBreak() { return Raise(CTRL_BREAK_EVENT); }
BOOL ConsoleClose() { return Raise(CTRL_CLOSE_EVENT); }
BOOL ConsoleLogoff() { return Raise(CTRL_LOGOFF_EVENT); }

std::string ConsoleSlaveName() {
    std::lock_guard<std::mutex> g(SessionLock());
    const Session* s = CurrentSession();
    return s ? s->pty.slaveName() : "";
}

}  // namespace platform::console
