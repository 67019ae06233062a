// Where played sound goes. Hosts choose a WAV file (rbhost --audio-out);
// without one nothing is rendered. Not part of the QuickTime API.
#pragma once
#include <cstdint>

#include "movietoolbox/movies.h"

extern "C" {

// Sends played sound to a new WAV file at `path` (16-bit stereo at 44100 Hz,
// its header kept up to date after every write, so the file is complete at
// any moment); nullptr or "" closes the file. fnfErr/permErr/ioErr when it
// cannot be made.
OSErr MTBSetSoundOutputFile(const char* path);
// Frames written to the file since it was opened (0 without one).
int64_t MTBSoundOutputFrames(void);

}  // extern "C"
