// The console window: the master side of the pty. Its I/O thread always
// drains the master (so the console's writes never block), keeps what was
// shown, sees every typed key before the console does (Ctrl+C becomes a
// control event while processed input is on) and serves one relay client on
// a Unix socket: a terminal showing the console and typing into it.
//
// Relay frames from the client: a type byte, a 16-bit little-endian length and
// the payload: 'k' keys, 's' size (16-bit columns and rows), 'b' Ctrl+Break,
// 'c' close. Towards the client: the raw terminal output, starting with what
// was shown before it connected.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform::console {

class ConsoleWindow {
public:
    using RaiseEvent = std::function<void(uint32_t ctrlType)>;
    // `master` stays the caller's and must outlive the window.
    ConsoleWindow(int master, const std::atomic<bool>& processedInput, RaiseEvent raise, std::string relayPath);
    ~ConsoleWindow();  // stops and joins the I/O thread, removes the socket
    ConsoleWindow(const ConsoleWindow&) = delete;
    ConsoleWindow& operator=(const ConsoleWindow&) = delete;

    // Any thread: keys as a terminal sends them.
    void type(const std::string& keys);
    std::string text() const;
    // Waits until the I/O thread has taken everything written to `slave` so
    // far: a private marker written behind it comes back through the master
    // in order, and is kept out of what is shown.
    void settle(int slave);

private:
    void run();
    void takeKeys(const std::string& keys);
    void flushKeys();
    void readMaster();
    // Takes the settle markers out of `data` (holding back a marker cut
    // across reads); `served` is the newest one found, 0 for none.
    std::string withoutMarkers(std::string data, uint64_t& served);
    void acceptClient();
    void readClient();
    void dropClient();
    void wake() const;

    const int master_;
    const std::atomic<bool>& processedInput_;
    RaiseEvent raise_;
    std::string relayPath_;
    int wakeFd_ = -1;
    int listenFd_ = -1;
    int clientFd_ = -1;
    std::atomic<bool> stop_{false};

    mutable std::mutex lock_;  // guards typed_, text_ and the settle counts
    std::string typed_;        // keys waiting for the I/O thread
    std::string text_;         // everything shown
    std::condition_variable settled_;
    uint64_t settleAsked_ = 0, settleServed_ = 0;
    std::string heldBack_;     // I/O thread only: the start of a marker

    // The I/O thread only.
    std::string toMaster_;    // keys on their way into the console
    std::string fromClient_;  // a relay frame in pieces
    std::thread thread_;
};

}  // namespace platform::console
