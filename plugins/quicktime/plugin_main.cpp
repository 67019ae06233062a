// ZPXQuickTimePlugin: picture movie tracks (opening movies, movie player
// extensions, controller filters and component information come later).
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/PictureMovieTrack.h"

namespace {
int32_t gQuickTimeAvailable = 0;  // what REALenterMovies answered
}

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, 9);
    gQuickTimeAvailable = bridge::REALenterMovies();
    quicktime::RegisterPictureMovieTrackClass();
}
