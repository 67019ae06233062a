// What a media handler handle stands for, for the text media calls: by
// default the handlers GetMediaHandler gives out; tests may put their own
// lookup in its place (null puts the default back).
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
