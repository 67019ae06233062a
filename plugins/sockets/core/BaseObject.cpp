// The last Release of a BaseObject destroys it.
#include "core/BaseObject.h"

namespace tidewire {

void BaseObject::Release() {
    if (refCount_ == 0) return;
    if (--refCount_ == 0) delete this;
}

}  // namespace tidewire
