// What the attribute and search calls share: one stat with the inode flags,
// turned into Windows attributes and sizes.
#pragma once
#include <sys/stat.h>

#include <cstdint>

#include "platform/files/files.h"

namespace platform::files::detail {

struct FileFacts {
    struct stat st {};
    bool compressed = false;
    bool encrypted = false;
    bool immutable = false;
};

// Facts of the named file (symbolic links followed); false with errno set.
bool ReadFacts(const char* name, FileFacts* facts);

// FILE_ATTRIBUTE_* of a file named `leaf` (the last component of its path).
DWORD AttributesOf(const FileFacts& facts, const char* leaf);

// The length Windows reports: 0 for a folder.
int64_t LengthOf(const FileFacts& facts);

FILETIME FileTimeOf(const struct timespec& t);

}  // namespace platform::files::detail
