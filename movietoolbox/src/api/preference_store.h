// The preferences file's records, for the calls that keep state in it
// (preferences themselves, system-wide access keys).
#pragma once
#include <cstdint>
#include <vector>

#include "movietoolbox/types.h"

namespace mtb {

/// The container bytes stored for `type`; fnfErr when none (or damaged).
OSErr LoadPreference(OSType type, std::vector<uint8_t>* container);
/// Stores them, replacing the file whole.
OSErr StorePreference(OSType type, const std::vector<uint8_t>& container);

}  // namespace mtb
