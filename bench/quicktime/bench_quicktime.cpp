// Opening a movie from a memory block (the 'ptr ' data handler with its
// name and MIME extensions, as ZPXQuickTimePlugin opens it) and from a
// loopback http URL (the 'url ' handler reading ranges), beside ffprobe
// reading the same bytes from the file and from the same URL. Every
// contender runs as its own process; the rounds interleave the contenders
// and each figure is the median of the rounds with the spread beside it.
//   bench_quicktime run MOVIE URL       the table
//   bench_quicktime memory MOVIE        one open from memory, its track count
//   bench_quicktime url URL             one open from the URL, its track count
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../movietoolbox/process_timer.h"
#include "movietoolbox/data_references.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/movies.h"

namespace {

constexpr int kRounds = 11;

Handle Pascal(const char* text) {
    unsigned char buf[256];
    buf[0] = uint8_t(std::strlen(text));
    std::memcpy(buf + 1, text, buf[0]);
    Handle h = nullptr;
    PtrToHand(buf, &h, buf[0] + 1);
    return h;
}

int Report(Movie movie, OSErr err) {
    if (err || !movie) {
        std::fprintf(stderr, "open: error %d\n", err);
        return 1;
    }
    std::printf("%d tracks, duration %d/%d\n", GetMovieTrackCount(movie), GetMovieDuration(movie), GetMovieTimeScale(movie));
    DisposeMovie(movie);
    return 0;
}

std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(size_t(std::max<std::streamoff>(0, in.tellg())));
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// Opens the bytes as the plug-in does; the movie, or 0.
Movie FromMemory(const std::vector<char>& bytes, OSErr* err) {
    Handle record = NewHandleClear(sizeof(PointerDataRefRecord));
    const PointerDataRefRecord r{const_cast<char*>(bytes.data()), Size(bytes.size())};
    std::memcpy(*record, &r, sizeof r);
    ComponentInstance dh = 0;
    OpenADataHandler(record, PointerDataHandlerSubType, nullptr, 0, 0, 1, &dh);
    DisposeHandle(record);
    Handle mime = Pascal("video/quicktime"), name = Pascal("movie.mov");
    DataHSetDataRefExtension(dh, mime, kDataRefExtensionMIMEType);
    DataHSetDataRefExtension(dh, name, kDataRefExtensionFileName);
    DisposeHandle(mime);
    DisposeHandle(name);
    Handle ref = nullptr;
    DataHGetDataRef(dh, &ref);
    CloseComponent(dh);
    Movie movie = 0;
    int16_t id = 0;
    *err = NewMovieFromDataRef(&movie, 0x501, &id, ref, PointerDataHandlerSubType);
    DisposeHandle(ref);
    return movie;
}

Movie FromUrl(const std::string& url, OSErr* err) {
    Handle h = NewHandleClear(Size(url.size() + 1));
    std::memcpy(*h, url.c_str(), url.size());
    Movie movie = 0;
    *err = NewMovieFromDataRef(&movie, 1, nullptr, h, URLDataHandlerSubType);
    DisposeHandle(h);
    return movie;
}

int OpenMemory(const char* path) {
    OSErr err = 0;
    Movie movie = FromMemory(ReadFile(path), &err);
    return Report(movie, err);
}

int OpenUrl(const char* url) {
    OSErr err = 0;
    Movie movie = FromUrl(url, &err);
    return Report(movie, err);
}

// Milliseconds for one open and dispose in this process (the library loaded,
// as in a host program); exits on failure.
template <typename F>
double InProcess(F open) {
    const auto start = std::chrono::steady_clock::now();
    OSErr err = 0;
    Movie movie = open(&err);
    if (err || !movie) {
        std::fprintf(stderr, "open: error %d\n", err);
        std::exit(1);
    }
    DisposeMovie(movie);
    return 1000.0 * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Run(const std::string& self, const std::string& movie, const std::string& url) {
    struct Row {
        const char* name;
        std::vector<std::string> argv;  // empty: timed in this process
        std::vector<double> ms;
    };
    const std::vector<char> bytes = ReadFile(movie);  // a host program's memory block
    const std::vector<std::string> probe = {"ffprobe", "-v", "error", "-show_format", "-show_streams"};
    auto with = [&](std::vector<std::string> a, const std::string& last) {
        a.push_back(last);
        return a;
    };
    std::vector<Row> rows = {
        {"memory block: engine", {self, "memory", movie}, {}},
        {"file: ffprobe -show_format -show_streams", with(probe, movie), {}},
        {"loopback URL: engine", {self, "url", url}, {}},
        {"loopback URL: ffprobe -show_format -show_streams", with(probe, url), {}},
        {"memory block: engine in a running program", {}, {}},
        {"loopback URL: engine in a running program", {}, {}},
    };
    auto memory = [&](OSErr* err) { return FromMemory(bytes, err); };
    auto remote = [&](OSErr* err) { return FromUrl(url, err); };
    InProcess(memory), InProcess(remote);  // first calls: the registry, libcurl
    for (int round = 0; round < kRounds; ++round)
        for (Row& r : rows)
            r.ms.push_back(!r.argv.empty()              ? 1000.0 * benchsupport::RunOnce(r.argv)
                           : r.name[0] == 'm' ? InProcess(memory)
                                              : InProcess(remote));
    std::printf("opening %s (%s), ms per process: median [min-max] of %d interleaved rounds\n", movie.c_str(),
                benchsupport::FirstLine("'" + self + "' memory '" + movie + "'").c_str(), kRounds);
    std::vector<double> median;
    for (Row& r : rows) {
        std::sort(r.ms.begin(), r.ms.end());
        median.push_back(r.ms[kRounds / 2]);
        std::printf("  %-50s %8.2f  [%.2f-%.2f]\n", r.name, median.back(), r.ms.front(), r.ms.back());
    }
    std::printf("ffprobe / engine, each a process: memory %.1fx, URL %.1fx\n", median[1] / median[0], median[3] / median[2]);
    std::printf("ffprobe / engine in a running program: memory %.1fx, URL %.1fx (goal at least 10x)\n",
                median[1] / median[4], median[3] / median[5]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 4) return Run(argv[0], argv[2], argv[3]);
    if (mode == "memory" && argc == 3) return OpenMemory(argv[2]);
    if (mode == "url" && argc == 3) return OpenUrl(argv[2]);
    std::fprintf(stderr, "usage: %s run MOVIE URL | memory MOVIE | url URL\n", argv[0]);
    return 2;
}
