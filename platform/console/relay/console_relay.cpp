// rb_console_relay SOCKET: shows a console in this terminal and types into it.
// It connects to the console window's relay socket (the console's process
// names it in RB_CONSOLE_RELAY), waiting for it to appear; puts the terminal
// in raw mode, so Ctrl+C reaches the console as a key; sends the terminal's
// size now and on every change; and copies the console's output here until
// the console goes.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int gWinchPipe[2] = {-1, -1};

void OnWinch(int) {
    const int saved = errno;
    (void)!::write(gWinchPipe[1], "w", 1);
    errno = saved;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool SendFrame(int fd, char type, const std::string& payload) {
    std::string frame(1, type);
    frame += static_cast<char>(payload.size() & 0xFF);
    frame += static_cast<char>(payload.size() >> 8);
    frame += payload;
    return WriteAll(fd, frame.data(), frame.size());
}

bool SendSize(int fd) {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return true;
    const std::string size = {static_cast<char>(ws.ws_col & 0xFF), static_cast<char>(ws.ws_col >> 8),
                              static_cast<char>(ws.ws_row & 0xFF), static_cast<char>(ws.ws_row >> 8)};
    return SendFrame(fd, 's', size);
}

int Connect(const char* path) {
    sockaddr_un addr{};
    if (std::strlen(path) >= sizeof addr.sun_path) return -1;
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    for (int attempt = 0; attempt < 3000; ++attempt) {  // about a minute
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
        ::close(fd);
        ::usleep(20000);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rb_console_relay SOCKET\n");
        return 2;
    }
    const int console = Connect(argv[1]);
    if (console < 0) {
        std::fprintf(stderr, "rb_console_relay: no console at %s\n", argv[1]);
        return 1;
    }
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    if (::pipe(gWinchPipe) == 0) {
        struct sigaction sa{};
        sa.sa_handler = OnWinch;
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGWINCH, &sa, nullptr);
    }
    SendSize(console);
    bool inputOpen = true;
    for (;;) {
        pollfd fds[3] = {{console, POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}, {gWinchPipe[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) continue;
        char buf[4096];
        if (fds[0].revents) {
            const ssize_t n = ::read(console, buf, sizeof buf);
            if (n <= 0 || !WriteAll(STDOUT_FILENO, buf, static_cast<size_t>(n))) break;
        }
        if (fds[1].revents) {
            const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) inputOpen = false;
            else if (!SendFrame(console, 'k', std::string(buf, static_cast<size_t>(n)))) break;
        }
        if (fds[2].revents) {
            (void)!::read(gWinchPipe[0], buf, sizeof buf);
            SendSize(console);
        }
    }
    if (terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return 0;
}
