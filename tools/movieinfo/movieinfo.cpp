// movieinfo [--json] [--atoms] FILE: our own view of a movie, for users and
// for comparing with other tools; --thumbnails OUT.png draws its pictures.
#include <cstring>
#include <iostream>
#include <string>

#include "contact_sheet.h"
#include "file/mov_file.h"
#include "movie_report.h"
#include "why_not_a_movie.h"

#ifndef RB_VERSION
#define RB_VERSION "unknown"
#endif

namespace {

const char* kUsage =
    "usage: movieinfo [--json] [--atoms] FILE\n"
    "       movieinfo --thumbnails OUT.png FILE\n"
    "Shows what a QuickTime-format movie file holds: duration, time scale, tracks and\n"
    "their media, sample descriptions, edits, chapters, time codes and metadata.\n"
    "  --json     the same as one JSON object\n"
    "  --atoms    also the file's atoms (only them for a file that is not a movie)\n"
    "  --thumbnails OUT.png\n"
    "             a contact sheet instead: 12 pictures of the first video track at even\n"
    "             times (from 0, a twelfth of the duration apart), each with its time\n"
    "             (M:SS.s) written under it\n"
    "  --help     this text\n"
    "  --version  the suite's version\n"
    "Four-character codes show printable ASCII as itself, bytes from 0x80 as their Mac Roman\n"
    "character ('©nam'), other bytes and the backslash as \\xNN, in text and JSON alike.\n"
    "Exit status: 0, 1 when the file cannot be read as a movie (or shown), 2 for a wrong command line.\n"
    "See `man movieinfo`.\n";

int Usage(const std::string& why) {
    std::cerr << "movieinfo: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false, atoms = false;
    const char* path = nullptr;
    const char* sheet = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "movieinfo " << RB_VERSION << "\n";
            return 0;
        }
        if (a == "--json") json = true;
        else if (a == "--atoms") atoms = true;
        else if (a == "--thumbnails") {
            if (i + 1 >= argc) return Usage("--thumbnails needs the picture file to write, OUT.png");
            sheet = argv[++i];
        }
        else if (a.size() > 1 && a[0] == '-') return Usage("unknown option " + a);
        else if (path) return Usage("one FILE expected, found " + std::string(path) + " and " + a);
        else path = argv[i];
    }
    if (!path) return Usage("a FILE is needed");
    mtb::OSErr err = mtb::noErr;
    auto source = mtb::OpenFileSource(path, &err);
    std::unique_ptr<mtb::Movie> movie;
    if (source) err = mtb::ReadMovie(source, &movie);
    if (!movie) {
        if (source && atoms && !json) mtb::PrintAtomsText(*source, std::cout);
        std::cerr << "movieinfo: " << path << ": " << mtb::WhyNotAMovie(path, err) << "\n";
        return 1;
    }
    if (sheet) {
        std::string why;
        if (!mtb::WriteContactSheet(*movie, sheet, {}, &why)) {
            std::cerr << "movieinfo: " << path << ": " << why << "\n";
            return 1;
        }
        return 0;
    }
    if (json) {
        mtb::PrintMovieJson(*movie, atoms ? source.get() : nullptr, std::cout);
    } else {
        mtb::PrintMovieText(*movie, std::cout);
        if (atoms) mtb::PrintAtomsText(*source, std::cout);
    }
    return 0;
}
