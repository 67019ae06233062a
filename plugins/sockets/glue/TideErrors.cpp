// TideErrorToStringZPX: the message of every code in TIDE_ERROR_CODES.
#include "glue/TideErrors.h"

#include <cstring>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "core/TideErrorCodes.h"

namespace tidewire {
namespace {

// Each row keeps its message string once made. The first row of a code wins.
struct ErrorRow {
    int32_t code;
    const char* message;
    HostString made;
};

ErrorRow gErrors[] = {
#define TIDE_ERROR_ROW(name, code, message) {code, message, nullptr},
    TIDE_ERROR_CODES(TIDE_ERROR_ROW)
#undef TIDE_ERROR_ROW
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
    {bridge::Fn(&TideErrorToString), nullptr, "TideErrorToStringZPX(errCode as Integer) as String", 0},
};

}  // namespace

void RegisterErrorMessages() { bridge::RegisterGlobalMethods(gErrorMethods); }

}  // namespace tidewire
