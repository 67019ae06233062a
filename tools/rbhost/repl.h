#pragma once
#include <string>
#include <vector>

#include "rbhost/runtime.h"

namespace rbtool {

// `rbhost repl`: reads entries until the input ends or the program quits;
// returns the exit status (Quit's, or 2 when input without a terminal met errors).
int RunRepl(rbhost::Options options, const std::vector<std::string>& args);

}  // namespace rbtool
