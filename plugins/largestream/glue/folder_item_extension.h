// The folderitem extension: opening and creating large streams, file
// lengths and attributes, and the resource-fork methods that do nothing.
#pragma once
#include "core/member_selection.h"

namespace largestream {

void RegisterFolderItemExtension(const MemberSelection& selection);

}  // namespace largestream
