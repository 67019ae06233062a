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

// PellumAES gives the plug-in calls: methods that do no work of their own.
rbhost::Runtime& TheRuntime() {
    static rbhost::Runtime& rt = [] () -> rbhost::Runtime& {
        static rbhost::Runtime r;
        r.loadPlugin("PellumAES");
        return r;
    }();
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

// One plug-in call through the host's C++ interface: name lookup, overload,
// argument passing, the call and the result.
void BM_HostCallEmptyMethod(benchmark::State& state) {
    rbhost::Runtime& rt = TheRuntime();
    rbhost::Value e = rt.newObject("AES_ECB", {rbhost::Value::Text("0123456789abcdef")});
    std::vector<rbhost::Value> none;
    int64_t sum = 0;
    for (auto _ : state) sum += rt.callMethod(e, "PaddingBlockSize", none).asInteger();
    benchmark::DoNotOptimize(sum);
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// The same through a call site's memo, as programs call.
void BM_HostCallEmptyMethodAtCallSite(benchmark::State& state) {
    rbhost::Runtime& rt = TheRuntime();
    rbhost::Value e = rt.newObject("AES_ECB", {rbhost::Value::Text("0123456789abcdef")});
    std::vector<rbhost::Value> none;
    rbhost::CallSite site;
    int64_t sum = 0;
    for (auto _ : state) sum += rt.callMethod(e, "PaddingBlockSize", none, site).asInteger();
    benchmark::DoNotOptimize(sum);
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_HostCallGlobalWithString(benchmark::State& state) {
    rbhost::Runtime& rt = TheRuntime();
    std::vector<rbhost::Value> args{rbhost::Value::Text("short")};
    int64_t refused = 0;
    for (auto _ : state) refused += !rt.callGlobal("AES_SetFallbackKey", args).asBoolean();
    benchmark::DoNotOptimize(refused);
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// 200 000 plug-in calls from a program (two per turn).
void BM_PluginCallsFromProgram(benchmark::State& state) {
    RunProgram(state, "plugin_calls.rbs");
    state.counters["calls/s"] = benchmark::Counter(200000.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_MillionStatements(benchmark::State& state) { RunProgram(state, "million.rbs"); }
void BM_CallsAndStrings(benchmark::State& state) { RunProgram(state, "calls.rbs"); }
void BM_ObjectsAndMethods(benchmark::State& state) { RunProgram(state, "objects.rbs"); }

BENCHMARK(BM_MillionStatements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallsAndStrings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsAndMethods)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostCallEmptyMethod);
BENCHMARK(BM_HostCallEmptyMethodAtCallSite);
BENCHMARK(BM_HostCallGlobalWithString);
BENCHMARK(BM_PluginCallsFromProgram)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
