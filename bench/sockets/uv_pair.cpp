// The libuv pair: the client writes one buffer's worth whenever the last
// write completed, the server reads into a buffer of the same size and copies
// each read into a fresh string, all on one loop, as the endpoint pair does.
#include "uv_pair.h"

#include <uv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct UvRun {
    uv_loop_t loop{};
    uv_tcp_t listener{}, client{}, server{};
    uv_connect_t connecting{};
    uv_write_t writing{};
    size_t chunk = 0, total = 0, sent = 0, got = 0;
    std::string block;
    std::vector<char> input;
    std::chrono::steady_clock::time_point start, end;
};

void Check(int rc, const char* what) {
    if (rc == 0) return;
    std::fprintf(stderr, "libuv %s: %s\n", what, uv_strerror(rc));
    std::exit(1);
}

UvRun& Of(const void* handle) { return *static_cast<UvRun*>(static_cast<const uv_handle_t*>(handle)->data); }

void WriteNext(UvRun& r);

void Written(uv_write_t* req, int status) {
    Check(status, "write");
    UvRun& r = *static_cast<UvRun*>(req->data);
    WriteNext(r);
}

void WriteNext(UvRun& r) {
    if (r.sent >= r.total) return;
    const size_t n = std::min(r.chunk, r.total - r.sent);
    r.sent += n;
    uv_buf_t buf = uv_buf_init(r.block.data(), static_cast<unsigned>(n));
    r.writing.data = &r;
    Check(uv_write(&r.writing, reinterpret_cast<uv_stream_t*>(&r.client), &buf, 1, Written), "write");
}

void Alloc(uv_handle_t* handle, size_t, uv_buf_t* buf) {
    UvRun& r = Of(handle);
    *buf = uv_buf_init(r.input.data(), static_cast<unsigned>(r.input.size()));
}

void Closed(uv_handle_t*) {}

void Read(uv_stream_t* stream, ssize_t n, const uv_buf_t* buf) {
    UvRun& r = Of(stream);
    if (n < 0) Check(static_cast<int>(n), "read");
    if (n <= 0) return;
    const std::string copy(buf->base, static_cast<size_t>(n));
    r.got += copy.size();
    if (r.got < r.total) return;
    r.end = std::chrono::steady_clock::now();
    uv_read_stop(stream);
    for (uv_tcp_t* h : {&r.client, &r.server, &r.listener}) uv_close(reinterpret_cast<uv_handle_t*>(h), Closed);
}

void Connected(uv_connect_t* req, int status) {
    Check(status, "connect");
    UvRun& r = *static_cast<UvRun*>(req->data);
    r.start = std::chrono::steady_clock::now();
    WriteNext(r);
}

void Incoming(uv_stream_t* listener, int status) {
    Check(status, "listen");
    UvRun& r = Of(listener);
    Check(uv_tcp_init(&r.loop, &r.server), "init");
    r.server.data = &r;
    Check(uv_accept(listener, reinterpret_cast<uv_stream_t*>(&r.server)), "accept");
    Check(uv_read_start(reinterpret_cast<uv_stream_t*>(&r.server), Alloc, Read), "read");
}

}  // namespace

double UvPair(size_t chunk, size_t total) {
    UvRun r;
    r.chunk = chunk;
    r.total = total;
    r.block.assign(chunk, 'u');
    r.input.resize(chunk);
    Check(uv_loop_init(&r.loop), "loop");
    for (uv_tcp_t* h : {&r.listener, &r.client}) {
        Check(uv_tcp_init(&r.loop, h), "init");
        h->data = &r;
    }
    sockaddr_in any{};
    Check(uv_ip4_addr("127.0.0.1", 0, &any), "address");
    Check(uv_tcp_bind(&r.listener, reinterpret_cast<const sockaddr*>(&any), 0), "bind");
    Check(uv_listen(reinterpret_cast<uv_stream_t*>(&r.listener), 8, Incoming), "listen");
    sockaddr_storage bound{};
    int len = sizeof bound;
    Check(uv_tcp_getsockname(&r.listener, reinterpret_cast<sockaddr*>(&bound), &len), "getsockname");
    r.connecting.data = &r;
    Check(uv_tcp_connect(&r.connecting, &r.client, reinterpret_cast<const sockaddr*>(&bound), Connected), "connect");
    Check(uv_run(&r.loop, UV_RUN_DEFAULT), "run");
    const double seconds = std::chrono::duration<double>(r.end - r.start).count();
    Check(uv_loop_close(&r.loop), "close");
    return static_cast<double>(r.got) / (1 << 20) / seconds;
}
