// Gestalt: the one selector the toolbox answers is its API version.
#include "api/engine.h"
#include "movietoolbox/gestalt.h"

extern "C" {

OSErr Gestalt(OSType selector, int32_t* response) {
    if (selector != gestaltQuickTime) return gestaltUndefSelectorErr;
    if (!response) return mtb::paramErr;
    *response = kQTGestaltVersion;
    return mtb::noErr;
}

}  // extern "C"
