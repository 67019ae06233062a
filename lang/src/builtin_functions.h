// The host language's built-in functions (Len, Mid, Str, Hex, DoEvents ...).
// Array built-ins (UBound, Split, Join, Array, Args) are bound specially.
#pragma once
#include <string>
#include <vector>

#include "code.h"

namespace rblang {

using BuiltinFn = Value (*)(Interp& in, std::vector<Value>& args);

struct Builtin {
    const char* name;
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
    bool pure;  // may be folded into a constant
};

const Builtin* FindBuiltin(const std::string& lower);
const std::vector<Builtin>& Builtins();

// Built-in namespaces reached as Name.Member: Encodings.UTF8 and friends.
bool FindNamespaceConstant(const std::string& ns, const std::string& member, Value& out);
bool IsBuiltinNamespace(const std::string& lower);

// Shared by the binder's array built-ins.
std::vector<std::string> SplitText(Interp& in, const Value& s, const Value& sep);
void WriteOut(Interp& in, const Value& v);  // Print

}  // namespace rblang
