// Result strings built with the host's string entries.
#include "glue/result_strings.h"

#include <limits>

#include "bridge/host_entries.h"
#include "rbsdk/entries.h"

namespace pellum {
namespace {

REALBuildStringFn gBuildString = nullptr;
REALLockStringFn gLockString = nullptr;      // looked up with the others; not used
REALUnlockStringFn gUnlockString = nullptr;  // looked up with the others; not used

}  // namespace

void LookUpStringEntries() {
    gBuildString = reinterpret_cast<REALBuildStringFn>(bridge::ResolveEntry("REALBuildString"));
    gLockString = reinterpret_cast<REALLockStringFn>(bridge::ResolveEntry("REALLockString"));
    gUnlockString = reinterpret_cast<REALUnlockStringFn>(bridge::ResolveEntry("REALUnlockString"));
}

HostString NewResultString(size_t capacity) {
    if (!gBuildString || capacity > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return nullptr;
    return gBuildString(nullptr, static_cast<int32_t>(capacity));
}

void SetResultLength(HostString s, size_t length) {
    s->length = static_cast<int32_t>(length);
    // The leading length byte, as the host keeps it for old readers.
    s->buffer[0] = static_cast<uint8_t>(length > 255 ? 255 : length);
    s->buffer[1 + length] = 0;  // the text stays zero-terminated
}

HostString CopyToString(const uint8_t* bytes, size_t length) {
    if (!gBuildString) return nullptr;
    return gBuildString(length ? bytes : nullptr, static_cast<int32_t>(length));
}

}  // namespace pellum
