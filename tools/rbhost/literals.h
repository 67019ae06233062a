// Argument literals of `rbhost call`.
#pragma once
#include <string>

#include "rbhost/runtime.h"

namespace rbtool {

// Throws std::invalid_argument with a message naming the literal.
rbhost::Value ParseLiteral(rbhost::Runtime& rt, const std::string& text);
uint32_t ParseEncodingCode(const std::string& text);

}  // namespace rbtool
