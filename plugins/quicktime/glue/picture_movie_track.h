// QTPictureMovieTrackZPX: a video track built from host pictures.
#pragma once

namespace quicktime {

void RegisterPictureMovieTrackClass();

}  // namespace quicktime
