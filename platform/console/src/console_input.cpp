// Console input: the modes, flushing, and ReadConsoleA, whose wait on the
// host thread stays alertable: work handed to the host thread (a control
// event's host code) runs while it waits.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console_internal.h"
#include "platform/files/files.h"
#include "platform/loop/host_thread.h"

namespace platform::console {
namespace {

constexpr DWORD kInputModeBits = 0x3FF;
constexpr DWORD kOutputModeBits = 0x1F;

BOOL Fail(DWORD error) {
    files::SetLastError(error);
    return 0;
}

bool ApplyModes(Session& s) {
    s.processedInput = (s.inputMode & ENABLE_PROCESSED_INPUT) != 0;
    return s.pty.setModes(s.inputMode & ENABLE_LINE_INPUT, s.inputMode & ENABLE_ECHO_INPUT,
                          s.outputMode & ENABLE_PROCESSED_OUTPUT);
}

// What a read hands back: lines end in "\r\n", as on Windows.
std::string FromTerminal(const Session& s, std::string_view bytes) {
    std::string text(bytes);
    if ((s.inputMode & ENABLE_LINE_INPUT) && !text.empty() && text.back() == '\n' &&
        (text.size() < 2 || text[text.size() - 2] != '\r'))
        text.insert(text.size() - 1, "\r");
    return Recode(text, 65001, s.inputCodePage);
}

void Drain(int fd) {
    uint64_t count;
    (void)!::read(fd, &count, sizeof count);
}

}  // namespace

BOOL GetConsoleMode(HANDLE handle, DWORD* mode) {
    std::lock_guard<std::mutex> g(SessionLock());
    const Session* s = CurrentSession();
    if (!s) return Fail(files::ERROR_INVALID_HANDLE);
    if (!mode) return Fail(files::ERROR_INVALID_PARAMETER);
    if (IsInputHandle(*s, handle)) *mode = s->inputMode;
    else if (IsOutputHandle(*s, handle)) *mode = s->outputMode;
    else return 0;
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL SetConsoleMode(HANDLE handle, DWORD mode) {
    std::lock_guard<std::mutex> g(SessionLock());
    Session* s = CurrentSession();
    if (!s) return Fail(files::ERROR_INVALID_HANDLE);
    if (IsInputHandle(*s, handle)) {
        if ((mode & ~kInputModeBits) || ((mode & ENABLE_ECHO_INPUT) && !(mode & ENABLE_LINE_INPUT)))
            return Fail(files::ERROR_INVALID_PARAMETER);
        s->inputMode = mode;
    } else if (IsOutputHandle(*s, handle)) {
        if (mode & ~kOutputModeBits) return Fail(files::ERROR_INVALID_PARAMETER);
        const bool wrapWas = s->outputMode & ENABLE_WRAP_AT_EOL_OUTPUT;
        s->outputMode = mode;
        const bool wrap = mode & ENABLE_WRAP_AT_EOL_OUTPUT;
        if (wrap != wrapWas) WriteToTerminal(*s, wrap ? "\x1b[?7h" : "\x1b[?7l");
    } else {
        return 0;
    }
    if (!ApplyModes(*s)) return Fail(files::ERROR_GEN_FAILURE);
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL FlushConsoleInputBuffer(HANDLE input) {
    std::lock_guard<std::mutex> g(SessionLock());
    Session* s = CurrentSession();
    if (!s) return Fail(files::ERROR_INVALID_HANDLE);
    if (!IsInputHandle(*s, input)) return 0;
    ::tcflush(s->pty.slave(), TCIFLUSH);
    s->pendingInput.clear();
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

BOOL ReadConsoleA(HANDLE input, void* buffer, DWORD count, DWORD* read, void*) {
    if (read) *read = 0;
    std::unique_lock<std::mutex> g(SessionLock());
    Session* s = CurrentSession();
    if (!s) return Fail(files::ERROR_INVALID_HANDLE);
    if (!IsInputHandle(*s, input)) return 0;
    if (!buffer) return Fail(files::ERROR_INVALID_PARAMETER);
    if (count == 0) {
        files::SetLastError(files::ERROR_SUCCESS);
        return 1;
    }
    const uint32_t generation = s->generation;
    const bool lineInput = s->inputMode & ENABLE_LINE_INPUT;
    if (s->pendingInput.empty()) {
        // Our own copies: host code run meanwhile may free the console.
        const int terminal = ::dup(s->pty.slave());
        const int interrupt = ::dup(s->interruptFd);
        Drain(interrupt);
        g.unlock();
        DWORD error = files::ERROR_SUCCESS;
        std::string got;
        while (got.empty() && error == files::ERROR_SUCCESS) {
            pollfd fds[3] = {{terminal, POLLIN, 0}, {interrupt, POLLIN, 0}, {loop::UrgentWorkFd(), POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) {
                if (errno != EINTR) error = files::ERROR_GEN_FAILURE;
                continue;
            }
            if (fds[2].revents & POLLIN) loop::RunUrgentWork();
            if (fds[1].revents & POLLIN) {
                Drain(interrupt);
                if (lineInput) {
                    ::tcflush(terminal, TCIFLUSH);  // the line typed so far goes too
                    error = ERROR_OPERATION_ABORTED;
                }
                continue;
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                char bytes[4096];
                const ssize_t n = ::read(terminal, bytes, sizeof bytes);
                if (n > 0) got.assign(bytes, static_cast<size_t>(n));
                else if (n < 0 && errno != EINTR && errno != EAGAIN) error = files::ERROR_INVALID_HANDLE;
                else if (n == 0) error = files::ERROR_INVALID_HANDLE;
            }
        }
        ::close(terminal);
        ::close(interrupt);
        g.lock();
        s = CurrentSession();
        if (!s || s->generation != generation) return Fail(ERROR_OPERATION_ABORTED);
        if (error != files::ERROR_SUCCESS) return Fail(error);
        s->pendingInput += FromTerminal(*s, got);
    }
    const size_t n = std::min<size_t>(count, s->pendingInput.size());
    std::memcpy(buffer, s->pendingInput.data(), n);
    s->pendingInput.erase(0, n);
    if (read) *read = static_cast<DWORD>(n);
    files::SetLastError(files::ERROR_SUCCESS);
    return 1;
}

}  // namespace platform::console
