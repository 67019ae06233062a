// The Bitwise module (Bitwise.BitAnd, ShiftLeft ...) and REALbasic's global
// BitwiseAnd, BitwiseOr and BitwiseXor. They work on UInt64 and give UInt64.
#pragma once
#include <string>

#include "builtin_functions.h"

namespace rblang {

// qualified: reached as Bitwise.Name; else a global name.
const Builtin* FindBitwise(const std::string& lower, bool qualified);

}  // namespace rblang
