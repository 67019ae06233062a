// Looking up track, media and handler handles, and issuing the media and
// handler handles of a movie (one per media, closed with the movie or when
// the last track holding the media leaves it).
#include "api/track_lookup.h"

#include <algorithm>

namespace mtb {
namespace {

bool InMovie(const MovieObject& movie, const Track* track) {
    return std::any_of(movie.model->tracks.begin(), movie.model->tracks.end(),
                       [&](const auto& t) { return t.get() == track; });
}

}  // namespace

TrackObject* LookupTrack(::Track handle) {
    auto obj = handles::Find<TrackObject>(handle, handles::Kind::Track);
    const bool ok = obj && obj->movie && InMovie(*obj->movie, obj->track.get());
    SetError(ok ? noErr : invalidTrack);
    return ok ? obj.get() : nullptr;  // the movie's handle list keeps it alive
}

MediaObject* LookupMedia(::Media handle) {
    auto obj = handles::Find<MediaObject>(handle, handles::Kind::Media);
    const bool ok = obj && obj->media;
    SetError(ok ? noErr : invalidMedia);
    return ok ? obj.get() : nullptr;
}

MediaHandlerObject* LookupHandler(::MediaHandler handle) {
    auto obj = handles::Find<MediaHandlerObject>(handle, handles::Kind::MediaHandler);
    SetError(obj ? noErr : invalidHandler);
    return obj.get();
}

::Media MediaHandleOf(MovieObject& movie, const std::shared_ptr<Track>& track) {
    if (!track->media) return 0;
    for (auto& [m, h] : movie.mediaHandles)
        if (m == track->media.get()) return h;
    auto obj = std::make_shared<MediaObject>();
    obj->movie = &movie;
    obj->track = track;
    obj->media = track->media;
    const ::Media h = handles::Issue(handles::Kind::Media, obj);
    if (h) movie.mediaHandles.emplace_back(track->media.get(), h);
    return h;
}

::MediaHandler HandlerHandleOf(MovieObject& movie, const std::shared_ptr<Media>& media) {
    for (auto& [m, h] : movie.handlerHandles)
        if (m == media.get()) return h;
    auto obj = std::make_shared<MediaHandlerObject>();
    obj->movie = &movie;
    obj->media = media;
    const ::MediaHandler h = handles::Issue(handles::Kind::MediaHandler, obj);
    if (h) movie.handlerHandles.emplace_back(media.get(), h);
    return h;
}

void CloseTrackHandles(MovieObject& movie, const Track* track) {
    std::erase_if(movie.trackHandles, [&](const auto& p) {
        if (p.first != track) return false;
        handles::CloseObject(p.second, handles::Kind::Track);
        return true;
    });
    const Media* media = track->media.get();
    const bool shared = std::any_of(movie.model->tracks.begin(), movie.model->tracks.end(),
                                    [&](const auto& t) { return t.get() != track && t->media.get() == media; });
    if (media && !shared) CloseMediaHandles(movie, media);
}

void CloseMediaHandles(MovieObject& movie, const Media* media) {
    auto close = [&](auto& list, handles::Kind kind) {
        std::erase_if(list, [&](const auto& p) {
            if (p.first != media) return false;
            handles::CloseObject(p.second, kind);
            return true;
        });
    };
    close(movie.mediaHandles, handles::Kind::Media);
    close(movie.handlerHandles, handles::Kind::MediaHandler);
}

}  // namespace mtb
