// ZPXLargeStreamPlugin: 64-bit file streams and folder item file lengths.
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "core/MemberSelection.h"
#include "glue/FolderItemExtension.h"
#include "glue/LargeBinaryStream.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    const largestream::MemberSelection selection = largestream::SelectMembers(bridge::CachedHostVersion());
    largestream::RegisterStreamClasses(selection);
    largestream::RegisterFolderItemExtension(selection);
}
