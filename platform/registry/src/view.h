// Swapping the tree that keys opened from kLocalMachine see from now on.
#pragma once
#include "key_tree.h"

namespace platform::registry {

void ReplaceView(KeyNode localMachine);

}  // namespace platform::registry
