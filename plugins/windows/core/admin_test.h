// Whether the user is an administrator: the token of the thread (or else the
// process) holds the built-in Administrators group, enabled and not only for
// denying access. The security calls are looked up by name at each test.
#pragma once
#include <functional>

namespace windows {

using EntryLookup = std::function<void*(const char* library, const char* entry)>;

// False when the library, an entry or the token is missing.
bool IsAdministrator(const EntryLookup& lookup);

}  // namespace windows
