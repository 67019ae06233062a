// Entries this host offers its own plug-ins beyond the plug-in interface's
// list. A plug-in asks the resolver for one by name and does without it
// (through the ordinary entries) when a host lacks it.
//
//   rbhostNewStringToFill: HostString (int32_t length). A raw-bytes string
//   of that length whose bytes are not cleared first; the caller writes all
//   of them before handing the string on, or releases it unseen. Saves the
//   clearing pass of REALBuildString(nullptr, length) for bulk reads.
#include "internal.h"

namespace rbhost {
namespace {

HostString NewStringToFillEntry(int32_t length) {
    try {
        return NewStringToFill(length);
    } catch (...) {
        return nullptr;  // nothing may cross into plug-in code
    }
}

}  // namespace

void* ExtensionEntry(std::string_view name) {
    if (name == "rbhostNewStringToFill") return reinterpret_cast<void*>(&NewStringToFillEntry);
    return nullptr;
}

}  // namespace rbhost
