// ZPXQuickTimePlugin: opening movies, the toolbox-wide services, picture
// movie tracks, the status filter and component information (the movie
// player extensions and the action filter come with the movie controllers).
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/picture_movie_track.h"
#include "glue/quicktime.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    quicktime::gQuickTimeAvailable = bridge::REALenterMovies();
    quicktime::RegisterPictureMovieTrackClass();
    quicktime::RegisterStatusFilterClass();
    quicktime::RegisterActionFilterClass();
    quicktime::RegisterComponentInformationClass();
    quicktime::RegisterMovieExtension();
    quicktime::RegisterMoviePlayerExtension();
    quicktime::RegisterFolderItemExtension();
    quicktime::RegisterPictureExtension();
    quicktime::RegisterGlobalMethods();
}
