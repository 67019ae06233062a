// Calls into host code's event implementations: the object first, then the
// event's arguments. A null handler means host code has none; it is skipped.
#pragma once
#include "rbsdk/values.h"

namespace tidewire {

template <typename... Args>
void CallHandler(void* handler, HostObject self, Args... args) {
    if (handler) reinterpret_cast<void (*)(HostObject, Args...)>(handler)(self, args...);
}

}  // namespace tidewire
