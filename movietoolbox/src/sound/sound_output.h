// The sound output: played movies' blocks are summed into a pending block
// and written to the sink when the pass that played them ends.
#pragma once
#include <cstddef>
#include <cstdint>

namespace mtb {

constexpr int kOutputRate = 44100;

bool SoundOutputOpen();
/// Adds `frames` stereo frames (L, R floats) to the pending block, from its
/// frame `at` on.
void MixIntoOutput(const float* lr, size_t frames, size_t at = 0);
/// Counts the flushes: blocks mixed between two flushes make one pass.
uint64_t SoundOutputPass();
/// True while a pass has frames not yet flushed.
bool OutputPending();
/// Makes room for a pending block of `frames` frames.
void ReserveOutput(size_t frames);
/// Writes the pending block (clipped to 16 bits) and starts a new one.
void FlushSoundOutput();

}  // namespace mtb
