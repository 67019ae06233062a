// The console window's I/O thread: poll over the master, a wake-up eventfd,
// the relay's listening socket and its client.
#include "console_window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/console/console.h"

namespace platform::console {
namespace {

constexpr size_t kShownLimit = 4 << 20;  // what the window keeps of its output
constexpr const char* kMarkerStart = "\x1b]rb-settle;";  // then a number and BEL

int ListenOn(const std::string& path) {
    sockaddr_un addr{};
    if (path.empty() || path.size() >= sizeof addr.sun_path) return -1;
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

}  // namespace

ConsoleWindow::ConsoleWindow(int master, const std::atomic<bool>& processedInput, RaiseEvent raise,
                             std::string relayPath)
    : master_(master), processedInput_(processedInput), raise_(std::move(raise)), relayPath_(std::move(relayPath)) {
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    listenFd_ = ListenOn(relayPath_);
    thread_ = std::thread([this] { run(); });
}

ConsoleWindow::~ConsoleWindow() {
    stop_ = true;
    wake();
    thread_.join();
    dropClient();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(relayPath_.c_str());
    }
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void ConsoleWindow::wake() const {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
}

void ConsoleWindow::type(const std::string& keys) {
    // A Ctrl+C counts under the input mode of the moment it is typed, not of
    // the moment the I/O thread gets to it.
    std::string kept;
    for (const char c : keys) {
        if (c == 0x03 && processedInput_) raise_(CTRL_C_EVENT);
        else kept += c;
    }
    {
        std::lock_guard<std::mutex> g(lock_);
        typed_ += kept;
    }
    wake();
}

std::string ConsoleWindow::text() const {
    std::lock_guard<std::mutex> g(lock_);
    return text_;
}

void ConsoleWindow::settle(int slave) {
    std::unique_lock<std::mutex> g(lock_);
    const uint64_t ticket = ++settleAsked_;
    g.unlock();
    const std::string marker = kMarkerStart + std::to_string(ticket) + '\a';
    if (::write(slave, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size())) return;
    g.lock();
    settled_.wait_for(g, std::chrono::seconds(5), [&] { return settleServed_ >= ticket; });
}

std::string ConsoleWindow::withoutMarkers(std::string data, uint64_t& served) {
    data.insert(0, heldBack_);
    heldBack_.clear();
    const std::string_view prefix(kMarkerStart);
    const size_t kLongest = prefix.size() + 20 + 1;  // prefix, a 64-bit number, BEL
    std::string out;
    served = 0;
    size_t at = 0;
    while (at < data.size()) {
        const size_t start = data.find('\x1b', at);
        out.append(data, at, start == std::string::npos ? std::string::npos : start - at);
        if (start == std::string::npos) break;
        const std::string_view rest = std::string_view(data).substr(start);
        const size_t common = std::min(rest.size(), prefix.size());
        const size_t end = rest.size() > prefix.size() ? rest.find('\a', prefix.size()) : std::string_view::npos;
        const std::string_view digits = end == std::string_view::npos ? std::string_view() : rest.substr(prefix.size(), end - prefix.size());
        const bool looksLikeOne = rest.substr(0, common) == prefix.substr(0, common);
        if (looksLikeOne && end == std::string_view::npos && rest.size() < kLongest) {
            heldBack_ = std::string(rest);  // cut across reads: the rest comes next
            break;
        }
        if (looksLikeOne && !digits.empty() && digits.size() <= 20 &&
            digits.find_first_not_of("0123456789") == std::string_view::npos) {
            served = std::max<uint64_t>(served, std::strtoull(std::string(digits).c_str(), nullptr, 10));
            at = start + end + 1;
            continue;
        }
        out += '\x1b';  // output of the program's own
        at = start + 1;
    }
    return out;
}

void ConsoleWindow::run() {
    while (!stop_) {
        pollfd fds[4] = {{wakeFd_, POLLIN, 0},
                         {master_, static_cast<short>(POLLIN | (toMaster_.empty() ? 0 : POLLOUT)), 0},
                         {listenFd_, POLLIN, 0},
                         {clientFd_, POLLIN, 0}};
        if (::poll(fds, 4, -1) < 0) continue;
        if (fds[0].revents) {
            uint64_t count;
            (void)!::read(wakeFd_, &count, sizeof count);
            std::string keys;
            {
                std::lock_guard<std::mutex> g(lock_);
                keys.swap(typed_);
            }
            toMaster_ += keys;  // Ctrl+C already taken when typed
            flushKeys();
        }
        if (fds[1].revents & POLLIN) readMaster();
        if (fds[1].revents & POLLOUT) flushKeys();
        if (fds[1].revents & (POLLHUP | POLLERR) && !(fds[1].revents & POLLIN)) {
            // No slave is open (the console is going): wait for the stop.
            pollfd w{wakeFd_, POLLIN, 0};
            ::poll(&w, 1, 50);
        }
        if (fds[2].revents & POLLIN) acceptClient();
        if (fds[3].revents) readClient();
    }
}

void ConsoleWindow::takeKeys(const std::string& keys) {
    for (const char c : keys) {
        if (c == 0x03 && processedInput_) {
            raise_(CTRL_C_EVENT);
            continue;
        }
        toMaster_ += c;
    }
    flushKeys();
}

void ConsoleWindow::flushKeys() {
    while (!toMaster_.empty()) {
        const ssize_t n = ::write(master_, toMaster_.data(), toMaster_.size());
        if (n <= 0) return;  // full: POLLOUT brings the rest
        toMaster_.erase(0, static_cast<size_t>(n));
    }
}

void ConsoleWindow::readMaster() {
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return;
    uint64_t served = 0;
    const std::string shown = withoutMarkers(std::string(buf, static_cast<size_t>(n)), served);
    {
        // A marker counts as served only together with the text read before
        // it: a waiter woken earlier would read a window without that text.
        std::lock_guard<std::mutex> g(lock_);
        if (text_.size() + shown.size() > kShownLimit) text_.erase(0, text_.size() / 2);
        text_ += shown;
        if (served) {
            settleServed_ = std::max(settleServed_, served);
            settled_.notify_all();
        }
    }
    if (clientFd_ >= 0 && !SendAll(clientFd_, shown.data(), shown.size())) dropClient();
}

void ConsoleWindow::acceptClient() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    dropClient();
    clientFd_ = fd;
    const std::string shown = text();
    if (!SendAll(clientFd_, shown.data(), shown.size())) dropClient();
}

void ConsoleWindow::dropClient() {
    if (clientFd_ >= 0) ::close(clientFd_);
    clientFd_ = -1;
    fromClient_.clear();
}

void ConsoleWindow::readClient() {
    char buf[4096];
    const ssize_t n = ::recv(clientFd_, buf, sizeof buf, 0);
    if (n <= 0) {
        dropClient();
        return;
    }
    fromClient_.append(buf, static_cast<size_t>(n));
    while (fromClient_.size() >= 3) {
        const auto* p = reinterpret_cast<const unsigned char*>(fromClient_.data());
        const size_t length = p[1] | (p[2] << 8);
        if (fromClient_.size() < 3 + length) break;
        const char type = fromClient_[0];
        const std::string payload = fromClient_.substr(3, length);
        fromClient_.erase(0, 3 + length);
        if (type == 'k') {
            takeKeys(payload);
        } else if (type == 's' && payload.size() == 4) {
            const auto* q = reinterpret_cast<const unsigned char*>(payload.data());
            winsize ws{};
            ws.ws_col = static_cast<unsigned short>(q[0] | (q[1] << 8));
            ws.ws_row = static_cast<unsigned short>(q[2] | (q[3] << 8));
            if (ws.ws_col > 0 && ws.ws_row > 0) ::ioctl(master_, TIOCSWINSZ, &ws);
        } else if (type == 'b') {
            raise_(CTRL_BREAK_EVENT);
        } else if (type == 'c') {
            raise_(CTRL_CLOSE_EVENT);
        }
    }
}

}  // namespace platform::console
