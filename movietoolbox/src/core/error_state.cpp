// The toolbox's error state: the last call's result, and the first error
// since the sticky error was cleared.
#include "api/engine.h"

namespace mtb {
namespace {
OSErr gLast = noErr;
OSErr gSticky = noErr;
}  // namespace

void SetError(OSErr err) {
    gLast = err;
    if (err != noErr && gSticky == noErr) gSticky = err;
}

}  // namespace mtb

extern "C" {
OSErr GetMoviesError(void) { return mtb::gLast; }
OSErr GetMoviesStickyError(void) { return mtb::gSticky; }
void ClearMoviesStickyError(void) { mtb::gSticky = mtb::noErr; }
void MTBSetMoviesError(OSErr err) { mtb::SetError(err); }
}
