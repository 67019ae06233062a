// PellumRotation: FlipEffect and RotateEffect, on hosts of 5.5 and later.
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "glue/effect_classes.h"
#include "picture_lock/picture_lock.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kShortPluginInterfaceVersion);
    if (bridge::CachedHostVersion() < 5.5) return;
    pellum::ResolvePictureEntries();
    rotation::RegisterEffectClasses();
}
