// ZPXQTMoviePlugin: tracks, sample descriptions, text and chapter tracks,
// time codes and metadata of movies.
#include "bridge/host_entries.h"
#include "bridge/registration.h"
#include "glue/chapter_data.h"
#include "glue/track_object.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(HostResolver resolver) {
    bridge::BeginPluginEntry(resolver, rbsdk::kPluginInterfaceVersion);
    bridge::REALenterMovies();
    qtmovie::RegisterChapterDataClass();
    qtmovie::RegisterTimeCodeParametersClass();
    qtmovie::RegisterSampleDescriptionClasses();
    qtmovie::RegisterTrackClass();
    qtmovie::RegisterChapterTrackClass();
    qtmovie::RegisterTimeCodeClass();
    qtmovie::RegisterMetaDataClasses();
    qtmovie::RegisterMovieExtension();
}
