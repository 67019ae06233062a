// A string that would pass the host's 2 GiB limit raises OutOfMemoryException
// instead of becoming "". Needs about 3 GiB, so it runs with the soak tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "rbtest/rbhost_command.h"

TEST(BigStrings, ConcatenationPastTwoGiBRaises) {
    auto path = std::filesystem::temp_directory_path() / ("rbbig-" + std::to_string(getpid()) + ".rbs");
    std::ofstream(path) << "Dim s As String = \"x\"\n"
                           "For i As Integer = 1 To 30\n  s = s + s\nNext\n"
                           "Print LenB(s)\n"
                           "Try\n  s = s + s\n  Print \"no exception: \" + Str(LenB(s))\n"
                           "Catch err As OutOfMemoryException\n  Print \"OutOfMemoryException\"\nEnd Try\n";
    auto r = rbtest::RunRbhost("run " + path.string(), true);
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "1073741824\nOutOfMemoryException\n");
}
