// The one translation from Windows Sockets numbering to the plug-in's codes.
#include "core/MapSocketError.h"

#include "platform/net/socket_errors.h"

namespace tidewire {

int32_t MapSocketError(int error) {
    namespace net = platform::net;
    switch (error) {
        case net::kErrNotEnoughMemory: return kTideNotEnoughMemory;
        case net::kErrAddressInUse: return kTideAddressInUse;
        // Host code has always seen "Bad address." here, not kTideAddressNotAvailable.
        case net::kErrAddressNotAvailable: return kTideFaultyAddress;
        case net::kErrMessageSize: return kTideMessageTooLong;  // a datagram larger than UDP carries
        case net::kErrNetworkDown: return kTideNetworkDown;
        case net::kErrNetworkUnreachable: return kTideNetworkUnreachable;
        case net::kErrNetworkReset: return kTideNetworkReset;
        case net::kErrConnectionAborted: return kTideConnectionAborted;
        case net::kErrConnectionReset: return kTideConnectionReset;
        case net::kErrNoBufferSpace: return kTideNotEnoughMemory;  // not kTideNoBufferSpace, likewise
        case net::kErrTimedOut: return kTideTimedOut;
        case net::kErrConnectionRefused: return kTideConnectionRefused;
        case net::kErrHostDown: return kTideHostDown;
        case net::kErrHostUnreachable: return kTideHostUnreachable;
        case net::kErrHostNotFound: return kTideUnresolvedTarget;
        case net::kErrNoData: return kTideUnresolvedTarget;
        case net::kErrBadAddressArgument: return kTideBadOption;
        default: return kTideInternalError;
    }
}

}  // namespace tidewire
