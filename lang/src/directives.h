// #If / #ElseIf / #Else / #EndIf and #Pragma, applied to the tokens before
// parsing: the lines of branches not taken are dropped, so the same rules hold
// at the top level and inside methods.
#pragma once
#include <string>
#include <vector>

#include "lexer.h"

namespace rblang {

void ApplyDirectives(std::vector<Token>& toks, const std::string& file);
// TargetLinux, DebugBuild, RBVersion ... as constants of the program too.
bool TargetConstant(const std::string& lower, double& value, bool& isVersion);

}  // namespace rblang
