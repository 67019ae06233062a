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

#include "core/aes_engine.h"
#include "core/aes_key_schedule.h"
#include "core/aes_stream.h"
#include "rbhost/runtime.h"
#include "rounds.h"
#include "round_limits.h"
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

struct Inputs {
    std::string key, iv, data;
    explicit Inputs(const Case& c) : key(static_cast<size_t>(c.bits / 8), '\0'), iv(16, '\0'),
                                     data(aes_bench::kPiece, '\0') {
        for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(0xA0 + i);
        for (size_t i = 0; i < 16; ++i) iv[i] = static_cast<char>(i);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + 7);
    }
};

double MeasureThroughHost(rbhost::Runtime& rt, const Case& c) {
    const Inputs in(c);
    Value obj = c.mode == "ECB" ? rt.newObject("AES_ECB", {Value::Bytes(in.key)})
                                : rt.newObject("AES_CBC", {Value::Bytes(in.key), Value::Bytes(in.iv)});
    const std::string method = c.direction == "encrypt" ? "Encrypt" : "Decrypt";
    std::vector<Value> args{Value::Bytes(in.data)};
    return aes_bench::MegabytesPerSecond(aes_bench::kPiece, [&] {
        Value out = rt.callMethod(obj, method, args);
        if (out.bytes().size() != aes_bench::kPiece) std::abort();
    });
}

// The core alone on one engine, no host in between.
double MeasureCore(aes::Engine engine, const Case& c) {
    const Inputs in(c);
    if (!aes::SelectEngine(engine)) return 0;
    aes::CipherState st{};
    aes::ClearCarries(st);
    aes::SetKey(st, reinterpret_cast<const uint8_t*>(in.key.data()), in.key.size());
    aes::SetChainingBlock(st, reinterpret_cast<const uint8_t*>(in.iv.data()), 16);
    const aes::Mode mode = c.mode == "ECB" ? aes::Mode::Ecb : aes::Mode::Cbc;
    std::vector<uint8_t> out(aes::MaxOutput(aes_bench::kPiece));
    const auto* data = reinterpret_cast<const uint8_t*>(in.data.data());
    const double mbs = aes_bench::MegabytesPerSecond(aes_bench::kPiece, [&] {
        const size_t n = c.direction == "encrypt"
                             ? aes::EncryptStream(st, mode, data, aes_bench::kPiece, out.data())
                             : aes::DecryptStream(st, mode, data, aes_bench::kPiece, out.data());
        if (n != aes_bench::kPiece) std::abort();
    });
    aes::UseTableCipher(false);
    return mbs;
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

std::filesystem::path BinDir() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

const char* EngineName(aes::Engine e) {
    switch (e) {
        case aes::Engine::Vaes: return "VAES (256-bit)";
        case aes::Engine::AesNi: return "AES-NI (128-bit)";
        default: return "table";
    }
}

}  // namespace

