// What binder messages add so that they say what to do: the plug-in a
// missing class comes from, the members a mistyped name was meant as.
#pragma once
#include <string>
#include <vector>

#include "rbhost/near_names.h"
#include "rbhost/runtime.h"

namespace rblang {

// ": add #plugin "Name", which registers it" when a plug-in of the folder registers the class.
inline std::string MissingPlugin(rbhost::Runtime& rt, const std::string& className) {
    const std::string plugin = rt.pluginRegistering(className);
    return plugin.empty() ? "" : ": add #plugin \"" + plugin + "\", which registers it";
}

// ": did you mean X?" from the names given.
inline std::string NearOf(const std::string& name, const std::vector<std::string>& names) {
    auto near = rbhost::NearNames(name, names);
    return near.empty() ? "" : ": did you mean " + rbhost::JoinOr(near) + "?";
}

// ": did you mean X?" from the class's members.
inline std::string NearMembers(const rbhost::Runtime& rt, const std::string& cls, const std::string& name) {
    auto near = rbhost::NearNames(name, rt.memberNames(cls));
    return near.empty() ? "" : ": did you mean " + rbhost::JoinOr(near) + "?";
}

}  // namespace rblang
