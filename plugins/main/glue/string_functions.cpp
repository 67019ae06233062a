// Hash, encodings, four-character codes, clones and XOR of host strings.
#include <string>

#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "core/bytes_ops.h"
#include "glue/functions.h"

namespace zpxmain {

int32_t GetHash32(HostString s) { return static_cast<int32_t>(maincore::Hash32(bridge::StringBytes(s))); }

int32_t GetEncodingOfString(HostString s) {
    return s ? static_cast<int32_t>(bridge::REALGetStringEncoding(s)) : 0;
}

void SetEncodingOfString(HostString s, int32_t encoding) {
    if (s) bridge::REALSetStringEncoding(s, static_cast<uint32_t>(encoding));
}

HostString StringFromOSType(int32_t code) { return bridge::HostStringFromOSType(static_cast<uint32_t>(code)); }

int32_t OSTypeFromString(HostString s) { return static_cast<int32_t>(bridge::OSTypeFromHostString(s, true)); }

HostString CloneString(HostString s) {
    if (!s) return nullptr;
    return bridge::BuildHostString(bridge::StringBytes(s), bridge::REALGetStringEncoding(s));
}

HostString BitwiseXORStringBytes(HostString s, int32_t v) {
    const std::string_view bytes = bridge::StringBytes(s);
    if (bytes.empty()) return nullptr;
    HostString r = bridge::REALBuildString(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (!r) return nullptr;
    maincore::XorWholeGroups({r->buffer + 1, bytes.size()}, static_cast<uint8_t>(v));
    bridge::REALSetStringEncoding(r, rbsdk::kEncodingRawBytes);
    return r;
}

}  // namespace zpxmain
