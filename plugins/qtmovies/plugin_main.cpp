// ZPXQTMoviesPlugin: the movie extension for time, playback, saving and
// movie properties.
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/movie_extension.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    bridge::REALenterMovies();
    qtmovies::RegisterMovieExtension();
}
