// Text media in the movie model: new text media, appending a text sample
// with its description and style data (what TextMediaAddTextSample does),
// and the text samples of a track in movie time, in either text format.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/movie.h"
#include "text/text_sample.h"

namespace mtb {

/// True for the media types whose samples are text samples.
bool IsTextMediaType(OSType type);

/// An empty 'text' media of `timeScale`, its data kept in memory until the
/// movie is flattened.
std::shared_ptr<Media> NewTextMedia(TimeScale timeScale);

struct TextSampleRequest {
    std::string text;
    int16_t font = 0;
    int16_t size = 0;                     // 0: 12
    uint8_t face = 0;
    std::optional<Color16> textColor;     // none: black
    std::optional<Color16> backColor;     // none: white
    int16_t justification = 0;
    TextBox box;
    int32_t displayFlags = 0;
    int32_t scrollDelay = 0;
    int16_t highlightStart = 0;           // a highlight needs start < end
    int16_t highlightEnd = 0;
    std::optional<Color16> highlightColor;
    TimeValue64 duration = 0;             // media time units
};

/// Appends one sample at the end of `media`: a description is added when
/// no existing one has the same flags, justification, colours, box and
/// default style; the style run's height and ascent are the font's.
/// `sampleTime` receives the sample's media time. Errors: invalidMedia
/// (not text media), invalidDuration (not positive).
OSErr AddTextSample(Media& media, const TextSampleRequest& request, TimeValue64* sampleTime = nullptr);

struct TimedTextSample {
    TimeValue64 start = 0;      // movie time
    TimeValue64 duration = 0;   // movie time units
    uint32_t number = 0;        // sample number in the media
    TextSample sample;
};

/// The samples of a text track that its edits show, in movie time order;
/// samples that cannot be read are left out.
std::vector<TimedTextSample> TextSamplesOf(const Track& track, TimeScale movieScale);

}  // namespace mtb
