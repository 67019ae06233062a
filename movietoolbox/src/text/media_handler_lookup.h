// The seam between the media handler handles and the text media calls: the
// media API, which issues media handler handles, tells the text calls what
// a handler stands for. Until it does, every handler is unknown.
#pragma once
#include <cstdint>
#include <memory>

#include "model/movie.h"

namespace mtb {

struct MovieObject;

struct HandlerTarget {
    std::shared_ptr<Media> media;
    MovieObject* movie = nullptr;  // marked changed by edits; may be null
};

/// false when `handler` is not a live media handler.
using MediaHandlerLookup = bool (*)(uint32_t handler, HandlerTarget* out);

void SetMediaHandlerLookup(MediaHandlerLookup lookup);
bool LookupMediaHandler(uint32_t handler, HandlerTarget* out);

}  // namespace mtb
