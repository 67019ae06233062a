// The file calls that plug-ins look up by name at run time ("KERNEL32"),
// entered in the system-entry table when the platform library loads.
#include "platform/files/files.h"
#include "platform/system_entries.h"

namespace platform::files {
namespace {

template <typename F>
void* Entry(F* function) {
    return reinterpret_cast<void*>(function);
}

const bool gEntered = [] {
    AddSystemEntry("kernel32", "CreateFileW", Entry(&CreateFileW));
    AddSystemEntry("kernel32", "CreateFileA", Entry(&CreateFileA));
    AddSystemEntry("kernel32", "GetCompressedFileSizeA", Entry(&GetCompressedFileSizeA));
    AddSystemEntry("kernel32", "GetFileAttributesA", Entry(&GetFileAttributesA));
    return true;
}();

}  // namespace
}  // namespace platform::files
