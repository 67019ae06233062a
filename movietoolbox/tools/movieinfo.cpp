// movieinfo [--json] [--atoms] FILE: our own view of a movie, for users and
// for comparing with other tools.
#include <cstring>
#include <iostream>
#include <string>

#include "file/mov_file.h"
#include "movie_report.h"

int main(int argc, char** argv) {
    bool json = false, atoms = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) json = true;
        else if (std::strcmp(argv[i], "--atoms") == 0) atoms = true;
        else if (!path && argv[i][0] != '-') path = argv[i];
        else path = nullptr, argc = 0;
    }
    if (!path) {
        std::cerr << "usage: movieinfo [--json] [--atoms] FILE\n";
        return 2;
    }
    mtb::OSErr err = mtb::noErr;
    auto source = mtb::OpenFileSource(path, &err);
    std::unique_ptr<mtb::Movie> movie;
    if (source) err = mtb::ReadMovie(source, &movie);
    if (!movie) {
        if (source && atoms && !json) mtb::PrintAtomsText(*source, std::cout);
        std::cerr << "movieinfo: " << path << ": cannot open as a movie (error " << err << ")\n";
        return 1;
    }
    if (json) {
        mtb::PrintMovieJson(*movie, atoms ? source.get() : nullptr, std::cout);
    } else {
        mtb::PrintMovieText(*movie, std::cout);
        if (atoms) mtb::PrintAtomsText(*source, std::cout);
    }
    return 0;
}
