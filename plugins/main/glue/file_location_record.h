// FSSpec records as host memory blocks: the 262-byte record (volume
// reference, parent directory id, leaf as a length byte and its bytes),
// packed without padding.
#pragma once
#include <optional>

#include "movietoolbox/movie_files.h"
#include "rbsdk/values.h"

namespace zpxmain {

constexpr int32_t kFSSpecRecordSize = 262;

// A new block holding the record, or nil.
HostMemoryBlock FSSpecBlock(const FSSpec& location);
// The record in a block of known size holding at least 262 bytes.
std::optional<FSSpec> FSSpecFromBlock(HostMemoryBlock block);

}  // namespace zpxmain
