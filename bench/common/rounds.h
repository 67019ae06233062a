// Rounds for benchmarks on a shared machine: every contender runs the same
// number of rounds, taking turns round by round so that a noisy stretch hits
// them all; each figure is the median of its rounds with the min and max.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> runs) {
    Spread s;
    if (runs.empty()) return s;
    std::sort(runs.begin(), runs.end());
    const size_t n = runs.size();
    s.median = n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
    s.min = runs.front();
    s.max = runs.back();
    return s;
}

// BENCH_ROUNDS overrides the default, for a quick look or a longer run.
inline int Rounds(int fallback) {
    const char* v = std::getenv("BENCH_ROUNDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

// Runs contender 0, 1, ... n-1, then again, `rounds` times; each returns a
// rate (higher is better) or a time, as the caller reads it.
inline std::vector<Spread> Interleaved(int rounds, const std::vector<std::function<double()>>& contenders) {
    std::vector<std::vector<double>> runs(contenders.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t c = 0; c < contenders.size(); ++c) runs[c].push_back(contenders[c]());
    std::vector<Spread> out;
    for (auto& v : runs) out.push_back(SpreadOf(std::move(v)));
    return out;
}

// One round's figure for a short call: the mean seconds of as many calls as
// fill `atLeast` seconds (at least `fewest` calls), the first call not timed.
inline double SecondsPerCall(const std::function<void()>& call, double atLeast = 0.1, int fewest = 3) {
    using Clock = std::chrono::steady_clock;
    call();
    int calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        call();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < atLeast || calls < fewest);
    return elapsed / calls;
}

// "1234 [1200-1300]" with `digits` decimals.
inline std::string Cell(const Spread& s, int digits = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.*f [%.*f-%.*f]", digits, s.median, digits, s.min, digits, s.max);
    return buf;
}

// "1.05x (goal >= 1.00x: met)"; the ratio is ours over the peer's rate.
// Where no goal is set, say so rather than invent one: NoGoal(ratio).
inline std::string Against(double ratio, double goal) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2fx (goal >= %.2fx: %s)", ratio, goal, ratio >= goal ? "met" : "missed");
    return buf;
}

inline std::string NoGoal(double ratio) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2fx (no goal set)", ratio);
    return buf;
}

}  // namespace bench
