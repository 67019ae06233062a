// Members of values as newer code writes them (s.Length, n.ToString,
// s.IndexOf): each is a built-in function that takes the value first.
#pragma once
#include <string>
#include <vector>

#include "builtin_functions.h"

namespace rblang {

// The member `lower` of a value of type t (Nil: not known until the program
// runs); null when that type has none of the name.
const Builtin* FindValueMember(const std::string& lower, rbhost::Type t);
// VarType(v) and IsNumeric(v), the global forms.
const Builtin* FindValueGlobal(const std::string& lower);
// Whether a Nil value (an empty Variant) may be given to this member.
bool TakesNil(const Builtin* b);
// Whether members of t are known before the program runs.
bool HasKnownMembers(rbhost::Type t);
// Members of t whose names are near `name`, for "did you mean".
std::vector<std::string> NearValueMembers(const std::string& name, rbhost::Type t);
// Names within two edits of `name` among `names`, nearest first.
std::vector<std::string> NearNames(const std::string& name, const std::vector<std::string>& names);

}  // namespace rblang
