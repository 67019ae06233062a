// PellumFilters: NTSCColorFilter and TrimPicture, on hosts of 4.0 and later.
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/filter_functions.h"
#include "picture_lock/picture_lock.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kShortPluginInterfaceVersion);
    if (bridge::CachedHostVersion() < 4.0) return;
    pellum::ResolvePictureEntries();
    filters::RegisterFilterFunctions();
}
