// SelectMembers: the slices of the registration tables by host version.
#include "core/member_selection.h"

#include <cmath>

namespace largestream {

int64_t VersionNumber(double hostVersion) {
    const double v = std::trunc(hostVersion * 100);
    if (!(v > -1e15 && v < 1e15)) return v > 0 ? INT64_MAX : INT64_MIN;  // NaN reads as old
    return static_cast<int64_t>(v);
}

MemberSelection SelectMembers(double hostVersion) {
    const int64_t v = VersionNumber(hostVersion);
    // Table order: the Int64 Length and Position lead the properties, the
    // Double ones end them; the Int64 Allocate leads the methods, the Double
    // one ends them; the extension has 7 double lengths, 8 others, then 7
    // int64 lengths.
    if (v < 200604) return {{2, kStreamProperties - 2}, {1, kStreamMethods - 1}, {0, 15}};
    if (v < 300000) return {{0, kStreamProperties - 2}, {0, kStreamMethods - 1}, {7, 15}};
    return {{0, kStreamProperties}, {0, kStreamMethods}, {0, kExtensionMethods}};
}

}  // namespace largestream
