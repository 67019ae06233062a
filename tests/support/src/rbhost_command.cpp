// Running rbhost from a test and reading its inspect listing.
#include "rbtest/rbhost_command.h"

#include <algorithm>

#include "rbtest/build_paths.h"

namespace rbtest {

CommandResult RunRbhost(const std::string& args, bool withStderr) {
    return RunCommand(RbhostPath() + " " + args + (withStderr ? " 2>&1" : ""));
}

std::string InspectJson(const std::string& plugin, const std::string& hostVersion) {
    const std::string version = hostVersion.empty() ? "" : " --host-version " + hostVersion;
    const CommandResult r = RunRbhost("inspect --json" + version + " " + plugin);
    return r.status < 0 ? std::string() : r.out;
}

std::vector<std::string> InspectedRegistrations(const std::string& plugin) {
    const CommandResult r = RunRbhost("inspect " + plugin);
    if (r.status != 0) return {};
    std::vector<std::string> top;
    size_t at = 0;
    while (at < r.out.size()) {
        const size_t end = std::min(r.out.find('\n', at), r.out.size());
        std::string l = r.out.substr(at, end - at);
        at = end + 1;
        if (l.rfind("global ", 0) != 0 && l.rfind("class ", 0) != 0) continue;
        l = l.substr(0, std::min(l.find(" ["), l.find(" (")));
        while (!l.empty() && l.back() == ' ') l.pop_back();
        top.push_back(l);
    }
    return top;
}

}  // namespace rbtest
