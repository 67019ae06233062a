// ZPXTidewirePlugin's one export.
#include "Registration.h"
#include "bridge/registration.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, 9);
    tidewire::RegisterTidewire();
}
