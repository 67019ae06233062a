// ZPXLargeStreamPlugin: 64-bit file streams and folder item file lengths.
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "core/member_selection.h"
#include "glue/folder_item_extension.h"
#include "glue/large_binary_stream.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    const largestream::MemberSelection selection = largestream::SelectMembers(bridge::CachedHostVersion());
    largestream::RegisterStreamClasses(selection);
    largestream::RegisterFolderItemExtension(selection);
}
