// Binds a parsed program to the runtime: resolves every name to a slot, a
// built-in, a script function or a runtime call, and declares the program's
// classes, interfaces and global methods to the runtime.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ast.h"
#include "code.h"

namespace rblang {

class Interp;

struct BoundProgram {
    Actions main;
    int mainSlots = 0;
    // The top-level variables (lower-case name, slot in Interp::globals, type),
    // for what carries them from one entry of `rbhost repl` to the next.
    struct TopLevel {
        std::string lower;
        int slot;
        TypeSpec type;
    };
    std::vector<TopLevel> topLevel;
    std::vector<std::unique_ptr<FunctionCode>> functions;
    std::vector<std::unique_ptr<ScriptClass>> classes;
};

// Throws SourceError. Plug-ins named by the program must be loaded first.
std::unique_ptr<BoundProgram> Bind(Interp& in, Program& program);

}  // namespace rblang
