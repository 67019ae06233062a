// The security calls that plug-ins look up by name at run time
// ("advapi32.dll"), entered when the platform library loads.
#include "platform/security/security.h"
#include "platform/system_entries.h"

namespace platform::security {
namespace {

template <typename F>
void* Entry(F* function) {
    return reinterpret_cast<void*>(function);
}

const bool gEntered = [] {
    AddSystemEntry("advapi32", "OpenThreadToken", Entry(&OpenThreadToken));
    AddSystemEntry("advapi32", "OpenProcessToken", Entry(&OpenProcessToken));
    AddSystemEntry("advapi32", "GetTokenInformation", Entry(&GetTokenInformation));
    AddSystemEntry("advapi32", "AllocateAndInitializeSid", Entry(&AllocateAndInitializeSid));
    AddSystemEntry("advapi32", "EqualSid", Entry(&EqualSid));
    AddSystemEntry("advapi32", "FreeSid", Entry(&FreeSid));
    AddSystemEntry("kernel32", "CloseHandle", Entry(&CloseHandle));
    return true;
}();

}  // namespace
}  // namespace platform::security
