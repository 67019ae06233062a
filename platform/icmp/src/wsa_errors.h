// errno values in the Windows Sockets numbering the plug-ins report, the
// same numbering platform/net uses.
#pragma once
#include <cstdint>

namespace platform::icmp {

int32_t WsaErrorFromErrno(int error);

}  // namespace platform::icmp
