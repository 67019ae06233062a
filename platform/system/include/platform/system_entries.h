// The system libraries and entries that plug-ins may look up by name at run
// time. Services of the platform layer add their entries to the table; a
// lookup finds only what was added.
#pragma once
#include <cstdint>

namespace platform {

using LibraryHandle = uint32_t;  // 0 means none

// Case-insensitive library name ("shell32.dll" or "shell32"); 0 when the
// table has no entry of that library. Handles stay valid for the process.
LibraryHandle LoadLibraryByName(const char* libraryName);

// The entry's address, or null when the library has no such entry.
void* LookupLibraryEntry(LibraryHandle library, const char* entryName);

// Adds an entry; later additions of the same name replace earlier ones.
void AddSystemEntry(const char* libraryName, const char* entryName, void* address);

}  // namespace platform
