// The pictures of one video media, by media time: the sample shown at a
// time (in presentation order, so composition offsets count) is decoded
// from the sync sample before it forward. The decoder and its place are
// kept between calls, so pictures asked for in order cost one decode each.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/video_decoder.h"
#include "model/movie.h"

namespace mtb {

class MediaFrames {
public:
    explicit MediaFrames(std::shared_ptr<const Media> media) : media_(std::move(media)) {}

    /// The picture shown at `mediaTime` (the first one before the first
    /// sample's time, the last one after the end). The pointer stays valid
    /// until the next call.
    OSErr FrameAt(TimeValue64 mediaTime, const ArgbFrame** frame);
    /// The media this reads (samples added since are seen on the next call).
    const Media* media() const { return media_.get(); }
    /// Samples decoded so far (for tests of the in-order cost).
    uint64_t decodedSamples() const { return decoded_; }

private:
    void Index();
    OSErr Restart(uint32_t fromSample, uint32_t description);

    std::shared_ptr<const Media> media_;
    uint32_t indexedCount_ = 0;
    // Samples by presentation time: (time, sample number).
    std::vector<std::pair<TimeValue64, uint32_t>> order_;
    std::unique_ptr<VideoDecoder> decoder_;
    uint32_t decoderDescription_ = 0;
    uint32_t nextToSend_ = 0;     // 0: nothing started
    uint32_t runStart_ = 0;       // the sync sample the decoder started from
    int64_t lastOut_ = INT64_MIN;  // presentation time of the last picture out
    bool haveFrame_ = false;
    bool ended_ = false;
    ArgbFrame frame_;
    uint64_t decoded_ = 0;
    std::vector<uint8_t> bytes_;
};

}  // namespace mtb
