// The desktop model's hot paths against plain C++ doing the same work:
//   messages sent and posted through a window procedure chain (a subclass
//   that passes every message on to the class procedure, which ends in
//   DefWindowProcA) against a bare dispatch over the same kind of queue;
//   the window mask's run building on a 1920 × 1080 picture with a round
//   hole (the same pixels are written for bench_mask_numpy.py).
// The messages run in rounds (BENCH_ROUNDS, 9 unless set), ours and bare
// taking turns at going first, so a busy stretch of the machine hits both.
// Prints "name<TAB>count<TAB>seconds" per round.   bench_desktop [FOLDER]
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/window_mask.h"
#include "rounds.h"
#include "platform/desktop/desktop.h"
#include "platform/gdi/region.h"

namespace {

namespace desktop = platform::desktop;
namespace gdi = platform::gdi;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

volatile int64_t gSink = 0;
desktop::ProcHandle gPrevious = 0;

desktop::LRESULT Subclass(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    gSink += static_cast<int64_t>(w);
    return desktop::CallWindowProcA(gPrevious, h, m, w, l);
}

desktop::LRESULT ClassProc(desktop::HWND h, desktop::UINT m, desktop::WPARAM w, desktop::LPARAM l) {
    gSink += l;
    return desktop::DefWindowProcA(h, m, w, l);
}

// The bare side: the same two-level chain as plain calls, the same kind of
// queue (a locked deque of messages with a position and a time).
struct Message {
    uint32_t hwnd, msg;
    uint64_t w;
    int64_t l;
    uint32_t pos;
    int32_t time;
};
// A bare dispatcher: each window's procedure found in a map, procedures
// called through pointers (not inlined), the subclass calling the class's.
using BareProc = int64_t (*)(uint32_t, uint32_t, uint64_t, int64_t);
__attribute__((noinline)) int64_t BareClass(uint32_t, uint32_t, uint64_t, int64_t l) {
    gSink += l;
    return 0;
}
BareProc volatile gBarePrevious = &BareClass;
__attribute__((noinline)) int64_t BareSubclass(uint32_t h, uint32_t m, uint64_t w, int64_t l) {
    gSink += static_cast<int64_t>(w);
    return gBarePrevious(h, m, w, l);
}
std::unordered_map<uint32_t, BareProc> gBareWindows;
__attribute__((noinline)) int64_t BareSend(uint32_t h, uint32_t m, uint64_t w, int64_t l) {
    auto it = gBareWindows.find(h);
    return it == gBareWindows.end() ? 0 : it->second(h, m, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    desktop::WNDCLASSEXA wc{sizeof wc, 0, &ClassProc, 0, 0, 0, 0, 0, 0, nullptr, "BenchWindow", 0};
    desktop::RegisterClassExA(&wc);
    const desktop::HWND hwnd = desktop::CreateWindowExA(0, "BenchWindow", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    gPrevious = static_cast<desktop::ProcHandle>(desktop::GetWindowLongA(hwnd, desktop::GWL_WNDPROC));
    desktop::SetWindowLongA(hwnd, desktop::GWL_WNDPROC, static_cast<int32_t>(desktop::RegisterWindowProcedure(&Subclass)));

    constexpr int kSent = 10000000, kPosted = 2000000, kBatch = 1000;
    gBareWindows[hwnd] = &BareSubclass;
    auto sent = [&] {
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < kSent; ++i) desktop::SendMessageA(hwnd, desktop::WM_USER, i, i);
        std::printf("sent\t%d\t%.6f\n", kSent, Seconds(t));
    };
    auto sentBare = [&] {
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < kSent; ++i) BareSend(hwnd, desktop::WM_USER, i, i);
        std::printf("sent_bare\t%d\t%.6f\n", kSent, Seconds(t));
    };
    auto posted = [&] {
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < kPosted; i += kBatch) {
            for (int k = 0; k < kBatch; ++k) desktop::PostMessageA(hwnd, desktop::WM_USER, k, k);
            desktop::DispatchPostedMessages();
        }
        std::printf("posted\t%d\t%.6f\n", kPosted, Seconds(t));
    };
    std::mutex lock;
    std::deque<Message> queue;
    auto postedBare = [&] {
        auto t = std::chrono::steady_clock::now();
        for (int i = 0; i < kPosted; i += kBatch) {
            for (int k = 0; k < kBatch; ++k) {
                desktop::POINT p;
                desktop::GetCursorPos(&p);
                std::lock_guard<std::mutex> g(lock);
                queue.push_back(Message{hwnd, desktop::WM_USER, uint64_t(k), k, uint32_t(p.x), 0});
            }
            for (;;) {
                Message m;
                {
                    std::lock_guard<std::mutex> g(lock);
                    if (queue.empty()) break;
                    m = queue.front();
                    queue.pop_front();
                }
                BareSend(m.hwnd, m.msg, m.w, m.l);
            }
        }
        std::printf("posted_bare\t%d\t%.6f\n", kPosted, Seconds(t));
    };
    const int rounds = bench::Rounds(9);
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            sent(), sentBare(), posted(), postedBare();
        } else {
            sentBare(), sent(), postedBare(), posted();
        }
    }

    // A 1920 × 1080 picture, white (the key) with a dark disc holding a round hole.
    const int32_t w = 1920, h = 1080;
    std::vector<uint32_t> pixels(size_t(w) * h, 0xFFFFFF);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int64_t dx = x - w / 2, dy = y - h / 2, d = dx * dx + dy * dy;
            if (d <= 500LL * 500 && d > 200LL * 200) pixels[size_t(y) * w + x] = 0x203040;
        }
    std::ofstream(folder + "/mask.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
    windows::PixelView view{w, h, w * 4, reinterpret_cast<uint8_t*>(pixels.data()), false, 0};
    constexpr int kMasks = 20;
    size_t rects = 0;
    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < kMasks; ++i) {
        const gdi::HRGN region = gdi::CreateRectRgn(0, 0, 0, 0);
        windows::AddMaskRuns(view, 0xFFFFFF, region);
        if (i == 0) {
            std::vector<gdi::RECT> out;
            gdi::RegionRectangles(region, &out);
            rects = out.size();
        }
        gdi::DeleteRegion(region);
    }
    std::printf("mask_1920x1080\t%d\t%.6f\n", kMasks, Seconds(t));
    std::fprintf(stderr, "mask region: %zu rectangles\n", rects);
    return gSink == 42 ? 1 : 0;
}
