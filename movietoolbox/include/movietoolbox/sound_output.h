// Where played sound goes: a WAV file (rbhost --audio-out) or an ALSA
// device (rbhost's default); without either nothing is rendered. Not part
// of the QuickTime API.
#pragma once
#include <cstdint>

#include "movietoolbox/media.h"
#include "movietoolbox/movies.h"

extern "C" {

// Sends played sound to a new WAV file at `path` (16-bit stereo at 44100 Hz,
// its header kept up to date after every write, so the file is complete at
// any moment); nullptr or "" closes the file. fnfErr/permErr/ioErr when it
// cannot be made.
OSErr MTBSetSoundOutputFile(const char* path);
// Sends played sound to the ALSA device `device` (nullptr or "": ALSA's
// "default"), opened when sound first plays and played from a thread of its
// own. Without such a device one line on stderr says so and nothing plays.
// What a device still holds plays out when the output is replaced or the
// process exits.
OSErr MTBSetSoundOutputDevice(const char* device);
// Frames the output has taken since it was chosen (0 without one).
int64_t MTBSoundOutputFrames(void);
// Equalizer gains of a sound media's bands, in bass and treble's units
// (-256 .. 256: -12 .. +12 dB), the first `count` bands in the order
// MediaSetSoundEqualizerBands set them (the others 0 dB). Each band with a
// gain filters what the media plays around its frequency.
ComponentResult MTBSetSoundEqualizerGains(MediaHandler mh, uint32_t count, const int16_t* gains);
ComponentResult MTBGetSoundEqualizerGains(MediaHandler mh, uint32_t count, int16_t* gains);

}  // extern "C"
