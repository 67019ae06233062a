// Control events: the handler list, the signal self-pipe, the control thread
// that runs the handlers one event at a time, and the default action.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include "console_internal.h"
#include "platform/files/files.h"

namespace platform::console {

std::atomic<uint32_t> gLiveGeneration{0};

namespace {

struct EventRecord {
    uint32_t type;
    uint32_t generation;
};

constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

std::atomic<int> gPipeWrite{-1};

struct Handlers {
    std::mutex lock;
    std::vector<PHANDLER_ROUTINE> list;  // called last first
    bool ignoreCtrlC = false;
    struct sigaction saved[4];
    bool installed = false;
};

Handlers& TheHandlers() {
    static auto& h = *new Handlers();
    return h;
}

DWORD TypeOfSignal(int sig) {
    switch (sig) {
        case SIGINT: return CTRL_C_EVENT;
        case SIGQUIT: return CTRL_BREAK_EVENT;
        case SIGHUP: return CTRL_CLOSE_EVENT;
        default: return CTRL_SHUTDOWN_EVENT;
    }
}

int SignalOfType(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT: return SIGINT;
        case CTRL_BREAK_EVENT: return SIGQUIT;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT: return SIGHUP;
        default: return SIGTERM;
    }
}

// Async-signal-safe: one write of one record.
void OnSignal(int sig) {
    const int saved = errno;
    const EventRecord r{TypeOfSignal(sig), gLiveGeneration.load()};
    (void)!::write(gPipeWrite.load(), &r, sizeof r);
    errno = saved;
}

bool GenerationIsLive(uint32_t generation) {
    std::lock_guard<std::mutex> g(SessionLock());
    const Session* s = CurrentSession();
    return s && s->generation == generation;
}

void Dispatch(const EventRecord& r) {
    if (r.generation == 0 || !GenerationIsLive(r.generation)) return;  // its console is gone
    std::vector<PHANDLER_ROUTINE> list;
    bool ignored;
    {
        Handlers& h = TheHandlers();
        std::lock_guard<std::mutex> g(h.lock);
        list = h.list;
        ignored = h.ignoreCtrlC && r.type == CTRL_C_EVENT;
    }
    bool handled = ignored;
    for (auto it = list.rbegin(); !handled && it != list.rend(); ++it) handled = (*it)(r.type) != 0;
    const bool ends = r.type == CTRL_CLOSE_EVENT || r.type == CTRL_LOGOFF_EVENT || r.type == CTRL_SHUTDOWN_EVENT;
    if (!handled || ends) EndProcessForControlEvent(r.type);
    if (r.type == CTRL_C_EVENT) NoteCtrlCHandled(r.generation);
}

void ControlThread(int readEnd) {
    for (;;) {
        EventRecord r;
        const ssize_t n = ::read(readEnd, &r, sizeof r);
        if (n == sizeof r) Dispatch(r);
        else if (n < 0 && errno != EINTR) return;
    }
}

}  // namespace

// The signal's default action, so shells and CI see the usual status.
[[noreturn]] void EndProcessForControlEvent(DWORD type) {
    const int sig = SignalOfType(type);
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::kill(::getpid(), sig);
    // The signal ends the process once delivered (a core dump may take a
    // while); only if it never is, end with the shell's status for it.
    for (int i = 0; i < 500; ++i) ::usleep(10000);
    ::_exit(128 + sig);
}

void StartControlEvents() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        gPipeWrite = fds[1];
        ::fcntl(fds[1], F_SETFL, O_NONBLOCK);  // a flood of signals never blocks a handler
        std::thread(ControlThread, fds[0]).detach();
    });
}

void RaiseControlEvent(DWORD type, uint32_t generation) {
    const EventRecord r{type, generation};
    (void)!::write(gPipeWrite.load(), &r, sizeof r);
}

void InstallSignalHandlers() {
    Handlers& h = TheHandlers();
    std::lock_guard<std::mutex> g(h.lock);
    if (h.installed) return;
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 4; ++i) ::sigaction(kSignals[i], &sa, &h.saved[i]);
    h.installed = true;
}

void RestoreSignalHandlers() {
    Handlers& h = TheHandlers();
    std::lock_guard<std::mutex> g(h.lock);
    if (!h.installed) return;
    for (int i = 0; i < 4; ++i) ::sigaction(kSignals[i], &h.saved[i], nullptr);
    h.installed = false;
}

void ResetControlHandlers() {
    Handlers& h = TheHandlers();
    std::lock_guard<std::mutex> g(h.lock);
    h.list.clear();
    h.ignoreCtrlC = false;
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
    Handlers& h = TheHandlers();
    std::lock_guard<std::mutex> g(h.lock);
    files::SetLastError(files::ERROR_SUCCESS);
    if (!handler) {
        h.ignoreCtrlC = add != 0;
        return 1;
    }
    if (add) {
        h.list.push_back(handler);
        return 1;
    }
    for (auto it = h.list.rbegin(); it != h.list.rend(); ++it) {
        if (*it == handler) {
            h.list.erase(std::next(it).base());
            return 1;
        }
    }
    files::SetLastError(files::ERROR_INVALID_PARAMETER);
    return 0;
}

}  // namespace platform::console
