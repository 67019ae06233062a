// Which members each host version receives: older hosts get the
// double-typed lengths and positions, 2006.04 the Int64 ones, 3.0 and later
// both. Core: no host types.
#pragma once
#include <cstdint>

namespace largestream {

// A run of a registration table: `count` rows from row `first`.
struct TableSlice {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const TableSlice&) const = default;
};

struct MemberSelection {
    TableSlice properties;  // of the stream's 8 properties
    TableSlice methods;     // of its 16 methods
    TableSlice extension;   // of the folder item's 22 methods
    bool operator==(const MemberSelection&) const = default;
};

constexpr uint32_t kStreamProperties = 8;
constexpr uint32_t kStreamMethods = 16;
constexpr uint32_t kExtensionMethods = 22;

// The host version times 100, truncated: 5.5 is 550, 2006.04 is 200604.
int64_t VersionNumber(double hostVersion);

MemberSelection SelectMembers(double hostVersion);

}  // namespace largestream
