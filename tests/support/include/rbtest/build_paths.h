// Where the build put what a test uses. rb_add_gtest sets RB_BUILD_DIR and
// RB_SOURCE_DIR for every test; without them the current folder is used.
#pragma once
#include <string>

namespace rbtest {

std::string BuildDir();
std::string SourceDir();
std::string PluginDir();      // the deliverables: <build>/plugins
std::string TestPluginDir();  // test-only plug-ins: <build>/testplugins
std::string RbhostPath();     // <build>/bin/rbhost

}  // namespace rbtest
