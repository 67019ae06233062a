// REALPluginMain of PellumAES.
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/cipher_classes.h"
#include "glue/result_strings.h"
#include "glue/settings_methods.h"
#include "rbsdk/entries.h"

namespace {

constexpr double kMinimumHostVersion = 5.5;

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    if (bridge::CachedHostVersion() < kMinimumHostVersion) return;
    pellum::LookUpStringEntries();
    pellum::RegisterCipherClasses();
    pellum::RegisterSettingsMethods();
}
