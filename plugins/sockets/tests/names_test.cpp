// Name lookups answered from /etc/hosts, and the error messages. Lookups that
// would need a name server are in names_isolated_test.cpp.
#include <gtest/gtest.h>

#include "socket_host.h"

using namespace sockettest;

TEST(NameResolution, NamesFromTheHostsFile) {
    Value a = Global("DomainNameToAddressZPX", {Value::Text("localhost")});
    EXPECT_EQ(Bytes(a), "127.0.0.1");
    EXPECT_EQ(a.asStr().encoding(), 0x0600u);
    Value n = Global("AddressToDomainNameZPX", {Value::Text("127.0.0.1")});
    EXPECT_EQ(Bytes(n), "localhost");
    EXPECT_EQ(n.asStr().encoding(), 0x0600u);
}

TEST(NameResolution, DottedAddressesComeBackCanonicalWithoutALookup) {
    const char* cases[][2] = {
        {"127.0.0.1", "127.0.0.1"}, {"10.1.2.3", "10.1.2.3"}, {"127.1", "127.0.0.1"},
        {"0x7f.0.0.1", "127.0.0.1"}, {"010.0.0.1", "8.0.0.1"}, {"3232235777", "192.168.1.1"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(Bytes(Global("DomainNameToAddressZPX", {Value::Text(in)})), out) << in;
}

TEST(TideErrors, EveryMessageOfTheTable) {
    struct Row {
        int32_t code;
        const char* message;
    } rows[] = {
        {0, "No Error"},
        {-1, "Internal Error"},
        {-2, "Transport software unavailable"},
        {-3, "Socket already connected"},
        {-4, "Bad Connection Request"},
        {-7, "Couldn't resolve target address"},
        {-3201, "Not found."},
        {-3150, "Bad Address."},
        {-3151, "Bad Option."},
        {-3152, "Missing access permission."},
        {-3216, "Duplicate found."},
        {-3153, "Bad endpoint error."},
        {-3154, "No address specified."},
        {-3155, "Call issued in wrong state."},
        {-3156, "Sequence specified doesn't exist."},
        {-3157, "A System error occured."},
        {-3158, "A Look error occured."},
        {-3159, "An illegal amount of data was specified."},
        {-3160, "Buffer overflow - buffer too small."},
        {-3161, "Endpoint is flow controlled."},
        {-3162, "No data available."},
        {-3163, "No disconnection available."},
        {-3164, "No UDError avilable."},
        {-3165, "Bad flag specified."},
        {-3166, "No orderly release available."},
        {-3167, "Command not supported."},
        {-3168, "State is changing - retry later."},
        {-3169, "Bad structure allocation request."},
        {-3170, "Unsupported endpoint name."},
        {-3171, "Bind to used address with qlen > 0"},
        {-3172, "Address already in use."},
        {-3173, "Accept failed because of pending listen."},
        {-3174, "Tried to accept incompatible endpoint."},
        {-3178, "Unspecified error occured."},
        {-3179, "Synchronous call at interrupt time."},
        {-3180, "Command cancelled."},
        {-3200, "Permission denied."},
        {-3202, "No such resource."},
        {-3203, "Interrupted system service."},
        {-3204, "IO error."},
        {-3205, "No such device or address."},
        {-3208, "Bad reference number."},
        {-3210, "Try operation later."},
        {-3211, "Not enough memory."},
        {-3212, "Permission denied."},
        {-3213, "Bad address."},
        {-3215, "Device or resource busy."},
        {-3218, "No such device."},
        {-3221, "Invalid argument."},
        {-3224, "Not a characted device."},
        {-3231, "Broken pipe."},
        {-3233, "Message size too large for STREAM."},
        {-3235, "Call aborted, would block and cause deadlock."},
        {-3236, "Call aborted, would block and cause deadlock."},
        {-3237, "Socket operation on non-socket."},
        {-3238, "Destination address required."},
        {-3239, "Message too long."},
        {-3240, "Wrong protocol for socket."},
        {-3241, "Protocol not available."},
        {-3242, "Protocol not supported."},
        {-3243, "Socket type not supported."},
        {-3244, "Operation not supported on socket."},
        {-3247, "Address in use."},
        {-3248, "Can't assign requested address."},
        {-3249, "Network down."},
        {-3250, "Network unreachable."},
        {-3251, "Network dropped connection."},
        {-3252, "Connection aborted."},
        {-3253, "Connection reset by peer."},
        {-3254, "No buffer space available."},
        {-3255, "Socket is already connected."},
        {-3256, "Socket is not connected."},
        {-3257, "Can't send after socket closed."},
        {-3258, "Too many references, unable to splice."},
        {-3259, "Connection timed out."},
        {-3260, "Connection refused."},
        {-3261, "Host is down."},
        {-3262, "Host is unreachable - No route to host."},
    };
    for (const Row& r : rows) {
        Value s = Global("TideErrorToStringZPX", {Value::Integer(r.code)});
        EXPECT_EQ(Bytes(s), r.message) << r.code;
        EXPECT_EQ(s.asStr().encoding(), 0x0600u) << r.code;
    }
}

TEST(TideErrors, UnknownCodesAndTheSameStringTwice) {
    for (int32_t code : {1, 10061, 12, -3206, -99999, 2147483647}) {
        Value s = Global("TideErrorToStringZPX", {Value::Integer(code)});
        EXPECT_EQ(Bytes(s), "Unknown error.") << code;
        EXPECT_EQ(s.asStr().encoding(), 0x0600u);
    }
    Value first = Global("TideErrorToStringZPX", {Value::Integer(-3253)});
    Value second = Global("TideErrorToStringZPX", {Value::Integer(-3253)});
    EXPECT_EQ(first.asStr().get(), second.asStr().get());  // made once, kept
    Value u1 = Global("TideErrorToStringZPX", {Value::Integer(4242)});
    Value u2 = Global("TideErrorToStringZPX", {Value::Integer(4242)});
    EXPECT_NE(u1.asStr().get(), u2.asStr().get());  // a new string each time
}
