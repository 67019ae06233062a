#include "rbtest/run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace rbtest {

CommandResult RunCommand(const std::string& command) {
    CommandResult r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string CommandOutput(const std::string& command) { return RunCommand(command).out; }

std::string CommandLine(const std::string& command) {
    std::string out = CommandOutput(command);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace rbtest
