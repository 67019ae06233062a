#pragma once
#include <string>

#include "internal.h"

namespace rbhost {

struct FolderItemState : BuiltinState {
    std::string path;
};

HostObjectRecord* NewFolderItem(const std::string& path);

}  // namespace rbhost
