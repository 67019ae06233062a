// The rbhost command as tests run it, and what `rbhost inspect` lists.
#pragma once
#include <string>
#include <vector>

#include "rbtest/run_command.h"

namespace rbtest {

// Runs <build>/bin/rbhost with `args`, which are shell words as written.
CommandResult RunRbhost(const std::string& args, bool withStderr = false);

// `rbhost inspect --json [--host-version V] PLUGIN`: its output, "" when rbhost
// could not be run. PLUGIN is a deliverable name or a path.
std::string InspectJson(const std::string& plugin, const std::string& hostVersion = "");

// The classes and global methods `rbhost inspect PLUGIN` lists, in its order,
// each as "class Name" or "global Declaration"; empty when rbhost failed.
std::vector<std::string> InspectedRegistrations(const std::string& plugin);

}  // namespace rbtest
