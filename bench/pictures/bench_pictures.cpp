// The picture effects through the host on a 4000x3000 32-bit picture, beside
// libvips, ImageMagick and memcpy on the same bytes, at one thread and at all
// cores. Every contender runs the same rounds, taking turns round by round;
// the table holds milliseconds, median [min-max] (the new picture's making
// included), and each goal's ratio. One host call does a whole picture, so
// the C++ host interface calls as a host program's statement does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_peers.h"
#include "internal.h"
#include "platform/gdi/dib.h"
#include "rbhost/runtime.h"
#include "rounds.h"

namespace {

using bench::Op;
using rbhost::Value;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 4000, kHeight = 3000, kBorder = 40;

rbhost::Runtime& Host() {
    static rbhost::Runtime rt([] {
        rbhost::Options o;
        if (const char* b = std::getenv("RB_BUILD_DIR")) o.pluginDir = std::string(b) + "/plugins";
        return o;
    }());
    return rt;
}

double Once(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Displayed pixels: a white frame (for the trim) around pseudo-random colours.
std::vector<uint8_t> MakeImage() {
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4, 0xFF);
    uint32_t state = 0x9E3779B9u;
    for (int32_t y = kBorder; y < kHeight - kBorder; ++y)
        for (int32_t x = kBorder; x < kWidth - kBorder; ++x) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            uint8_t* p = &px[(size_t(y) * kWidth + x) * 4];
            p[0] = state & 0xFF, p[1] = state >> 8 & 0xFF, p[2] = state >> 16 & 0xFF;
        }
    return px;
}

// The host picture holding `image`, filled through the description a plug-in sees.
Value MakePicture(const std::vector<uint8_t>& image) {
    Value pic = Host().newObject("Picture", {Value::Integer(kWidth), Value::Integer(kHeight), Value::Integer(32)});
    auto lock = reinterpret_cast<REALLockPictureDescriptionFn>(rbhost::ResolveHostEntry("REALLockPictureDescription"));
    auto unlock = reinterpret_cast<unlockPictureDescriptionFn>(rbhost::ResolveHostEntry("unlockPictureDescription"));
    PictureDescription desc{};
    platform::gdi::DIBSECTION ds{};
    if (!lock(pic.object(), &desc, 7) || platform::gdi::GetObjectA(desc.handle, sizeof ds, &ds) != int(sizeof ds)) {
        std::fprintf(stderr, "cannot reach the picture's pixels\n");
        std::exit(1);
    }
    auto* bits = static_cast<uint8_t*>(ds.dsBm.bmBits);
    const size_t row = size_t(kWidth) * 4;
    for (int32_t y = 0; y < kHeight; ++y)  // bottom-up storage
        std::memcpy(bits + size_t(kHeight - 1 - y) * row, &image[size_t(y) * row], row);
    unlock(pic.object());
    return pic;
}

double OurSeconds(Op op, const Value& pic, int threads) {
    Value rotate = Host().newObject("RotateEffect");
    Value flip = Host().newObject("FlipEffect");
    Host().setProperty(rotate, "Threads", Value::Integer(threads));
    Host().setProperty(flip, "Threads", Value::Integer(threads));
    const auto turn = [&](double angle, int method) {
        return [&, angle, method] {
            Host().callMethod(rotate, "Apply", {pic, Value::Double(angle), Value::Color(0), Value::Integer(method)});
        };
    };
    const auto mirror = [&](const char* name) { return [&, name] { Host().callMethod(flip, name, {pic}); }; };
    std::function<void()> run;
    switch (op) {
    case Op::Rotate90: run = turn(90, 0); break;
    case Op::Rotate180: run = turn(180, 0); break;
    case Op::Rotate30Nearest: run = turn(30, 0); break;
    case Op::Rotate30Bilinear: run = turn(30, 1); break;
    case Op::FlipH: run = mirror("ApplyHorizontal"); break;
    case Op::FlipV: run = mirror("ApplyVertical"); break;
    case Op::FlipBoth: run = mirror("ApplyBoth"); break;
    case Op::FlipHInPlace: run = mirror("ApplyInPlaceHorizontal"); break;
    case Op::FlipVInPlace: run = mirror("ApplyInPlaceVertical"); break;
    case Op::FlipBothInPlace: run = mirror("ApplyInPlaceBoth"); break;
    case Op::Ntsc: run = [&] { Host().callGlobal("NTSCColorFilter", {pic, Value(), Value()}); }; break;
    case Op::Trim:
        run = [&] { Host().callGlobal("TrimPicture", {pic, Value::Color(0xFFFFFF), Value::Integer(0), Value()}); };
        break;
    case Op::Count: break;
    }
    return Once(run);
}

// memcpy of the picture's bytes into a block already touched, split across `threads`.
double MemcpySeconds(const std::vector<uint8_t>& image, int threads) {
    std::vector<uint8_t> to(image.size(), 0);
    const size_t piece = (image.size() / threads + 63) / 64 * 64;
    return Once([&] {
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back([&, t] {
                const size_t at = std::min(image.size(), piece * t);
                std::memcpy(&to[at], &image[at], std::min(piece, image.size() - at));
            });
        std::memcpy(to.data(), image.data(), std::min(piece, image.size()));
        for (auto& th : pool) th.join();
    });
}

