// The movieinfo report: a movie's header, tracks, edits, descriptions and
// user data as text or JSON, and the atom tree of its file.
#pragma once
#include <ostream>

#include "io/data_source.h"
#include "model/movie.h"

namespace mtb {

void PrintMovieText(const Movie& movie, std::ostream& out);
void PrintAtomsText(const DataSource& source, std::ostream& out);

/// One JSON object; `source` adds an "atoms" array when not null.
void PrintMovieJson(const Movie& movie, const DataSource* atomsOf, std::ostream& out);

}  // namespace mtb
