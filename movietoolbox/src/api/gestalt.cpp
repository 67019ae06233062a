// Gestalt: the one selector the toolbox answers is its API version.
#include "api/engine.h"
#include "movietoolbox/gestalt.h"

namespace {
int32_t gVersionForTesting = 0;
}

extern "C" {

void SetGestaltQuickTimeVersionForTesting(int32_t version) { gVersionForTesting = version; }

OSErr Gestalt(OSType selector, int32_t* response) {
    if (selector != gestaltQuickTime) return gestaltUndefSelectorErr;
    if (!response) return mtb::paramErr;
    *response = gVersionForTesting ? gVersionForTesting : kQTGestaltVersion;
    return mtb::noErr;
}

}  // extern "C"
