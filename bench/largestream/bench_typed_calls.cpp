// The per-call floors the typed stream calls are measured against: a bare C
// loop of 4-byte write calls, and FileStream's ReadLong and WriteLong without
// a host (the stream's own path). Prints calls per second.
//   bench_typed_calls c-write4 FILE N | core-writelong FILE N | core-readlong FILE N
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/file_stream.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace files = platform::files;

void Report(int64_t calls, Clock::duration took) {
    std::printf("%.0f\n", calls / std::chrono::duration<double>(took).count());
}

std::unique_ptr<largestream::FileStream> Open(const char* path, bool create) {
    const files::HANDLE h =
        files::CreateFileA(path, create ? files::GENERIC_READ | files::GENERIC_WRITE : files::GENERIC_READ,
                           create ? 0 : files::FILE_SHARE_READ, nullptr,
                           create ? files::CREATE_ALWAYS : files::OPEN_EXISTING, files::FILE_ATTRIBUTE_NORMAL, 0);
    if (h == files::INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::exit(1);
    }
    return std::make_unique<largestream::FileStream>(h);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_typed_calls c-write4|core-writelong|core-readlong FILE N\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int64_t n = std::atoll(argv[3]);
    if (mode == "c-write4") {
        const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const unsigned char b[4] = {1, 2, 3, 4};
        const auto start = Clock::now();
        for (int64_t i = 0; i < n; ++i)
            if (::write(fd, b, 4) != 4) return 1;
        Report(n, Clock::now() - start);
        return ::close(fd);
    }
    if (mode == "core-writelong") {
        auto s = Open(argv[2], true);
        const auto start = Clock::now();
        for (int64_t i = 0; i < n; ++i)
            if (!s->WriteLong(0x01020304, false)) return 1;
        Report(n, Clock::now() - start);
        return 0;
    }
    if (mode == "core-readlong") {
        auto s = Open(argv[2], false);
        int64_t sum = 0;
        const auto start = Clock::now();
        for (int64_t i = 0; i < n; ++i) sum += s->ReadLong(false);
        Report(n, Clock::now() - start);
        return sum == 42;
    }
    return 2;
}
