#include "open_movie.h"

namespace mtbtest {

Movie Open(const std::string& path) {
    FSSpec location{};
    int16_t ref = 0;
    Movie m = 0;
    if (NativePathNameToFSSpec(path.c_str(), &location, 0) || OpenMovieFile(&location, &ref, fsRdPerm)) return 0;
    NewMovieFromFile(&m, ref, nullptr, nullptr, 0, nullptr);
    CloseMovieFile(ref);
    return m;
}

}  // namespace mtbtest
