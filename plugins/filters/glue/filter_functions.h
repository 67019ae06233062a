// The global methods NTSCColorFilter and TrimPicture.
#pragma once

namespace filters {

void RegisterFilterFunctions();  // NTSCColorFilter, then TrimPicture

}  // namespace filters
