#pragma once
#include <ostream>
#include <string>

#include "rbhost/runtime.h"

namespace rbtool {

// docs/reference/<Deliverable>.md: everything the plug-in registered, with
// its declarations, in registration order. Generated, so it cannot drift.
void PrintReferencePage(std::ostream& out, const rbhost::PluginInfo& plugin);

// `rbhost doc NAME`: the entries of every loaded plug-in named NAME (a class,
// Class.Member, or a member or global method name). False when none is.
bool PrintDocEntries(std::ostream& out, const rbhost::Runtime& rt, const std::string& name);

// Every name `doc` knows, for near-name messages.
std::vector<std::string> DocNames(const rbhost::Runtime& rt);

}  // namespace rbtool
