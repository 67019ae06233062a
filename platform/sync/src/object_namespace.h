// Names of kernel objects → lock files in the per-user runtime folder.
#pragma once
#include <optional>
#include <string>

#include "platform/files/files.h"

namespace platform::sync::detail {

struct ObjectPath {
    std::string path;  // the lock file
    std::string key;   // the name without its namespace prefix, as the file records it
};

// The lock file of `name`, its folder made and checked (ours, 0700, no link).
// nullopt with the Windows error otherwise.
std::optional<ObjectPath> PathForName(const char* name, files::DWORD& error);

}  // namespace platform::sync::detail
