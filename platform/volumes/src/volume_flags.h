// What a Linux file-system type means in Windows terms.
#pragma once
#include <string>

#include "platform/volumes/volumes.h"

namespace platform::volumes::detail {

// FILE_* capabilities of the type (the read-only flag comes from the mount).
DWORD FlagsOfType(const std::string& fsType);

// The name Windows would show: "NTFS", "FAT", "exFAT", else the Linux type.
std::string WindowsFileSystemName(const std::string& fsType);

// DRIVE_* of a mount: remote, RAM-backed, optical, removable or fixed.
uint32_t DriveTypeOf(const MountEntry& mount);

}  // namespace platform::volumes::detail
