// The picture effects through the host on a 4000x3000 32-bit picture, beside
// libvips, ImageMagick and memcpy on the same bytes, at one thread and at all
// cores. Prints a table of milliseconds (best of several runs, the new
// picture's making included) and whether each goal is met.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "bench_peers.h"
#include "internal.h"
#include "platform/gdi/dib.h"
#include "rbhost/runtime.h"

namespace {

using bench::Op;
using rbhost::Value;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 4000, kHeight = 3000, kBorder = 40;
constexpr int kOurReps = 7, kPeerReps = 3;

rbhost::Runtime& Host() {
    static rbhost::Runtime rt([] {
        rbhost::Options o;
        if (const char* b = std::getenv("RB_BUILD_DIR")) o.pluginDir = std::string(b) + "/plugins";
        return o;
    }());
    return rt;
}

double Best(int reps, const std::function<void()>& run) {
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < reps; ++k) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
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
    return Best(kOurReps, run);
}

// memcpy of the picture's bytes into a block already touched, split across `threads`.
double MemcpySeconds(const std::vector<uint8_t>& image, int threads) {
    std::vector<uint8_t> to(image.size(), 0);
    const size_t piece = (image.size() / threads + 63) / 64 * 64;
    return Best(kOurReps, [&] {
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

// Milliseconds, or a dash where the peer has no such operation.
std::string Ms(double seconds) {
    if (seconds < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds * 1e3);
    return text;
}

// The slowest a copy-like operation may be: twice memcpy's time.
std::string Limit(bool applies, double memcpySeconds) {
    if (!applies) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 2 * memcpySeconds * 1e3);
    return text;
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

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";  // a part of the operations' names
    const bool peers = std::getenv("RB_BENCH_NO_PEERS") == nullptr;  // ours alone, for profiling
    if (peers) bench::StartPeers(argv[0]);
    for (const char* lib : {"MPImageFilter", "PellumRotation", "PellumFilters"}) Host().loadPlugin(lib);
    const std::vector<uint8_t> image = MakeImage();
    const Value pic = MakePicture(image);
    const bench::Image view{image.data(), kWidth, kHeight};
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    std::printf("%dx%d 32-bit picture (%.1f MB), milliseconds, best of %d (ours, memcpy) or %d (peers)\n", kWidth,
                kHeight, image.size() / 1e6, kOurReps, kPeerReps);
    std::printf("%-20s %8s %8s %8s %8s | %8s %8s %8s %8s  goals (1t, %dt)\n", "operation", "ours 1t", "vips 1t",
                "IM 1t", "x2 memcpy", "ours Nt", "vips Nt", "IM Nt", "x2 memcpy", cores);
    const double copy1 = MemcpySeconds(image, 1), copyN = MemcpySeconds(image, cores);
    int missed = 0;
    for (const Row& r : kRows) {
        if (std::string(r.name).find(only) == std::string::npos) continue;
        double ours[2], vips[2], im[2];
        const int counts[2] = {1, cores};
        for (int k = 0; k < 2; ++k) {
            ours[k] = OurSeconds(r.op, pic, counts[k]);
            vips[k] = peers ? bench::VipsSeconds(r.op, view, counts[k], kPeerReps) : -1;
            im[k] = peers ? bench::MagickSeconds(r.op, view, counts[k], kPeerReps) : -1;
        }
        std::string verdict;
        const double copy[2] = {copy1, copyN};
        for (int k = 0; k < 2; ++k) {
            const bool beatsVips = vips[k] < 0 || ours[k] <= vips[k];
            const bool copyFast = !r.copyGoal || ours[k] <= 2 * copy[k];
            verdict += beatsVips && copyFast ? " met" : beatsVips ? " MISSED(memcpy)" : copyFast ? " MISSED(vips)"
                                                                                           : " MISSED(both)";
            missed += !(beatsVips && copyFast);
        }
        std::printf("%-20s %8.1f %8s %8s %8s | %8.1f %8s %8s %8s %s\n", r.name, ours[0] * 1e3, Ms(vips[0]).c_str(),
                    Ms(im[0]).c_str(), Limit(r.copyGoal, copy1).c_str(), ours[1] * 1e3, Ms(vips[1]).c_str(),
                    Ms(im[1]).c_str(), Limit(r.copyGoal, copyN).c_str(), verdict.c_str());
        std::fflush(stdout);
    }
    std::printf("%-20s %8.1f %8s %8s %8s | %8.1f\n", "memcpy", copy1 * 1e3, "", "", "", copyN * 1e3);
    std::printf("%d goal(s) missed\n", missed);
    if (peers) bench::StopPeers();
    return 0;
}
