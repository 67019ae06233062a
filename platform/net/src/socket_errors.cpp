// errno to Windows Sockets numbering, for every call of this layer.
#include "platform/net/socket_errors.h"

#include <cerrno>

namespace platform::net {

int SocketErrorFromErrno(int error, ErrorContext context) {
    // Linux reports an ICMP port-unreachable answer to an earlier datagram as
    // a refused connection; Windows reports it as a reset, on send and receive.
    if (context == ErrorContext::Datagram && error == ECONNREFUSED) return kErrConnectionReset;
    switch (error) {
        case 0: return 0;
        case ENOMEM: return kErrNotEnoughMemory;
        case EINTR: return kErrInterrupted;
        // A descriptor that is not open stands for a handle that names no
        // socket: Windows says "not a socket" there, never "bad file handle".
        case EBADF: return kErrNotSocket;
        case EACCES:
        case EPERM: return kErrAccessDenied;
        case EFAULT: return kErrBadAddressArgument;
        case EINVAL: return kErrInvalidArgument;
        case EMFILE:
        case ENFILE: return kErrTooManySockets;
        case EAGAIN: return kErrWouldBlock;
        // Only a non-blocking connect under way gives EINPROGRESS, and Windows
        // reports that as "would block"; its "in progress" means another
        // blocking call is running, which cannot happen here.
        case EINPROGRESS: return kErrWouldBlock;
        case EALREADY: return kErrAlready;
        case ENOTSOCK: return kErrNotSocket;
        case EDESTADDRREQ: return kErrDestinationRequired;
        case EMSGSIZE: return kErrMessageSize;
        case EPROTOTYPE: return kErrProtocolType;
        case ENOPROTOOPT: return kErrNoProtocolOption;
        case EPROTONOSUPPORT: return kErrProtocolNotSupported;
        case ESOCKTNOSUPPORT: return kErrSocketTypeNotSupported;
        case EOPNOTSUPP: return kErrOperationNotSupported;
        case EPFNOSUPPORT: return kErrFamilyNotSupported;
        case EAFNOSUPPORT: return kErrAddressFamilyNotSupported;
        case EADDRINUSE: return kErrAddressInUse;
        case EADDRNOTAVAIL: return kErrAddressNotAvailable;
        case ENETDOWN: return kErrNetworkDown;
        case ENETUNREACH: return kErrNetworkUnreachable;
        case ENETRESET: return kErrNetworkReset;
        case ECONNABORTED: return kErrConnectionAborted;
        case ECONNRESET:
        case EPIPE: return kErrConnectionReset;  // the peer is gone; see Send for local shutdown
        case ENOBUFS: return kErrNoBufferSpace;
        case EISCONN: return kErrIsConnected;
        case ENOTCONN: return kErrNotConnected;
        case ESHUTDOWN: return kErrShutDown;
        case ETOOMANYREFS: return kErrTooManyReferences;
        case ETIMEDOUT: return kErrTimedOut;
        case ECONNREFUSED: return kErrConnectionRefused;
        case ELOOP: return kErrLoop;
        case ENAMETOOLONG: return kErrNameTooLong;
        case EHOSTDOWN: return kErrHostDown;
        case EHOSTUNREACH: return kErrHostUnreachable;
        default: return kErrSystemCallFailure;
    }
}

}  // namespace platform::net
