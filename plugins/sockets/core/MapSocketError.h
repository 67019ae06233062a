// Windows Sockets error numbers to the plug-in's own error codes; numbers
// without a code give kTideInternalError (-1). Core: no host types.
#pragma once
#include <cstdint>

#include "core/TideErrorCodes.h"

namespace tidewire {

int32_t MapSocketError(int error);

}  // namespace tidewire
