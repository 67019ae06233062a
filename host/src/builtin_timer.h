// The built-in Timer class (periodic Action events from the host loop) and
// App, whose shared DoEvents runs the loop.
#pragma once
#include "internal.h"

namespace rbhost {

void RegisterTimerClasses(Runtime::Impl& impl);

}  // namespace rbhost
