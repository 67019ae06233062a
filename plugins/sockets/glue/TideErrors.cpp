#include "glue/TideErrors.h"

#include <cstring>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"

namespace tidewire {
namespace {

// Messages of the codes the socket classes report, in a fixed order; each
// row keeps its message string once made. The first row of a code wins.
struct ErrorRow {
    int32_t code;
    const char* message;
    HostString made;
};

ErrorRow gErrors[] = {
    {0, "No Error", nullptr},
    {-1, "Internal Error", nullptr},
    {-2, "Transport software unavailable", nullptr},
    {-3, "Socket already connected", nullptr},
    {-4, "Bad Connection Request", nullptr},
    {-7, "Couldn't resolve target address", nullptr},
    {-3201, "Not found.", nullptr},
    {-3150, "Bad Address.", nullptr},
    {-3151, "Bad Option.", nullptr},
    {-3152, "Missing access permission.", nullptr},
    {-3216, "Duplicate found.", nullptr},
    {-3153, "Bad endpoint error.", nullptr},
    {-3154, "No address specified.", nullptr},
    {-3155, "Call issued in wrong state.", nullptr},
    {-3156, "Sequence specified doesn't exist.", nullptr},
    {-3157, "A System error occured.", nullptr},
    {-3158, "A Look error occured.", nullptr},
    {-3159, "An illegal amount of data was specified.", nullptr},
    {-3160, "Buffer overflow - buffer too small.", nullptr},
    {-3161, "Endpoint is flow controlled.", nullptr},
    {-3162, "No data available.", nullptr},
    {-3163, "No disconnection available.", nullptr},
    {-3164, "No UDError avilable.", nullptr},
    {-3165, "Bad flag specified.", nullptr},
    {-3166, "No orderly release available.", nullptr},
    {-3167, "Command not supported.", nullptr},
    {-3168, "State is changing - retry later.", nullptr},
    {-3169, "Bad structure allocation request.", nullptr},
    {-3170, "Unsupported endpoint name.", nullptr},
    {-3171, "Bind to used address with qlen > 0", nullptr},
    {-3172, "Address already in use.", nullptr},
    {-3173, "Accept failed because of pending listen.", nullptr},
    {-3174, "Tried to accept incompatible endpoint.", nullptr},
    {-3178, "Unspecified error occured.", nullptr},
    {-3179, "Synchronous call at interrupt time.", nullptr},
    {-3180, "Command cancelled.", nullptr},
    {-3200, "Permission denied.", nullptr},
    {-3202, "No such resource.", nullptr},
    {-3203, "Interrupted system service.", nullptr},
    {-3204, "IO error.", nullptr},
    {-3205, "No such device or address.", nullptr},
    {-3208, "Bad reference number.", nullptr},
    {-3210, "Try operation later.", nullptr},
    {-3211, "Not enough memory.", nullptr},
    {-3212, "Permission denied.", nullptr},
    {-3213, "Bad address.", nullptr},
    {-3215, "Device or resource busy.", nullptr},
    {-3218, "No such device.", nullptr},
    {-3221, "Invalid argument.", nullptr},
    {-3224, "Not a characted device.", nullptr},
    {-3231, "Broken pipe.", nullptr},
    {-3233, "Message size too large for STREAM.", nullptr},
    {-3235, "Call aborted, would block and cause deadlock.", nullptr},
    {-3236, "Call aborted, would block and cause deadlock.", nullptr},
    {-3237, "Socket operation on non-socket.", nullptr},
    {-3238, "Destination address required.", nullptr},
    {-3239, "Message too long.", nullptr},
    {-3240, "Wrong protocol for socket.", nullptr},
    {-3241, "Protocol not available.", nullptr},
    {-3242, "Protocol not supported.", nullptr},
    {-3243, "Socket type not supported.", nullptr},
    {-3244, "Operation not supported on socket.", nullptr},
    {-3247, "Address in use.", nullptr},
    {-3248, "Can't assign requested address.", nullptr},
    {-3249, "Network down.", nullptr},
    {-3250, "Network unreachable.", nullptr},
    {-3251, "Network dropped connection.", nullptr},
    {-3252, "Connection aborted.", nullptr},
    {-3253, "Connection reset by peer.", nullptr},
    {-3254, "No buffer space available.", nullptr},
    {-3255, "Socket is already connected.", nullptr},
    {-3256, "Socket is not connected.", nullptr},
    {-3257, "Can't send after socket closed.", nullptr},
    {-3258, "Too many references, unable to splice.", nullptr},
    {-3259, "Connection timed out.", nullptr},
    {-3260, "Connection refused.", nullptr},
    {-3261, "Host is down.", nullptr},
    {-3262, "Host is unreachable - No route to host.", nullptr},
};

HostString Ascii(const char* text) {
    return bridge::BuildHostString(text, static_cast<int32_t>(std::strlen(text)), rbsdk::kEncodingASCII);
}

HostString TideErrorToString(int32_t errCode) {
    for (ErrorRow& row : gErrors) {
        if (row.code != errCode) continue;
        if (!row.made) row.made = Ascii(row.message);  // the row keeps this reference
        if (row.made) bridge::REALLockString(row.made);
        return row.made;
    }
    return Ascii("Unknown error.");
}

MethodDefinition gErrorMethods[] = {
    {reinterpret_cast<void*>(&TideErrorToString), nullptr, "TideErrorToStringZPX(errCode as Integer) as String", 0},
};

}  // namespace

void RegisterErrorMessages() { bridge::RegisterGlobalMethods(gErrorMethods); }

}  // namespace tidewire
