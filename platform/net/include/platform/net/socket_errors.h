// Windows Sockets error numbers, as this layer reports them, and the one
// translation of errno into them.
#pragma once

namespace platform::net {

enum SocketErrorNumber : int {
    kErrNotEnoughMemory = 12,
    kErrInterrupted = 10004,
    kErrBadHandle = 10009,
    kErrAccessDenied = 10013,
    kErrBadAddressArgument = 10014,
    kErrInvalidArgument = 10022,
    kErrTooManySockets = 10024,
    kErrWouldBlock = 10035,
    kErrInProgress = 10036,
    kErrAlready = 10037,
    kErrNotSocket = 10038,
    kErrDestinationRequired = 10039,
    kErrMessageSize = 10040,
    kErrProtocolType = 10041,
    kErrNoProtocolOption = 10042,
    kErrProtocolNotSupported = 10043,
    kErrSocketTypeNotSupported = 10044,
    kErrOperationNotSupported = 10045,
    kErrFamilyNotSupported = 10046,
    kErrAddressFamilyNotSupported = 10047,
    kErrAddressInUse = 10048,
    kErrAddressNotAvailable = 10049,
    kErrNetworkDown = 10050,
    kErrNetworkUnreachable = 10051,
    kErrNetworkReset = 10052,
    kErrConnectionAborted = 10053,
    kErrConnectionReset = 10054,
    kErrNoBufferSpace = 10055,
    kErrIsConnected = 10056,
    kErrNotConnected = 10057,
    kErrShutDown = 10058,
    kErrTooManyReferences = 10059,
    kErrTimedOut = 10060,
    kErrConnectionRefused = 10061,
    kErrLoop = 10062,
    kErrNameTooLong = 10063,
    kErrHostDown = 10064,
    kErrHostUnreachable = 10065,
    kErrSystemNotReady = 10091,
    kErrDisconnected = 10101,
    kErrSystemCallFailure = 10107,
    kErrHostNotFound = 11001,
    kErrTryAgain = 11002,
    kErrNoRecovery = 11003,
    kErrNoData = 11004,
};

// The call an errno value came from, for the conditions Windows Sockets
// numbers differently by call.
enum class ErrorContext {
    Any,       // every call not named below
    Datagram,  // a send or receive on a datagram socket
};

// A POSIX errno value in the numbering above, the one translation for every
// socket this layer opens (streams, datagrams, ICMP echo); values without a
// counterpart give kErrSystemCallFailure.
int SocketErrorFromErrno(int error, ErrorContext context = ErrorContext::Any);

}  // namespace platform::net
