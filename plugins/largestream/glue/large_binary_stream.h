// The host classes LargeBinaryStreamZPX and ResStreamZPX.
#pragma once
#include "core/member_selection.h"
#include "platform/files/files.h"
#include "rbsdk/values.h"

namespace largestream {

// Registers both classes with the members `selection` keeps.
void RegisterStreamClasses(const MemberSelection& selection);

// A new stream object over `handle` (which it takes over), or nil; the
// handle is closed when no object could be made.
HostObject NewLargeBinaryStream(platform::files::HANDLE handle, bool canWrite);

}  // namespace largestream
