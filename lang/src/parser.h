// Parses a host program into its syntax tree; throws SourceError naming the
// file, line and column and what was expected.
#pragma once
#include <string>
#include <string_view>

#include "ast.h"

namespace rblang {

Program Parse(std::string_view source, const std::string& file);

// True for words that cannot name a variable, function or class.
bool IsReservedWord(const std::string& lower);

}  // namespace rblang
