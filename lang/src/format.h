// Format(number, pattern): the host's picture format for numbers ("#,##0.00",
// "0.0%", "-#.##;(#.##)").
#pragma once
#include <string>
#include <string_view>

namespace rblang {

std::string FormatNumber(double value, std::string_view pattern);

}  // namespace rblang
