// ZPXQTMoviePlugin: tracks, sample descriptions and time codes of movies.
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/TrackObject.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, 9);
    bridge::REALenterMovies();
    qtmovie::RegisterTimeCodeParametersClass();
    qtmovie::RegisterSampleDescriptionClasses();
    qtmovie::RegisterTrackClass();
    qtmovie::RegisterTimeCodeClass();
    qtmovie::RegisterMovieExtension();
}
