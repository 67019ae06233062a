// Throughput of LargeBinaryStreamZPX through the host's C++ interface: bulk
// Read and Write in 64 KiB and 1 MiB pieces over a 1 GiB file, and streams of
// ReadLong and WriteLong calls; the bench's extra rows beside the host
// program's (streams.rbs). Prints one "name<TAB>MB/s<TAB>calls/s" line per case.
// Each loop calls through one call site, as a member call in a host
// program's loop does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rbhost/runtime.h"

namespace {

using rbhost::Value;
using Clock = std::chrono::steady_clock;

constexpr int64_t kFileBytes = int64_t{1} << 30;
constexpr int64_t kLongBytes = int64_t{64} << 20;       // ReadLong covers 64 MiB
constexpr int64_t kLongWriteBytes = int64_t{16} << 20;  // WriteLong, a system call each, 16 MiB

rbhost::Runtime& Host() {
    static rbhost::Runtime rt([] {
        rbhost::Options o;
        if (const char* b = std::getenv("RB_BUILD_DIR")) o.pluginDir = std::string(b) + "/plugins";
        return o;
    }());
    return rt;
}

Value Stream(const std::string& path, bool create, bool write) {
    Value item = Host().callGlobal("GetFolderItem", {Value::Text(path)});
    std::vector<Value> args;
    if (create) args = {Value::Text(""), Value::Text("")};
    else args = {Value::Boolean(write)};
    return Host().callMethod(item, create ? "CreateLargeBinaryStreamZPX" : "OpenAsLargeBinaryStreamZPX", args);
}

void Report(const char* name, int64_t bytes, int64_t calls, Clock::duration took) {
    const double s = std::chrono::duration<double>(took).count();
    std::printf("%s\t%.1f\t%.0f\n", name, bytes / s / 1e6, calls / s);
    std::fflush(stdout);
}

void BulkWrite(const std::string& path, int32_t piece, const char* name) {
    Value s = Stream(path, true, true);
    std::vector<Value> args{Value::Bytes(std::string(static_cast<size_t>(piece), 'z'))};
    const auto start = Clock::now();
    rbhost::CallSite site;
    for (int64_t done = 0; done < kFileBytes; done += piece) Host().callMethod(s, "Write", args, site);
    Host().callMethod(s, "Close");
    Report(name, kFileBytes, kFileBytes / piece, Clock::now() - start);
}

void BulkRead(const std::string& path, int32_t piece, const char* name) {
    Value s = Stream(path, false, false);
    std::vector<Value> args{Value::Integer(piece)};
    int64_t got = 0;
    rbhost::CallSite site;
    const auto start = Clock::now();
    for (;;) {
        Value v = Host().callMethod(s, "Read", args, site);
        if (v.asStr().isNil()) break;
        got += static_cast<int64_t>(v.bytes().size());
    }
    Report(name, got, got / piece, Clock::now() - start);
}

void LongWrite(const std::string& path) {
    Value s = Stream(path, true, true);
    std::vector<Value> args{Value::Integer(0x01020304)};
    const int64_t calls = kLongWriteBytes / 4;
    const auto start = Clock::now();
    rbhost::CallSite site;
    for (int64_t i = 0; i < calls; ++i) Host().callMethod(s, "WriteLong", args, site);
    Report("WriteLong", kLongWriteBytes, calls, Clock::now() - start);
}

void LongRead(const std::string& path) {
    Value s = Stream(path, false, false);
    std::vector<Value> none;
    const int64_t calls = kLongBytes / 4;
    int64_t sum = 0;
    rbhost::CallSite site;
    const auto start = Clock::now();
    for (int64_t i = 0; i < calls; ++i) sum += Host().callMethod(s, "ReadLong", none, site).asInteger();
    Report("ReadLong", kLongBytes, calls, Clock::now() - start);
    if (sum == 42) std::printf("#\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_largestream WORKDIR [PART-OF-A-CASE-NAME]\n");
        return 2;
    }
    const std::string only = argc > 2 ? argv[2] : "";  // for profiling one case
    const auto wanted = [&](const char* name) { return std::string(name).find(only) != std::string::npos; };
    Host().loadPlugin("ZPXLargeStreamPlugin");
    const std::string big = std::string(argv[1]) + "/big.bin";
    const std::string longs = std::string(argv[1]) + "/longs.bin";
    if (wanted("Write 64KiB")) BulkWrite(big, 64 << 10, "Write 64KiB");
    if (wanted("Write 1MiB")) BulkWrite(big, 1 << 20, "Write 1MiB");
    if (wanted("Read 64KiB")) BulkRead(big, 64 << 10, "Read 64KiB");
    if (wanted("Read 1MiB")) BulkRead(big, 1 << 20, "Read 1MiB");
    if (wanted("WriteLong")) LongWrite(std::string(argv[1]) + "/longs_written.bin");
    if (wanted("ReadLong")) LongRead(longs);
    return 0;
}
