// movieinfo --thumbnails: a contact sheet of a movie's pictures at even
// times, each with its time written under it.
#pragma once
#include <string>

#include "model/movie.h"

namespace mtb {

struct ContactSheetLayout {
    int count = 12;        // pictures
    int columns = 4;
    int thumbWidth = 160;  // at most; never wider than the movie
};

/// Writes the sheet of `movie`'s first enabled video track to `pngPath`.
/// False with `*why` in words when there is no such track, a picture does
/// not decode or the file cannot be written.
bool WriteContactSheet(const Movie& movie, const std::string& pngPath, const ContactSheetLayout& layout,
                       std::string* why);

/// "M:SS.s", as written under each picture.
std::string SheetTimeText(double seconds);

}  // namespace mtb
