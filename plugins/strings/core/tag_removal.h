// Removing markup tags from byte text.
#pragma once
#include <optional>
#include <string_view>

#include "buffer.h"

namespace strcore {

// Bytes outside tags are kept; "<" and ">" change the depth and are dropped.
// Each byte inside a tag becomes the replacement (cut at its first zero
// byte) when there is one, else nothing.
Bytes RemoveTags(std::string_view text, std::optional<std::string_view> replacement);

}  // namespace strcore
