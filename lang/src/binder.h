// Binds a parsed program to the runtime: resolves every name to a slot, a
// built-in, a script function or a runtime call, and declares the program's
// classes, interfaces and global methods to the runtime.
#pragma once
#include <memory>
#include <vector>

#include "ast.h"
#include "code.h"

namespace rblang {

class Interp;

struct BoundProgram {
    Actions main;
    int mainSlots = 0;
    std::vector<std::unique_ptr<FunctionCode>> functions;
    std::vector<std::unique_ptr<ScriptClass>> classes;
};

// Throws SourceError. Plug-ins named by the program must be loaded first.
std::unique_ptr<BoundProgram> Bind(Interp& in, Program& program);

}  // namespace rblang
