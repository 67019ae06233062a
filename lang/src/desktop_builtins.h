// What programs written for the desktop reach for first: MsgBox,
// System.DebugLog, RGB/HSV/CMY and the channels of a colour.
#pragma once
#include <string>

#include "builtin_functions.h"

namespace rblang {

const Builtin* FindDesktopBuiltin(const std::string& lower);  // MsgBox, RGB, HSV, CMY
const Builtin* FindSystemMember(const std::string& lower);    // System.DebugLog ...
const Builtin* FindColorMember(const std::string& lower);     // c.Red, c.Green ...

}  // namespace rblang
