#pragma once
#include <ostream>

#include "rbhost/runtime.h"

namespace rbtool {

void PrintInspection(std::ostream& out, const rbhost::Runtime& rt, const rbhost::PluginInfo& plugin, bool json);

}  // namespace rbtool
