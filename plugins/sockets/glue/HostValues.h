// Host strings held in instance data: the one place where a held reference is
// replaced, handed out or read as text.
#pragma once
#include <new>
#include <string>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"

namespace tidewire {

// The text of a host string, nil as "".
inline std::string Text(HostString s) { return std::string(bridge::StringBytes(s)); }

// A held string handed to host code: one more reference, which passes to it.
inline HostString NewReference(HostString s) {
    if (s) bridge::REALLockString(s);
    return s;
}

// Makes `field` hold `value` (a reference of its own) and gives the old one
// back. The new reference is taken first, so a value equal to the field
// survives.
inline void ReplaceString(HostString& field, HostString value) {
    if (value) bridge::REALLockString(value);
    if (field) bridge::REALUnlockString(field);
    field = value;
}

// The same for a holder. StringRef cannot be reassigned, so a fresh one is
// made in its place once the old one has given its reference back.
inline void ReplaceString(bridge::StringRef& field, HostString value) {
    if (value) bridge::REALLockString(value);
    field.~StringRef();
    new (&field) bridge::StringRef(value);
}

}  // namespace tidewire
