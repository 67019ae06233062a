// `rbhost run`: runs a host program (.rbs) with the plug-ins it names.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace rbhost {
class Runtime;
}

namespace rblang {

// argv starts after "run": [--host-version V] [--plugins DIR] [--all] [--pictures-top-down]
// [--pictures-packed] program.rbs [args].
// Returns the exit status: 0; 1 after an uncaught exception; 2 for an error
// in the program or the command line; or what the program passed to Quit.
int RunCommand(int argc, char** argv);

// Parses, binds and runs a program with an existing runtime, loading the
// plug-ins it names. Errors go to `err`.
int RunFile(rbhost::Runtime& rt, const std::string& path, const std::vector<std::string>& args, std::ostream& err);

}  // namespace rblang
