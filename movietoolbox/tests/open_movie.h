// Opening a movie file through the handle API, for the engine's tests.
#pragma once
#include <string>

#include "movietoolbox/movie_files.h"

namespace mtbtest {

/// The movie in the file at `path`, opened for reading; 0 when it cannot be.
Movie Open(const std::string& path);

}  // namespace mtbtest
