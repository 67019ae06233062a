// The plug-in's own error codes, each with its name and its message: the one
// list that the socket-error mapping, the posting sites and the message table
// (TideErrorToStringZPX) are made from. Core: no host types.
//
// Rows keep the message table's order. Two pairs of codes share a message
// (-3200 and -3212, -3235 and -3236).
#pragma once
#include <cstdint>

// X(name, code, message)
#define TIDE_ERROR_CODES(X) \
    X(NoError,                  0,     "No Error") \
    X(InternalError,            -1,    "Internal Error") \
    X(TransportUnavailable,     -2,    "Transport software unavailable") \
    X(AlreadyConnected,         -3,    "Socket already connected") \
    X(BadConnectionRequest,     -4,    "Bad Connection Request") \
    X(UnresolvedTarget,         -7,    "Couldn't resolve target address") \
    X(NotFound,                 -3201, "Not found.") \
    X(BadAddress,               -3150, "Bad Address.") \
    X(BadOption,                -3151, "Bad Option.") \
    X(AccessMissing,            -3152, "Missing access permission.") \
    X(DuplicateFound,           -3216, "Duplicate found.") \
    X(BadEndpoint,              -3153, "Bad endpoint error.") \
    X(NoAddress,                -3154, "No address specified.") \
    X(WrongState,               -3155, "Call issued in wrong state.") \
    X(NoSequence,               -3156, "Sequence specified doesn't exist.") \
    X(SystemError,              -3157, "A System error occured.") \
    X(LookError,                -3158, "A Look error occured.") \
    X(BadDataSize,              -3159, "An illegal amount of data was specified.") \
    X(BufferOverflow,           -3160, "Buffer overflow - buffer too small.") \
    X(FlowControlled,           -3161, "Endpoint is flow controlled.") \
    X(NoData,                   -3162, "No data available.") \
    X(NoDisconnect,             -3163, "No disconnection available.") \
    X(NoUnitDataError,          -3164, "No UDError avilable.") \
    X(BadFlag,                  -3165, "Bad flag specified.") \
    X(NoOrderlyRelease,         -3166, "No orderly release available.") \
    X(NotSupported,             -3167, "Command not supported.") \
    X(StateChanging,            -3168, "State is changing - retry later.") \
    X(BadStructureType,         -3169, "Bad structure allocation request.") \
    X(BadEndpointName,          -3170, "Unsupported endpoint name.") \
    X(BindQueueLength,          -3171, "Bind to used address with qlen > 0") \
    X(AddressBusy,              -3172, "Address already in use.") \
    X(ListenPending,            -3173, "Accept failed because of pending listen.") \
    X(IncompatibleEndpoint,     -3174, "Tried to accept incompatible endpoint.") \
    X(Unspecified,              -3178, "Unspecified error occured.") \
    X(CallAtInterrupt,          -3179, "Synchronous call at interrupt time.") \
    X(Cancelled,                -3180, "Command cancelled.") \
    X(NotPermitted,             -3200, "Permission denied.") \
    X(NoSuchResource,           -3202, "No such resource.") \
    X(Interrupted,              -3203, "Interrupted system service.") \
    X(IOError,                  -3204, "IO error.") \
    X(NoSuchDeviceOrAddress,    -3205, "No such device or address.") \
    X(BadReference,             -3208, "Bad reference number.") \
    X(TryLater,                 -3210, "Try operation later.") \
    X(NotEnoughMemory,          -3211, "Not enough memory.") \
    X(PermissionDenied,         -3212, "Permission denied.") \
    X(FaultyAddress,            -3213, "Bad address.") \
    X(DeviceBusy,               -3215, "Device or resource busy.") \
    X(NoSuchDevice,             -3218, "No such device.") \
    X(InvalidArgument,          -3221, "Invalid argument.") \
    X(NotCharacterDevice,       -3224, "Not a characted device.") \
    X(BrokenPipe,               -3231, "Broken pipe.") \
    X(MessageTooLargeForStream, -3233, "Message size too large for STREAM.") \
    X(WouldDeadlock,            -3235, "Call aborted, would block and cause deadlock.") \
    X(WouldBlockDeadlock,       -3236, "Call aborted, would block and cause deadlock.") \
    X(NotASocket,               -3237, "Socket operation on non-socket.") \
    X(DestinationRequired,      -3238, "Destination address required.") \
    X(MessageTooLong,           -3239, "Message too long.") \
    X(WrongProtocol,            -3240, "Wrong protocol for socket.") \
    X(ProtocolUnavailable,      -3241, "Protocol not available.") \
    X(ProtocolNotSupported,     -3242, "Protocol not supported.") \
    X(SocketTypeNotSupported,   -3243, "Socket type not supported.") \
    X(OperationNotSupported,    -3244, "Operation not supported on socket.") \
    X(AddressInUse,             -3247, "Address in use.") \
    X(AddressNotAvailable,      -3248, "Can't assign requested address.") \
    X(NetworkDown,              -3249, "Network down.") \
    X(NetworkUnreachable,       -3250, "Network unreachable.") \
    X(NetworkReset,             -3251, "Network dropped connection.") \
    X(ConnectionAborted,        -3252, "Connection aborted.") \
    X(ConnectionReset,          -3253, "Connection reset by peer.") \
    X(NoBufferSpace,            -3254, "No buffer space available.") \
    X(IsConnected,              -3255, "Socket is already connected.") \
    X(NotConnected,             -3256, "Socket is not connected.") \
    X(ShutDown,                 -3257, "Can't send after socket closed.") \
    X(TooManyReferences,        -3258, "Too many references, unable to splice.") \
    X(TimedOut,                 -3259, "Connection timed out.") \
    X(ConnectionRefused,        -3260, "Connection refused.") \
    X(HostDown,                 -3261, "Host is down.") \
    X(HostUnreachable,          -3262, "Host is unreachable - No route to host.")

namespace tidewire {

enum TideErrorCode : int32_t {
#define TIDE_ERROR_ENUM(name, code, message) kTide##name = code,
    TIDE_ERROR_CODES(TIDE_ERROR_ENUM)
#undef TIDE_ERROR_ENUM
};

}  // namespace tidewire
