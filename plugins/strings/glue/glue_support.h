// What the host-facing functions share: building results from the core's
// buffers, UTF-16 views of host strings, and turning exhaustion into nil.
#pragma once
#include <new>
#include <optional>
#include <string_view>

#include "core/buffer.h"
#include "core/utf16_view.h"
#include "bridge/helpers.h"
#include "bridge/host_entries.h"
#include "rbsdk/values.h"

namespace zpxstrings {

// Bytes with an encoding code; empty gives nil.
inline HostString ToHost(const strcore::Bytes& bytes, uint32_t code) {
    return bridge::BuildHostString(bytes.view(), code);
}

// UTF-16 units, handed over as UTF-16 and returned converted to UTF-8.
inline HostString ToHost(const strcore::Units& units) {
    const std::string_view bytes(reinterpret_cast<const char*>(units.data()), units.byteSize());
    return bridge::BuildHostString(bytes, rbsdk::kEncodingUTF16);
}

// The text of a host string as UTF-16, converted by the host; holds the
// converted string until it goes out of scope.
class Utf16Text {
public:
    explicit Utf16Text(HostString s)
        : converted_(s ? bridge::REALConvertString(s, rbsdk::kEncodingUTF16) : nullptr) {}
    bool ok() const { return static_cast<bool>(converted_); }
    strcore::Utf16View units() const {
        return strcore::Utf16View::FromBytes(bridge::StringBytes(converted_.get()));
    }

private:
    bridge::StringRef converted_;
};

// Runs a builder of a host string; running out of memory gives nil, since
// nothing may unwind into the host.
template <typename F>
HostString NilOnExhaustion(F&& build) {
    try {
        return build();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

}  // namespace zpxstrings
