// Right-angle turns in 8x8 blocks for processors with 256-bit integer
// vectors, chosen at run time; the same results as the 4x4 workers.
// Host-free.
#pragma once
#include <cstdint>

#include "core/effect_work.h"

namespace rotation {

// Whether the wide turns run: this processor has them and they are not off.
bool WideTurnsAvailable();
// With `off`, quarter turns take the 4x4 workers' own path everywhere, so
// that tests check both on one machine.
void SetWideTurnsOff(bool off);

// Destination rows first to end - 1 of a quarter turn, anticlockwise as
// Rotate90 turns (destination (i, j) from source (H - 1 - j, i)) or the
// other way as Rotate270 (from source (j, W - 1 - i)). Only where
// WideTurnsAvailable() says so.
void WideQuarterTurn(const RotateWork& w, int32_t first, int32_t end, bool likeRotate90);

}  // namespace rotation