std::string Ms(const bench::Spread& s) {
    bench::Spread ms{s.median * 1e3, s.min * 1e3, s.max * 1e3};
    return bench::Cell(ms, 1);
}

struct Row {
    const char* name;
    Op op;
    bool copyGoal;  // flips and right-angle turns: at least half memcpy's speed
};
const Row kRows[] = {
    {"rotate 90", Op::Rotate90, true},          {"rotate 180", Op::Rotate180, true},
    {"rotate 30 nearest", Op::Rotate30Nearest, false}, {"rotate 30 bilinear", Op::Rotate30Bilinear, false},
    {"flip horizontal", Op::FlipH, true},       {"flip vertical", Op::FlipV, true},
    {"flip both", Op::FlipBoth, true},          {"flip horiz. in place", Op::FlipHInPlace, true},
    {"flip vert. in place", Op::FlipVInPlace, true}, {"flip both in place", Op::FlipBothInPlace, true},
    {"NTSC filter", Op::Ntsc, false},
    {"trim", Op::Trim, false},
};


struct Column {
    std::string name;
    std::function<double()> run;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";  // a part of the operations' names
    const bool peers = std::getenv("RB_BENCH_NO_PEERS") == nullptr;  // ours alone, for profiling
    const int rounds = bench::Rounds(7);
    if (peers) bench::StartPeers(argv[0]);
    for (const char* lib : {"MPImageFilter", "PellumRotation", "PellumFilters"}) Host().loadPlugin(lib);
    const std::vector<uint8_t> image = MakeImage();
    const Value pic = MakePicture(image);
    const bench::Image view{image.data(), kWidth, kHeight};
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::printf("%dx%d 32-bit picture (%.1f MB), milliseconds: median [min-max] of %d interleaved rounds\n", kWidth,
                kHeight, image.size() / 1e6, rounds);
    std::printf("peers at their best: libvips and ImageMagick in process at the same thread count; for turns by\n"
                "30 degrees ImageMagick both distorts with the point filter (-filter point) and rotates by shears\n"
                "(-rotate), both shown. Goals: no slower than libvips; flips and right-angle\n"
                "turns within twice memcpy's time (ratio = the limit's time / ours, goal >= 1.00x)\n");
    int missed = 0;
    for (const int threads : {1, cores}) {
        const double copy = bench::Interleaved(rounds, {[&] { return MemcpySeconds(image, threads); }})[0].median;
        std::printf("\n%d thread(s); memcpy %.1f ms\n", threads, copy * 1e3);
        std::printf("%-20s | %-22s | %-22s | %-22s | %-22s | %-26s | %s\n", "operation", "ours", "libvips",
                    "IM distort point", "IM -rotate, or IM", "ours vs libvips", "ours vs 2x memcpy");
        for (const Row& r : kRows) {
            if (std::string(r.name).find(only) == std::string::npos) continue;
            const bool angled = r.op == Op::Rotate30Nearest || r.op == Op::Rotate30Bilinear;
            const bool shared = bench::VipsSeconds(r.op, view, 1) >= 0 || !peers;  // also warms libvips
            std::vector<std::function<double()>> runs{[&] { return OurSeconds(r.op, pic, threads); }};
            if (peers && shared) {
                runs.push_back([&] { return bench::VipsSeconds(r.op, view, threads); });
                runs.push_back([&] { return bench::MagickSeconds(r.op, view, threads); });
                if (angled)
                    runs.push_back(
                        [&] { return bench::MagickSeconds(r.op, view, threads, bench::MagickTurn::Shears); });
            }
            const auto s = bench::Interleaved(rounds, runs);
            std::string vips = "-", distort = "-", shears = "-", versus = "-";
            if (s.size() > 1) {
                vips = Ms(s[1]);
                if (angled) {
                    distort = Ms(s[2]);
                    shears = Ms(s[3]);
                } else {
                    shears = Ms(s[2]);  // the one ImageMagick call for this operation
                }
                const double ratio = s[1].median / s[0].median;
                versus = bench::Against(ratio, 1.0);
                missed += ratio < 1.0;
            }
            std::string copyGoal = "-";
            if (r.copyGoal) {
                const double ratio = 2 * copy / s[0].median;
                copyGoal = bench::Against(ratio, 1.0);
                missed += ratio < 1.0;
            }
            std::printf("%-20s | %-22s | %-22s | %-22s | %-22s | %-26s | %s\n", r.name, Ms(s[0]).c_str(), vips.c_str(),
                        distort.c_str(), shears.c_str(), versus.c_str(), copyGoal.c_str());
            std::fflush(stdout);
        }
    }
    std::printf("%d goal(s) missed\n", missed);
    if (peers) bench::StopPeers();
    return 0;
}
