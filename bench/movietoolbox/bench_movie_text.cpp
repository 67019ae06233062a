// Reading every chapter, every metadata item and the time code of a long
// movie with the engine, beside ffprobe reading the same
// (`-show_chapters -show_entries format_tags:stream_tags=timecode`). Each
// contender runs as its own process, best of several alternating runs.
//   bench_movie_text run MOVIE    the table
//   bench_movie_text read MOVIE   the engine's read, one line of totals
#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "api/engine.h"
#include "file/mov_file.h"
#include "model/time_code_track.h"
#include "movietoolbox/metadata.h"
#include "process_timer.h"
#include "text/chapters.h"

namespace {

constexpr int kReps = 5;

int Read(const char* path) {
    std::unique_ptr<mtb::Movie> model;
    if (mtb::OSErr err = mtb::ReadMovieFile(path, &model)) {
        std::fprintf(stderr, "read: error %d\n", err);
        return 1;
    }
    const std::vector<mtb::Chapter> chapters = mtb::ReadChapters(*model);
    size_t titleBytes = 0;
    for (const auto& c : chapters) titleBytes += c.title.size();

    std::string timeCode = "none";
    if (const mtb::Track* t = mtb::FirstTimeCodeTrack(*model)) {
        mtb::TimeCodeAt at;
        if (mtb::TimeCodeAtMediaTime(*t->media, 0, &at) == mtb::noErr)
            timeCode = mtb::TimeCodeToString(at.def, at.record);
    }

    const ::Movie movie = mtb::AdoptMovie(std::move(model), false);
    QTMetaDataRef ref = 0;
    size_t items = 0, valueBytes = 0;
    if (QTCopyMovieMetaData(movie, &ref) == mtb::noErr) {
        std::vector<char> value;
        QTMetaDataItem item = 0;
        while (QTMetaDataGetNextItem(ref, 0, item, 0, nullptr, 0, &item) == mtb::noErr) {
            ByteCount size = 0;
            QTMetaDataGetItemValue(ref, item, nullptr, 0, &size);
            value.resize(size);
            QTMetaDataGetItemValue(ref, item, value.data(), size, nullptr);
            ++items;
            valueBytes += size;
        }
        QTMetaDataRelease(ref);
    }
    DisposeMovie(movie);
    std::printf("%zu chapters (%zu title bytes), %zu metadata items (%zu value bytes), time code %s\n",
                chapters.size(), titleBytes, items, valueBytes, timeCode.c_str());
    return 0;
}

int Run(const std::string& self, const std::string& movie) {
    struct Row {
        const char* name;
        std::vector<std::string> argv;
        double best = std::numeric_limits<double>::infinity();
    };
    std::vector<Row> rows = {
        {"chapters + metadata + time code: engine", {self, "read", movie}},
        {"ffprobe -show_chapters -show_entries ...",
         {"ffprobe", "-v", "error", "-show_chapters", "-show_entries", "format_tags:stream_tags=timecode", movie}},
    };
    for (int rep = 0; rep < kReps; ++rep)
        for (Row& r : rows) r.best = std::min(r.best, benchsupport::RunOnce(r.argv));

    const std::string ours = benchsupport::FirstLine("'" + self + "' read '" + movie + "'");
    const std::string chapters =
        benchsupport::FirstLine("ffprobe -v error -show_chapters -of csv '" + movie + "' | grep -c '^chapter'");
    const std::string tags = benchsupport::FirstLine("ffprobe -v error -show_entries format_tags -of flat '" + movie +
                                                     "' | grep -c '^format.tags'");
    const std::string timeCode = benchsupport::FirstLine(
        "ffprobe -v error -show_entries stream_tags=timecode -of csv=p=0 '" + movie + "' | grep -v '^$' | head -1");
    std::printf("movie: %s\nengine: %s\nffprobe: %s chapters, %s format tags, time code %s\n\n", movie.c_str(),
                ours.c_str(), chapters.c_str(), tags.c_str(), timeCode.c_str());
    std::printf("| %-42s | %9s |\n|%s|%s|\n", "contender (own process each)", "seconds", std::string(44, '-').c_str(),
                std::string(11, '-').c_str());
    for (const Row& r : rows) std::printf("| %-42s | %9.4f |\n", r.name, r.best);
    std::printf("\nat least as fast as ffprobe: %s (%.1fx)\n", rows[0].best <= rows[1].best ? "met" : "MISSED",
                rows[1].best / rows[0].best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "read" && argc == 3) return Read(argv[2]);
    if (mode == "run" && argc == 3) return Run(argv[0], argv[2]);
    std::fprintf(stderr, "usage: bench_movie_text run MOVIE | read MOVIE\n");
    return 2;
}
