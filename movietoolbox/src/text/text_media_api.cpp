// TextMediaAddTextSample over the model's text media.
#include "movietoolbox/text_media.h"

#include "api/engine.h"
#include "api/track_lookup.h"
#include "core/fixed_math.h"
#include "text/media_handler_lookup.h"
#include "text/text_track.h"

namespace mtb {
namespace {

// The handlers GetMediaHandler gives out.
bool HandlerOfTheMediaApi(uint32_t handler, HandlerTarget* out) {
    auto obj = handles::Find<MediaHandlerObject>(handler, handles::Kind::MediaHandler);
    if (!obj) return false;
    out->media = obj->media;
    out->movie = obj->movie;
    return true;
}

MediaHandlerLookup gLookup = HandlerOfTheMediaApi;

std::optional<Color16> ColorOf(const RGBColor* c) {
    if (!c) return std::nullopt;
    return Color16{c->red, c->green, c->blue};
}

}  // namespace

void SetMediaHandlerLookup(MediaHandlerLookup lookup) { gLookup = lookup ? lookup : HandlerOfTheMediaApi; }

bool LookupMediaHandler(uint32_t handler, HandlerTarget* out) { return gLookup && handler && gLookup(handler, out); }

}  // namespace mtb

using namespace mtb;

extern "C" {

ComponentResult TextMediaAddTextSample(MediaHandler mh, const char* text, uint32_t size, int16_t fontNumber,
                                       int16_t fontSize, uint8_t textFace, const RGBColor* textColor,
                                       const RGBColor* backColor, int16_t textJustification, const Rect* textBox,
                                       int32_t displayFlags, TimeValue scrollDelay, int16_t hiliteStart,
                                       int16_t hiliteEnd, const RGBColor* rgbHiliteColor, TimeValue duration,
                                       TimeValue* sampleTime) {
    HandlerTarget target;
    OSErr err = noErr;
    if (!LookupMediaHandler(mh, &target) || !target.media) err = invalidHandler;
    else if (size > 0 && !text) err = paramErr;
    if (err) {
        SetError(err);
        return err;
    }
    TextSampleRequest q;
    if (size > 0) q.text.assign(text, size);
    q.font = fontNumber;
    q.size = fontSize;
    q.face = textFace;
    q.textColor = ColorOf(textColor);
    q.backColor = ColorOf(backColor);
    q.highlightColor = ColorOf(rgbHiliteColor);
    q.justification = textJustification;
    if (textBox) q.box = TextBox{textBox->top, textBox->left, textBox->bottom, textBox->right};
    q.displayFlags = displayFlags;
    q.scrollDelay = scrollDelay;
    q.highlightStart = hiliteStart;
    q.highlightEnd = hiliteEnd;
    q.duration = duration;
    TimeValue64 at = 0;
    err = AddTextSample(*target.media, q, &at);
    if (!err && sampleTime) *sampleTime = SaturateTime(at);
    if (!err && target.movie) target.movie->MarkChanged();
    SetError(err);
    return err;
}

}  // extern "C"
