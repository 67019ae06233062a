// A non-blocking IPv4 socket for ICMP echo. A raw socket where the process
// may open one; otherwise the kernel's ICMP datagram socket, which sets the
// identifier of every request itself and hands back only replies carrying
// it. Errors are Windows Sockets numbers (10013 access denied, 10035 would
// block, ...).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::icmp {

enum class SocketKind { Raw, Datagram };

// Which kinds Open may try, in this order.
enum class OpenChoice { RawThenDatagram, RawOnly, DatagramOnly };

// Largest IP header (60 bytes) plus one echo message.
constexpr size_t kReceiveBufferSize = 116;

struct Received {
    enum class Outcome { Message, WouldBlock, Failed };
    Outcome outcome = Outcome::WouldBlock;
    int32_t error = 0;       // Windows Sockets number when Failed
    uint32_t from = 0;       // sender, network byte order
    std::array<uint8_t, kReceiveBufferSize> buffer{};
    size_t offset = 0;       // where the ICMP message starts in buffer
    size_t length = 0;       // bytes of the ICMP message

    std::span<const uint8_t> message() const { return {buffer.data() + offset, length}; }
};

class EchoSocket {
public:
    EchoSocket() = default;
    EchoSocket(EchoSocket&& other) noexcept;
    EchoSocket& operator=(EchoSocket&& other) noexcept;
    EchoSocket(const EchoSocket&) = delete;
    EchoSocket& operator=(const EchoSocket&) = delete;
    ~EchoSocket();

    // Makes the socket, binds it to 0.0.0.0 port 0 and makes it non-blocking.
    // When no kind can be opened the result is closed and *error holds the
    // Windows Sockets number of the last attempt; on success *error is 0.
    static EchoSocket Open(int32_t* error, OpenChoice choice = OpenChoice::RawThenDatagram);

    bool isOpen() const { return fd_ >= 0; }
    SocketKind kind() const { return kind_; }
    int descriptor() const { return fd_; }  // for poll(); owned by this object

    // The identifier replies will carry for requests built with `requested`:
    // `requested` itself on a raw socket, the kernel's on a datagram socket.
    uint16_t replyIdentifier(uint16_t requested) const;

    // Sends one ICMP message to an IPv4 address (network byte order).
    // 0, or the Windows Sockets number of the failure (10035 would block).
    int32_t Send(std::span<const uint8_t> message, uint32_t target);

    // The next ICMP message, with any IP header removed. Malformed packets
    // are skipped; WouldBlock once nothing is waiting.
    Received Receive();

    void Close();

private:
    int fd_ = -1;
    SocketKind kind_ = SocketKind::Raw;
    uint16_t kernelIdentifier_ = 0;
};

}  // namespace platform::icmp
