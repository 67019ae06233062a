// Opening and indexing a long movie with the engine (open, then every
// sample's time, size and offset) beside `ffprobe -show_packets`, and
// flattening it beside `ffmpeg -c copy`. Every contender runs as its own
// process, so start-up counts for all; prints a table of seconds (best of
// several runs, alternating) and whether each goal is met.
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

int Run(const std::string& self, const std::string& movie, const std::string& work) {
    const std::string ours = work + "/ours.mov", theirs = work + "/ffmpeg.mov", faststart = work + "/ffmpeg-fs.mov";
    std::vector<Row> rows = {
        {"open + index: engine", {self, "open", movie}, ""},
        {"open + index: ffprobe -show_packets", {"ffprobe", "-v", "error", "-show_packets", movie}, ""},
        {"flatten: engine (fast start, interleaved)", {self, "flatten", movie, ours}, ours},
        {"flatten: ffmpeg -c copy", {"ffmpeg", "-v", "error", "-y", "-i", movie, "-map", "0", "-c", "copy", theirs},
         theirs},
        {"flatten: ffmpeg -c copy -movflags +faststart",
         {"ffmpeg", "-v", "error", "-y", "-i", movie, "-map", "0", "-c", "copy", "-movflags", "+faststart",
          faststart},
         faststart},
    };
    for (int rep = 0; rep < kReps; ++rep)
        for (Row& r : rows) {
            if (!r.output.empty()) std::remove(r.output.c_str());
            r.best = std::min(r.best, RunOnce(r.argv));
        }

    const std::string counted = FirstLine("'" + self + "' open '" + movie + "'");
    const std::string probed =
        FirstLine("ffprobe -v error -show_packets -of csv '" + movie + "' | grep -c '^packet'");
    const std::string reopened = FirstLine("'" + self + "' open '" + ours + "'");
    std::printf("movie: %s\nengine: %s\nffprobe: %s packets\nflattened, reopened: %s\n\n", movie.c_str(),
                counted.c_str(), probed.c_str(), reopened.c_str());
    std::printf("| %-46s | %9s |\n|%s|%s|\n", "contender (own process each)", "seconds", std::string(48, '-').c_str(),
                std::string(11, '-').c_str());
    for (const Row& r : rows) std::printf("| %-46s | %9.3f |\n", r.name, r.best);
    const bool openGoal = rows[0].best <= rows[1].best, flattenGoal = rows[2].best <= rows[3].best;
    std::printf("\nopening at least as fast as ffprobe: %s (%.1fx)\n", openGoal ? "met" : "MISSED",
                rows[1].best / rows[0].best);
    std::printf("flattening at least as fast as ffmpeg -c copy: %s (%.2fx)\n", flattenGoal ? "met" : "MISSED",
                rows[3].best / rows[2].best);
    return 0;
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
