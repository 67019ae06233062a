// Throughput of a call that processes a fixed number of bytes.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstddef>

namespace aes_bench {

constexpr size_t kPiece = 1 << 20;  // 1 MiB per call

// MB/s (10^6 bytes per second) of one round: the calls that fill 0.2 s (at
// least 4). The bench runs the rounds, ours and OpenSSL taking turns.
template <typename Call>
double MegabytesPerSecond(size_t bytesPerCall, Call call) {
    using Clock = std::chrono::steady_clock;
    call();  // warm up caches and tables
    size_t calls = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        call();
        ++calls;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.2 || calls < 4);
    return static_cast<double>(calls * bytesPerCall) / elapsed.count() / 1e6;
}

}  // namespace aes_bench
