// errno in the Windows numbering, translated in one place, and the small
// helpers every call uses to report.
#pragma once
#include "platform/files/files.h"

namespace platform::files::detail {

DWORD ErrorFromErrno(int error);

// Sets the last error and gives the failure value of the call.
inline BOOL Fail(DWORD code) {
    SetLastError(code);
    return 0;
}
inline BOOL FailErrno(int error) { return Fail(ErrorFromErrno(error)); }

// A path that cannot be found: ERROR_PATH_NOT_FOUND when its folder is
// missing too, as Windows tells the two apart.
DWORD MissingPathError(const char* name);

}  // namespace platform::files::detail
