#include "core/MapSocketError.h"

#include "platform/net/socket_errors.h"

namespace tidewire {

int32_t MapSocketError(int error) {
    using namespace platform::net;
    switch (error) {
        case kErrNotEnoughMemory: return -3211;
        case kErrAddressInUse: return -3247;
        case kErrAddressNotAvailable: return -3213;
        case kErrNetworkDown: return -3249;
        case kErrNetworkUnreachable: return -3250;
        case kErrNetworkReset: return -3251;
        case kErrConnectionAborted: return -3252;
        case kErrConnectionReset: return -3253;
        case kErrNoBufferSpace: return -3211;
        case kErrTimedOut: return -3259;
        case kErrConnectionRefused: return -3260;
        case kErrHostDown: return -3261;
        case kErrHostUnreachable: return -3262;
        case kErrHostNotFound: return -7;
        case kErrNoData: return -7;
        case kErrBadAddressArgument: return -3151;
        default: return -1;
    }
}

}  // namespace tidewire
