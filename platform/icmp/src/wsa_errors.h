// errno values in the Windows Sockets numbering the plug-ins report.
#pragma once
#include <cstdint>

namespace platform::icmp {

int32_t WsaErrorFromErrno(int error);

}  // namespace platform::icmp
