// A shell command as tests run it: its standard output read to the end and
// its exit status.
#pragma once
#include <string>

namespace rbtest {

struct CommandResult {
    std::string out;  // standard output (and standard error when the command sends it there)
    int status = -1;  // exit status; -1 when it could not run or did not exit
};

// Runs `command` through /bin/sh; the words are the shell's as written.
CommandResult RunCommand(const std::string& command);

// The standard output alone ("" when the command could not run).
std::string CommandOutput(const std::string& command);

// The output without its trailing line breaks, for commands that print one value.
std::string CommandLine(const std::string& command);

}  // namespace rbtest
