// SuperStreamZPX: numbers, strings and nested streams read and written at a
// movable position over a CStream.
#pragma once
#include "core/CStream.h"
#include "rbsdk/values.h"

namespace tidewire {

struct SuperStreamData {
    CStream* stream;  // one reference owned; null behaves as an empty stream
    bool littleEndian;
};

void RegisterSuperStreamClass();

// The stream of a SuperStreamZPX object (null for nil or an empty one).
CStream* StreamOf(HostObject obj);
// A new SuperStreamZPX holding `stream` (adopted; may be null), or nil; on
// nil the stream is released.
HostObject NewSuperStream(CStream* stream);

}  // namespace tidewire
