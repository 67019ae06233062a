// The movieinfo report: a movie's header, tracks, edits, descriptions and
// user data as text or JSON, and the atom tree of its file.
#pragma once
#include <ostream>
#include <string>

#include "io/data_source.h"
#include "model/movie.h"

namespace mtb {

/// A four-character code as text and JSON show it, and as a host program
/// prints the string a plug-in gives for it (its bytes read as Mac Roman):
/// printable ASCII as itself, bytes from 0x80 as their Mac Roman character
/// in UTF-8 (0xA9 is ©), other bytes and the backslash as \xNN.
std::string CodeText(OSType type);

void PrintMovieText(const Movie& movie, std::ostream& out);
void PrintAtomsText(const DataSource& source, std::ostream& out);

/// One JSON object; `source` adds an "atoms" array when not null.
void PrintMovieJson(const Movie& movie, const DataSource* atomsOf, std::ostream& out);

}  // namespace mtb
