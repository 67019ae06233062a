// The registrations of ZPXQuickTimePlugin beside the picture movie track,
// and what they share.
#pragma once
#include <cstdint>

#include "rbsdk/values.h"

namespace quicktime {

// What REALenterMovies answered in REALPluginMain: 0 disables opening from
// memory and every component call.
extern int32_t gQuickTimeAvailable;

// A host movie ("Movie" or "EditableMovie") that owns the engine movie; nil
// for none.
HostMovie HostMovieFor(uint32_t movie, bool editable);

void RegisterStatusFilterClass();
void RegisterActionFilterClass();
void RegisterMoviePlayerExtension();
void RegisterComponentInformationClass();
void RegisterMovieExtension();
void RegisterFolderItemExtension();
void RegisterPictureExtension();
void RegisterGlobalMethods();

}  // namespace quicktime
