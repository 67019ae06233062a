// Opening and indexing a long movie with the engine (open, then every
// sample's time, size and offset) beside `ffprobe -show_packets`, and
// flattening it from a host program (flatten.rbs under rbhost, as users save
// a flattened copy; the engine called directly is an extra row) beside
// `ffmpeg -c copy -map 0` and `cp` followed by fsync. Every contender runs as
// its own process, so start-up counts for all; prints a table of seconds,
// median [min-max] of interleaved rounds, and each goal's ratio.
//   bench_movietoolbox run MOVIE WORKDIR [RBHOST FLATTEN.RBS]   the table
//   bench_movietoolbox open MOVIE          open + index, one line of totals
//   bench_movietoolbox flatten MOVIE OUT   flatten (fast start, interleaved)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file/mov_file.h"
#include "process_timer.h"
#include "rounds.h"

namespace {

using benchsupport::FirstLine;
using benchsupport::RunOnce;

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
    bench::Spread time;
};

int Run(const std::string& self, const std::string& movie, const std::string& work, const std::string& rbhost,
        const std::string& script) {
    const std::string host = work + "/host.mov", ours = work + "/ours.mov", theirs = work + "/ffmpeg.mov",
                      faststart = work + "/ffmpeg-fs.mov", copied = work + "/cp.mov";
    std::vector<Row> rows = {
        {"open + index: engine", {self, "open", movie}, ""},
        {"open + index: ffprobe -show_packets", {"ffprobe", "-v", "error", "-show_packets", movie}, ""},
        {"flatten: host program SaveZPX(f, True, False)", {rbhost, "run", script, movie, host}, host},
        {"flatten: engine called from C++", {self, "flatten", movie, ours}, ours},
        {"flatten: ffmpeg -c copy -map 0", {"ffmpeg", "-v", "error", "-y", "-i", movie, "-map", "0", "-c", "copy", theirs},
         theirs},
        {"flatten: ffmpeg -c copy -map 0 +faststart",
         {"ffmpeg", "-v", "error", "-y", "-i", movie, "-map", "0", "-c", "copy", "-movflags", "+faststart",
          faststart},
         faststart},
        {"copy: cp, then fsync (sync FILE)", {"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", movie, copied}, copied},
    };
    if (rbhost.empty()) rows.erase(rows.begin() + 2);
    const int rounds = bench::Rounds(5);
    std::vector<std::function<double()>> runs;
    for (Row& r : rows)
        runs.push_back([&r] {
            if (!r.output.empty()) std::remove(r.output.c_str());
            return RunOnce(r.argv);
        });
    const auto spreads = bench::Interleaved(rounds, runs);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].time = spreads[i];

    const std::string counted = FirstLine("'" + self + "' open '" + movie + "'");
    const std::string probed =
        FirstLine("ffprobe -v error -show_packets -of csv '" + movie + "' | grep -c '^packet'");
    const std::string reopened = FirstLine("'" + self + "' open '" + (rbhost.empty() ? ours : host) + "'");
    std::printf("movie: %s\nengine: %s\nffprobe: %s packets\nflattened, reopened: %s\n\n", movie.c_str(),
                counted.c_str(), probed.c_str(), reopened.c_str());
    std::printf("seconds, median [min-max] of %d interleaved rounds; every contender its own process\n", rounds);
    std::printf("| %-46s | %-24s |\n|%s|%s|\n", "contender", "seconds", std::string(48, '-').c_str(),
                std::string(26, '-').c_str());
    for (const Row& r : rows) std::printf("| %-46s | %-24s |\n", r.name, bench::Cell(r.time, 3).c_str());
    const auto find = [&](const char* prefix) -> const Row& {
        for (const Row& r : rows)
            if (std::string(r.name).rfind(prefix, 0) == 0) return r;
        return rows[0];
    };
    const Row& flat = rbhost.empty() ? find("flatten: engine") : find("flatten: host program");
    const double open = find("open + index: ffprobe").time.median / rows[0].time.median;
    const double ffmpeg = find("flatten: ffmpeg -c copy -map 0").time.median / flat.time.median;
    const double cp = find("copy: cp").time.median / flat.time.median;
    std::printf("\nratios of the medians, %s against each peer (peer's seconds / ours):\n", flat.name);
    std::printf("  opening and indexing vs ffprobe  %s\n", bench::Against(open, 1.0).c_str());
    std::printf("  flattening vs ffmpeg -c copy     %s\n", bench::Against(ffmpeg, 1.5).c_str());
    std::printf("  flattening vs cp + fsync         %s\n", bench::Against(cp, 0.8).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "open" && argc == 3) return Open(argv[2]);
    if (mode == "flatten" && argc == 4) return Flatten(argv[2], argv[3]);
    if (mode == "run" && (argc == 4 || argc == 6))
        return Run(argv[0], argv[2], argv[3], argc == 6 ? argv[4] : "", argc == 6 ? argv[5] : "");
    std::fprintf(stderr,
                 "usage: bench_movietoolbox run MOVIE WORKDIR [RBHOST FLATTEN.RBS] | open MOVIE | flatten MOVIE OUT\n");
    return 2;
}
