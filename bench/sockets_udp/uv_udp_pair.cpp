// The libuv pair at its best settings: the receiver reads with recvmmsg
// (UV_UDP_RECVMMSG, a buffer of 32 datagrams' room) and its callback copies
// each datagram into a fresh string; the sender sends a burst with
// uv_udp_try_send, straight from the loop, and the next burst once the
// receiver has them all.
#include "uv_udp_pair.h"

#include <uv.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr size_t kRoom = 65536;  // libuv's room for one datagram with recvmmsg
constexpr size_t kBatch = 32;

struct UvUdpRun {
    uv_loop_t loop{};
    uv_udp_t sender{}, receiver{};
    sockaddr_in to{};
    std::string payload;
    std::vector<char> input;
    int count = 0, sent = 0, received = 0;
    int64_t bytes = 0;
};

void Check(int rc, const char* what) {
    if (rc >= 0) return;
    std::fprintf(stderr, "libuv %s: %s\n", what, uv_strerror(rc));
    std::exit(1);
}

void SendBurst(UvUdpRun& r) {
    uv_buf_t buf = uv_buf_init(r.payload.data(), static_cast<unsigned>(r.payload.size()));
    for (int i = 0; i < UdpBurst(r.payload.size()) && r.sent < r.count; ++i, ++r.sent)
        Check(uv_udp_try_send(&r.sender, &buf, 1, reinterpret_cast<const sockaddr*>(&r.to)), "send");
}

void Alloc(uv_handle_t* handle, size_t, uv_buf_t* buf) {
    auto& r = *static_cast<UvUdpRun*>(handle->data);
    *buf = uv_buf_init(r.input.data(), static_cast<unsigned>(r.input.size()));
}

void Received(uv_udp_t* handle, ssize_t n, const uv_buf_t* buf, const sockaddr* from, unsigned flags) {
    auto& r = *static_cast<UvUdpRun*>(handle->data);
    Check(static_cast<int>(n), "receive");
    if (n == 0 && from == nullptr) return;  // nothing more to read, or the end of a recvmmsg batch
    const std::string copy(buf->base, static_cast<size_t>(n));
    r.bytes += static_cast<int64_t>(copy.size());
    if (++r.received < r.sent) return;
    if (r.sent < r.count) {
        SendBurst(r);
        return;
    }
    uv_udp_recv_stop(handle);
    uv_close(reinterpret_cast<uv_handle_t*>(&r.sender), nullptr);
    uv_close(reinterpret_cast<uv_handle_t*>(&r.receiver), nullptr);
}

}  // namespace

double UvUdpPair(int count, size_t size) {
    UvUdpRun r;
    r.count = count;
    r.payload.assign(size, 'v');
    r.input.resize(kRoom * kBatch);
    Check(uv_loop_init(&r.loop), "loop");
    Check(uv_udp_init_ex(&r.loop, &r.receiver, AF_INET | UV_UDP_RECVMMSG), "init");
    Check(uv_udp_init(&r.loop, &r.sender), "init");
    r.receiver.data = &r;
    r.sender.data = &r;
    sockaddr_in any{};
    Check(uv_ip4_addr("127.0.0.1", 0, &any), "address");
    Check(uv_udp_bind(&r.receiver, reinterpret_cast<const sockaddr*>(&any), 0), "bind");
    Check(uv_udp_bind(&r.sender, reinterpret_cast<const sockaddr*>(&any), 0), "bind");
    int len = sizeof r.to;
    Check(uv_udp_getsockname(&r.receiver, reinterpret_cast<sockaddr*>(&r.to), &len), "getsockname");
    Check(uv_udp_recv_start(&r.receiver, Alloc, Received), "recv");
    const auto start = std::chrono::steady_clock::now();
    SendBurst(r);
    Check(uv_run(&r.loop, UV_RUN_DEFAULT), "run");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Check(uv_loop_close(&r.loop), "close");
    if (r.received != count || r.bytes != static_cast<int64_t>(count) * static_cast<int64_t>(size)) {
        std::fprintf(stderr, "libuv pair lost datagrams: %d of %d\n", r.received, count);
        std::exit(1);
    }
    return count / s;
}
