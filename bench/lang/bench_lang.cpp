// Runs the benchmark programs of bench/lang: each is parsed and bound once,
// then its main program runs once per iteration (its Print output discarded).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "binder.h"
#include "interp.h"
#include "parser.h"
#include "rbhost/runtime.h"

namespace {

rbhost::Runtime& TheRuntime() {
    static rbhost::Runtime rt;
    return rt;
}

// Standard output goes to /dev/null while a program runs.
class Quiet {
public:
    Quiet() {
        std::fflush(stdout);
        saved_ = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~Quiet() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

// A program bound once for the process: the runtime keeps its classes.
struct Loaded {
    rblang::Program program;
    std::unique_ptr<rblang::Interp> in;
    std::unique_ptr<rblang::BoundProgram> bound;
};

Loaded& Load(const char* name) {
    TheRuntime();  // made first so that it outlives the programs
    static std::map<std::string, Loaded> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end()) return it->second;
    std::string path = std::string(RB_BENCH_LANG_DIR) + "/" + name;
    std::ifstream f(path);
    std::stringstream src;
    src << f.rdbuf();
    Loaded& l = loaded[name];
    l.program = rblang::Parse(src.str(), path);
    l.in = std::make_unique<rblang::Interp>(TheRuntime(), path);
    l.bound = rblang::Bind(*l.in, l.program);
    return l;
}

void RunProgram(benchmark::State& state, const char* name) {
    Loaded& l = Load(name);
    for (auto _ : state) {
        std::vector<rblang::Slot> frame(static_cast<size_t>(l.bound->mainSlots) + 1);
        l.in->locals = frame.data();
        Quiet quiet;
        l.in->run(l.bound->main);
    }
}

void BM_MillionStatements(benchmark::State& state) { RunProgram(state, "million.rbs"); }
void BM_CallsAndStrings(benchmark::State& state) { RunProgram(state, "calls.rbs"); }
void BM_ObjectsAndMethods(benchmark::State& state) { RunProgram(state, "objects.rbs"); }

BENCHMARK(BM_MillionStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallsAndStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsAndMethods)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
