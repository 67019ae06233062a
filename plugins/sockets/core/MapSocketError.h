// Windows Sockets error numbers to the plug-in's own error codes; numbers
// without a code give -1.
#pragma once
#include <cstdint>

namespace tidewire {

int32_t MapSocketError(int error);

}  // namespace tidewire
