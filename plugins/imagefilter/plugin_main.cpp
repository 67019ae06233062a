// MPImageFilter: the plug-in that supplies the picture effects' superclass.
#include "bridge/registration.h"
#include "glue/filter_class.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    imagefilter::RegisterFilterClass();
}
