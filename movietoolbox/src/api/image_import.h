// Still images (PNG, JPEG, BMP, GIF, TIFF) opened as one-frame movies: a
// 'vide' track with one 600-unit sample. PNG, JPEG, GIF and TIFF keep their
// bytes under their own sample description codes; BMP becomes 32-bit
// 'raw '. The image must decode (libavcodec) to be imported.
#pragma once
#include <vector>

#include "io/data_source.h"
#include "movietoolbox/movies.h"

namespace mtb {

/// Whether the bytes are a still image of the five kinds that decodes.
bool StillImageDecodes(const std::vector<uint8_t>& bytes);
/// noMovieFound when the bytes are no image that decodes.
OSErr ImportStillImage(const DataSource& source, bool active, ::Movie* movie);

}  // namespace mtb
