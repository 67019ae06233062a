// Sample descriptions as callers see them in handles (the native
// structures of media.h and time_codes.h) and back to the model's.
#pragma once
#include <cstdint>
#include <vector>

#include "model/sample_description.h"

namespace mtb {

/// The handle bytes for `description` of a media of `handlerType`.
std::vector<uint8_t> NativeDescription(const SampleDescription& description, OSType handlerType);
/// The model's description from handle bytes; false when they are shorter
/// than the common header or than their declared size.
bool DescriptionFromNative(const uint8_t* bytes, size_t size, OSType handlerType, SampleDescription* out);

}  // namespace mtb
