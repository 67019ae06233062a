// Both path forms, the buffer-size protocol, missing paths and the entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/paths/paths.h"
#include "platform/system_entries.h"

namespace {

namespace p = platform::paths;
namespace f = platform::files;

TEST(PathForms, AnExistingPathIsItsOwnShortAndLongForm) {
    for (auto* form : {&p::GetShortPathNameA, &p::GetLongPathNameA}) {
        char buffer[1024];
        EXPECT_EQ(form("/tmp", buffer, 1023), 4u);
        EXPECT_STREQ(buffer, "/tmp");
        // Too small: the size needed with its zero, nothing written.
        char small[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(form("/tmp", small, sizeof small), 5u);
        EXPECT_EQ(small[0], 'x');
    }
}

TEST(PathForms, MissingPathsFailAsOnWindows) {
    char buffer[64];
    EXPECT_EQ(p::GetShortPathNameA("/tmp/no-such-file-here", buffer, sizeof buffer), 0u);
    EXPECT_EQ(f::GetLastError(), f::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(p::GetLongPathNameA("/no/such/folder/file", buffer, sizeof buffer), 0u);
    EXPECT_EQ(f::GetLastError(), f::ERROR_PATH_NOT_FOUND);
}

TEST(PathForms, PlugInsFindThemInKernel32) {
    const auto lib = platform::LoadLibraryByName("KERNEL32");
    EXPECT_EQ(platform::LookupLibraryEntry(lib, "GetShortPathNameA"), reinterpret_cast<void*>(&p::GetShortPathNameA));
    EXPECT_EQ(platform::LookupLibraryEntry(lib, "GetLongPathNameA"), reinterpret_cast<void*>(&p::GetLongPathNameA));
}

}  // namespace
