// Names of kernel objects → lock files in the per-user runtime folder.
#pragma once
#include <optional>
#include <string>

#include "platform/files/files.h"

namespace platform::sync::detail {

struct ObjectPath {
    int folder;        // the checked folder, open (Folder's descriptor)
    std::string file;  // the lock file in it
    std::string key;   // the name without its namespace prefix
    bool hashed;       // the file is named by a hash of the key, which the file records
};

// The lock file of `name`, its folder made and checked (ours, 0700, no link).
// nullopt with the Windows error otherwise.
std::optional<ObjectPath> PathForName(const char* name, files::DWORD& error);

// The checked folder of the current settings, kept open; `again` checks it
// anew (a lock file could not be made in the one kept: it was removed).
// Callers serialise the calls (the mutex table's lock).
int Folder(bool again);

}  // namespace platform::sync::detail
