// Opening and indexing a long movie with the engine (open, then every
// sample's time, size and offset) beside `ffprobe -show_packets`, and
// flattening it beside `ffmpeg -c copy` and `cp` + fsync. Every contender
// runs as its own process, so start-up counts for all; prints tables of
// seconds (opening: best of several runs, alternating; flattening: median
// and min-max of RB_BENCH_ROUNDS interleaved rounds, 5 by default) and
// whether each goal is met.
//   bench_movietoolbox run MOVIE WORKDIR   the table
//   bench_movietoolbox open MOVIE          open + index, one line of totals
//   bench_movietoolbox flatten MOVIE OUT   flatten (fast start, interleaved)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "file/mov_file.h"
#include "process_timer.h"

namespace {

using benchsupport::FirstLine;
using benchsupport::RunOnce;

constexpr int kReps = 3;

int Open(const char* path) {
    std::unique_ptr<mtb::Movie> movie;
    if (mtb::OSErr err = mtb::ReadMovieFile(path, &movie)) {
        std::fprintf(stderr, "open: error %d\n", err);
        return 1;
    }
    uint64_t samples = 0, bytes = 0, check = 0;
    mtb::SampleInfo s;
    for (const auto& track : movie->tracks) {
        if (!track->media) continue;
        const mtb::SampleTable& t = track->media->samples;
        for (uint32_t n = 1; t.Info(n, &s); ++n) {
            ++samples;
            bytes += s.size;
            check += uint64_t(s.decodeTime) ^ s.offset;
        }
    }
    std::printf("%llu samples, %llu bytes, check %llx\n", (unsigned long long)samples, (unsigned long long)bytes,
                (unsigned long long)check);
    return 0;
}

int Flatten(const char* path, const char* out) {
    std::unique_ptr<mtb::Movie> movie;
    mtb::OSErr err = mtb::ReadMovieFile(path, &movie);
    if (!err) err = mtb::FlattenMovieToFile(*movie, out);
    if (err) std::fprintf(stderr, "flatten: error %d\n", err);
    return err ? 1 : 0;
}

struct Row {
    const char* name;
    std::vector<std::string> argv;
    std::string output;  // removed before each run
    double best = std::numeric_limits<double>::infinity();
};

// Flattening rows: every contender the same rounds, in turn within each
// round (the first one rotating), each run after a sync so that no one
// pays for another's dirty pages; median and min-max of each.
struct FlattenRow {
    std::string name;
    std::vector<std::string> argv;
    std::string output;
    std::vector<double> seconds;
    double Median() const {
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        const size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
};

void Sync() {
    if (std::system("sync") != 0) std::fprintf(stderr, "sync failed\n");
}

int FlattenTable(const std::string& self, const std::string& movie, const std::string& work, int rounds) {
    const std::string ours = work + "/flat-ours.mov", ffmpeg = work + "/flat-ffmpeg.mov", copy = work + "/flat-cp.mov";
    const std::string inOrder = work + "/flat-in-order.mov", again = work + "/flat-again.mov",
                      againCopy = work + "/flat-again-cp.mov";
    // A movie already in the engine's order: its runs all go to the kernel.
    RunOnce({self, "flatten", movie, inOrder});
    const std::string cpFsync = "cp \"$1\" \"$2\" && sync \"$2\"";
    std::vector<FlattenRow> rows = {
        {"engine: flatten (fast start, interleaved)", {self, "flatten", movie, ours}, ours, {}},
        {"ffmpeg -map 0 -c copy", {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", movie, "-map", "0", "-c", "copy", ffmpeg},
         ffmpeg, {}},
        {"cp + fsync (sync FILE)", {"sh", "-c", cpFsync, "sh", movie, copy}, copy, {}},
        {"engine: flatten of a movie in its order", {self, "flatten", inOrder, again}, again, {}},
        {"cp + fsync of that movie", {"sh", "-c", cpFsync, "sh", inOrder, againCopy}, againCopy, {}},
    };
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < rows.size(); ++k) {
            FlattenRow& r = rows[(k + size_t(round)) % rows.size()];
            Sync();
            r.seconds.push_back(RunOnce(r.argv));
            std::remove(r.output.c_str());  // at once: outputs left in the page cache would push the sources out
        }
    std::printf("\nflattening %s: %d rounds, interleaved, a sync before each run; ffmpeg and cp at their "
                "fastest settings (stream copy without fast start; cp's copy_file_range)\n",
                movie.c_str(), rounds);
    std::printf("| %-42s | %8s | %17s |\n|%s|%s|%s|\n", "contender (own process each)", "median s", "min - max s",
                std::string(44, '-').c_str(), std::string(10, '-').c_str(), std::string(19, '-').c_str());
    for (const FlattenRow& r : rows)
        std::printf("| %-42s | %8.3f | %7.3f - %7.3f |\n", r.name.c_str(), r.Median(),
                    *std::min_element(r.seconds.begin(), r.seconds.end()),
                    *std::max_element(r.seconds.begin(), r.seconds.end()));
    const double vsFfmpeg = rows[1].Median() / rows[0].Median(), vsCopy = rows[2].Median() / rows[0].Median(),
                 inOrderVsCopy = rows[4].Median() / rows[3].Median();
    std::printf("\nflatten vs ffmpeg -c copy: %.2fx (goal >= 1.50: %s)\n", vsFfmpeg, vsFfmpeg >= 1.5 ? "met" : "MISSED");
    std::printf("flatten vs cp + fsync: %.2fx (goal >= 0.80: %s)\n", vsCopy, vsCopy >= 0.8 ? "met" : "MISSED");
    std::printf("flatten of a movie in its order vs cp + fsync: %.2fx (for reference)\n", inOrderVsCopy);
    for (const FlattenRow& r : rows) std::remove(r.output.c_str());
    std::remove(inOrder.c_str());
    return 0;
}

int Run(const std::string& self, const std::string& movie, const std::string& work) {
    std::vector<Row> rows = {
        {"open + index: engine", {self, "open", movie}, ""},
        {"open + index: ffprobe -show_packets", {"ffprobe", "-v", "error", "-show_packets", movie}, ""},
    };
    for (int rep = 0; rep < kReps; ++rep)
        for (Row& r : rows) {
            if (!r.output.empty()) std::remove(r.output.c_str());
            r.best = std::min(r.best, RunOnce(r.argv));
        }

    const std::string counted = FirstLine("'" + self + "' open '" + movie + "'");
    const std::string probed =
        FirstLine("ffprobe -v error -show_packets -of csv '" + movie + "' | grep -c '^packet'");
    std::printf("movie: %s\nengine: %s\nffprobe: %s packets\n\n", movie.c_str(), counted.c_str(), probed.c_str());
    std::printf("| %-46s | %9s |\n|%s|%s|\n", "contender (own process each)", "seconds", std::string(48, '-').c_str(),
                std::string(11, '-').c_str());
    for (const Row& r : rows) std::printf("| %-46s | %9.3f |\n", r.name, r.best);
    const bool openGoal = rows[0].best <= rows[1].best;
    std::printf("\nopening at least as fast as ffprobe: %s (%.1fx)\n", openGoal ? "met" : "MISSED",
                rows[1].best / rows[0].best);
    const char* r = std::getenv("RB_BENCH_ROUNDS");
    return FlattenTable(self, movie, work, r && std::atoi(r) > 0 ? std::atoi(r) : 5);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "open" && argc == 3) return Open(argv[2]);
    if (mode == "flatten" && argc == 4) return Flatten(argv[2], argv[3]);
    if (mode == "run" && argc == 4) return Run(argv[0], argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_movietoolbox run MOVIE WORKDIR | open MOVIE | flatten MOVIE OUT\n");
    return 2;
}
