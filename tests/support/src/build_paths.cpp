// Paths into the build, from the environment rb_add_gtest gives each test.
#include "rbtest/build_paths.h"

#include <cstdlib>

namespace rbtest {
namespace {

std::string FromEnvironment(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : ".";
}

}  // namespace

std::string BuildDir() { return FromEnvironment("RB_BUILD_DIR"); }
std::string SourceDir() { return FromEnvironment("RB_SOURCE_DIR"); }
std::string PluginDir() { return BuildDir() + "/plugins"; }
std::string TestPluginDir() { return BuildDir() + "/testplugins"; }
std::string RbhostPath() { return BuildDir() + "/bin/rbhost"; }

}  // namespace rbtest
