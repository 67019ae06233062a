// Wrappers for the host entries, one per line of RB_HOST_ENTRIES (rbsdk/entries.h),
// with the entry's name and signature. Each looks its entry up through the
// stored resolver on first use and keeps the address; an entry the host lacks
// is never called and its wrapper returns 0, nil, false or 0.0.
#pragma once
#include <cstdint>

#include "rbsdk/entries.h"

namespace bridge {

void StoreResolver(HostResolver resolver);
// Raw lookup through the stored resolver (null when none or unknown).
void* ResolveEntry(const char* name);

#define RB_BRIDGE_DECLARE(name, result, params, args) result name params;
RB_HOST_ENTRIES(RB_BRIDGE_DECLARE)
#undef RB_BRIDGE_DECLARE

}  // namespace bridge
