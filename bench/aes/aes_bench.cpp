// AES_ECB and AES_CBC through the host, as a host program calls them, against
// OpenSSL's libcrypto in the same run: once with AES-NI and SSSE3 masked off
// (its table-based code) and once as it is (its fastest code).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "rbhost/runtime.h"
#include "throughput.h"

namespace {

using rbhost::Value;

// CPUID.1:ECX bit 25 (AES-NI) is bit 57 of OpenSSL's first capability word,
// bit 9 (SSSE3, used by its vector-permute and bit-sliced code) is bit 41.
// ":0" clears the second word (AVX2, VAES and the like) as well.
constexpr const char* kTableOnlyCaps = "~0x200020000000000:0";

struct Case {
    std::string mode;
    int bits;
    std::string direction;
    std::string label() const { return mode + " " + std::to_string(bits) + " " + direction; }
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const char* mode : {"ECB", "CBC"})
        for (int bits : {128, 192, 256})
            for (const char* dir : {"encrypt", "decrypt"}) cases.push_back({mode, bits, dir});
    return cases;
}

double MeasureThroughHost(rbhost::Runtime& rt, const Case& c) {
    std::string key(static_cast<size_t>(c.bits / 8), '\0');
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(0xA0 + i);
    std::string iv(16, '\0');
    for (size_t i = 0; i < 16; ++i) iv[i] = static_cast<char>(i);
    std::string data(aes_bench::kPiece, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);

    Value obj = c.mode == "ECB" ? rt.newObject("AES_ECB", {Value::Bytes(key)})
                                : rt.newObject("AES_CBC", {Value::Bytes(key), Value::Bytes(iv)});
    const std::string method = c.direction == "encrypt" ? "Encrypt" : "Decrypt";
    std::vector<Value> args{Value::Bytes(data)};
    return aes_bench::MegabytesPerSecond(aes_bench::kPiece, [&] {
        Value out = rt.callMethod(obj, method, args);
        if (out.bytes().size() != aes_bench::kPiece) std::abort();
    });
}

struct OpenSslRun {
    std::string version;
    std::map<std::string, double> speeds;  // by Case::label(), and "block encrypt|decrypt"
};

OpenSslRun RunOpenSsl(const std::string& helper, const char* caps) {
    std::string cmd = caps ? std::string("OPENSSL_ia32cap='") + caps + "' " : std::string();
    cmd += "'" + helper + "'";
    OpenSslRun run;
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(cmd.c_str(), "r"), &pclose);
    if (!pipe) return run;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream in(line);
        std::string first;
        in >> first;
        if (first == "version") {
            std::getline(in >> std::ws, run.version);
        } else if (first == "block") {
            std::string dir;
            double mbs = 0;
            in >> dir >> mbs;
            run.speeds["block " + dir] = mbs;
        } else {
            int bits = 0;
            std::string dir;
            double mbs = 0;
            in >> bits >> dir >> mbs;
            run.speeds[Case{first, bits, dir}.label()] = mbs;
        }
    }
    return run;
}

std::string HelperPath() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "aes_bench_openssl").string();
}

}  // namespace

int main() {
    rbhost::Runtime rt;
    rt.loadPlugin("PellumAES");

    const std::string helper = HelperPath();
    const OpenSslRun table = RunOpenSsl(helper, kTableOnlyCaps);
    const OpenSslRun fastest = RunOpenSsl(helper, nullptr);
    if (table.speeds.empty() || fastest.speeds.empty()) {
        std::fprintf(stderr, "aes_bench: could not run %s\n", helper.c_str());
        return 1;
    }

    std::printf("PellumAES through the host vs %s; 1 MiB per call; MB/s = 10^6 bytes/s\n",
                table.version.c_str());
    std::printf("OpenSSL table-based: OPENSSL_ia32cap=%s (AES-NI and SSSE3 off)\n\n",
                kTableOnlyCaps);
    std::printf("%-4s %4s %-8s %10s %14s %7s %16s %7s\n", "mode", "key", "dir", "PellumAES",
                "OpenSSL table", "ratio", "OpenSSL fastest", "ratio");
    bool goalMet = true;
    for (const Case& c : Cases()) {
        const double ours = MeasureThroughHost(rt, c);
        const double t = table.speeds.at(c.label());
        const double f = fastest.speeds.at(c.label());
        goalMet = goalMet && ours >= t;
        std::printf("%-4s %4d %-8s %10.1f %14.1f %7.2f %16.1f %7.2f\n", c.mode.c_str(), c.bits,
                    c.direction.c_str(), ours, t, ours / t, f, ours / f);
    }

    // The masked run must really be the table code: its ECB speed matches
    // the one-block calls, which are table code whatever the capabilities.
    std::printf("\ntable path check (AES-128 ECB, masked run):\n");
    bool tableConfirmed = true;
    for (const char* dir : {"encrypt", "decrypt"}) {
        const double evp = table.speeds.at(Case{"ECB", 128, dir}.label());
        const double block = table.speeds.at(std::string("block ") + dir);
        const bool close = evp < block * 1.15 && evp > block * 0.85;
        tableConfirmed = tableConfirmed && close;
        std::printf("  %s: EVP %.1f MB/s, AES_%s() %.1f MB/s -> %s\n", dir, evp, dir, block,
                    close ? "table code" : "NOT the table code");
    }
    std::printf("\ngoal (at least OpenSSL's table-based speed everywhere): %s\n",
                goalMet ? "met" : "NOT met");
    return tableConfirmed ? 0 : 1;
}
