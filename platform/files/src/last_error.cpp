// The calling thread's last error, as GetLastError and SetLastError give it.
#include "platform/files/files.h"

namespace platform::files {
namespace {

thread_local DWORD tLastError = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD code) { tLastError = code; }

}  // namespace platform::files