int main() {
    rbhost::Runtime rt;
    rt.loadPlugin("PellumAES");
    // The same library built with the table form only (a test plug-in).
    rbhost::Runtime tableRt({.pluginDir = (BinDir().parent_path() / "testplugins").string()});
    tableRt.loadPlugin("PellumAESTableForm");

    const std::string helper = (BinDir() / "aes_bench_openssl").string();
    const aes_bench::RoundLimits limits = aes_bench::MeasureRoundLimits();
    const aes::Engine engine = aes::DetectedEngine();

    // Every contender runs once per round, OpenSSL's two runs (own processes)
    // and ours taking turns; each figure is the median of the rounds.
    const int rounds = bench::Rounds(5);
    std::map<std::string, std::vector<double>> host, core, tabled, sslTable, sslFast;
    std::string version;
    std::map<std::string, std::vector<double>> blocks;  // "block encrypt|decrypt" of the masked runs
    for (int r = 0; r < rounds; ++r) {
        const OpenSslRun table = RunOpenSsl(helper, kTableOnlyCaps);
        const OpenSslRun fastest = RunOpenSsl(helper, nullptr);
        if (table.speeds.empty() || fastest.speeds.empty()) {
            std::fprintf(stderr, "aes_bench: could not run %s\n", helper.c_str());
            return 1;
        }
        version = table.version;
        for (const char* dir : {"encrypt", "decrypt"})
            blocks[std::string("block ") + dir].push_back(table.speeds.at(std::string("block ") + dir));
        for (const Case& c : Cases()) {
            host[c.label()].push_back(MeasureThroughHost(rt, c));
            core[c.label()].push_back(MeasureCore(aes::Engine::AesNi, c));
            tabled[c.label()].push_back(MeasureThroughHost(tableRt, c));
            sslTable[c.label()].push_back(table.speeds.at(c.label()));
            sslFast[c.label()].push_back(fastest.speeds.at(c.label()));
        }
    }

    std::printf("PellumAES through the host vs %s; 1 MiB per call; MB/s = 10^6 bytes/s,\n"
                "median [min-max] of %d interleaved rounds (one round: the calls that fill 0.2 s)\n",
                version.c_str(), rounds);
    std::printf("engine picked at load: %s; OpenSSL table-based: OPENSSL_ia32cap=%s; OpenSSL at its best: its\n"
                "own pick of code (no mask)\n",
                EngineName(engine), kTableOnlyCaps);
    std::printf("clock %.2f GHz (dependent adds); AES round: %.2f cycles along one chain, "
                "%.3f per block in flight (128-bit), %.3f (256-bit)\n\n",
                1 / limits.nsPerCycle, limits.latencyNs / limits.nsPerCycle,
                limits.perBlockNs / limits.nsPerCycle, limits.perBlockWideNs / limits.nsPerCycle);
    std::printf("%-4s %4s %-8s %22s %9s %9s | %9s %22s %6s | %-26s | %6s %6s %6s\n", "mode", "key", "dir",
                "host (picked)", "core NI", "table", "SSL tabl", "SSL fast", "/tabl", "host / SSL fast", "c/B",
                "limit", "of lim");
    bool goalMet = true;
    for (const Case& c : Cases()) {
        const bench::Spread ours = bench::SpreadOf(host[c.label()]);
        const bench::Spread fast = bench::SpreadOf(sslFast[c.label()]);
        const double ni = bench::SpreadOf(core[c.label()]).median;
        const double tab = bench::SpreadOf(tabled[c.label()]).median;
        const double t = bench::SpreadOf(sslTable[c.label()]).median;
        goalMet = goalMet && ours.median >= fast.median;
        // Cycles per byte: ours, and the processor's limit for this mode.
        const int aesRounds = c.bits / 32 + 6;
        const bool chain = c.mode == "CBC" && c.direction == "encrypt";
        const double perRound = chain ? limits.latencyNs
                                : engine == aes::Engine::Vaes ? limits.perBlockWideNs
                                                              : limits.perBlockNs;
        const double limitCpb = aesRounds * perRound / 16 / limits.nsPerCycle;
        const double oursCpb = 1000 / ours.median / limits.nsPerCycle;
        std::printf("%-4s %4d %-8s %22s %9.1f %9.1f | %9.1f %22s %6.2f | %-26s | %6.3f %6.3f %5.0f%%\n",
                    c.mode.c_str(), c.bits, c.direction.c_str(), bench::Cell(ours, 1).c_str(), ni, tab, t,
                    bench::Cell(fast, 1).c_str(), tab / t, bench::Against(ours.median / fast.median, 1.0).c_str(),
                    oursCpb, limitCpb, 100 * limitCpb / oursCpb);
    }
    std::printf("\nlimit: rounds x (round latency for CBC encryption, else one block-round with\n"
                "many blocks in flight on the picked engine's registers) / 16 bytes\n");

    // The masked run must really be the table code: its ECB speed matches
    // the one-block calls, which are table code whatever the capabilities.
    std::printf("\ntable path check (AES-128 ECB, masked run):\n");
    bool tableConfirmed = true;
    for (const char* dir : {"encrypt", "decrypt"}) {
        const double evp = bench::SpreadOf(sslTable[Case{"ECB", 128, dir}.label()]).median;
        const double block = bench::SpreadOf(blocks[std::string("block ") + dir]).median;
        const bool close = evp < block * 1.15 && evp > block * 0.85;
        tableConfirmed = tableConfirmed && close;
        std::printf("  %s: EVP %.1f MB/s, AES_%s() %.1f MB/s -> %s\n", dir, evp, dir, block,
                    close ? "table code" : "NOT the table code");
    }
    std::printf("\ngoal (at least OpenSSL's fastest code everywhere, through the host): %s\n",
                goalMet ? "met" : "NOT met");
    return tableConfirmed ? 0 : 1;
}
