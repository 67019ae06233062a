#include "codecs/media_frames.h"

#include <algorithm>

namespace mtb {

void MediaFrames::Index() {
    const SampleTable& t = media_->samples;
    if (t.sampleCount() == indexedCount_) return;
    order_.clear();
    order_.reserve(t.sampleCount());
    SampleInfo info;
    for (uint32_t n = 1; n <= t.sampleCount(); ++n)
        if (t.Info(n, &info)) order_.emplace_back(info.decodeTime + info.compositionOffset, n);
    std::stable_sort(order_.begin(), order_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    indexedCount_ = t.sampleCount();
}

OSErr MediaFrames::Restart(uint32_t fromSample, uint32_t description) {
    const SampleTable& t = media_->samples;
    if (!decoder_ || decoderDescription_ != description) {
        decoder_.reset();
        if (description < 1 || description > t.descriptions.size()) return invalidSampleDescIndex;
        OSErr err = noErr;
        decoder_ = MakeVideoDecoder(t.descriptions[description - 1], &err);
        if (!decoder_) return err ? err : OSErr(noCodecErr);
        decoderDescription_ = description;
    } else {
        decoder_->Flush();
    }
    nextToSend_ = runStart_ = fromSample;
    lastOut_ = INT64_MIN;
    ended_ = false;
    return noErr;
}

OSErr MediaFrames::FrameAt(TimeValue64 mediaTime, const ArgbFrame** frame) {
    *frame = nullptr;
    Index();
    if (order_.empty()) return timeNotInMedia;
    auto it = std::upper_bound(order_.begin(), order_.end(), mediaTime,
                               [](TimeValue64 t, const auto& e) { return t < e.first; });
    if (it != order_.begin()) --it;
    const TimeValue64 targetPts = it->first;
    const uint32_t target = it->second;
    if (haveFrame_ && frame_.pts == targetPts) {
        *frame = &frame_;
        return noErr;
    }
    const SampleTable& t = media_->samples;
    SampleInfo info;
    if (!t.Info(target, &info)) return invalidSampleNum;
    // The sync sample at or before the target, in decode order.
    uint32_t sync = target;
    if (t.hasSyncTable) {
        auto s = std::upper_bound(t.syncSamples.begin(), t.syncSamples.end(), target);
        sync = s == t.syncSamples.begin() ? 1 : *(s - 1);
        // A picture shown before its sync sample (open groups) needs the
        // group before: start from an earlier sync sample shown no later.
        SampleInfo si;
        while (s != t.syncSamples.begin() && t.Info(sync, &si) && si.decodeTime + si.compositionOffset > targetPts) {
            --s;
            sync = s == t.syncSamples.begin() ? 1 : *(s - 1);
        }
    }
    // Going on costs no more decodes than starting again at the sync sample
    // (the pictures still to come after the end of the stream included).
    const bool carryOn = decoder_ && decoderDescription_ == info.descriptionIndex && runStart_ <= sync &&
                         sync <= nextToSend_ && lastOut_ < targetPts;
    if (!carryOn) {
        haveFrame_ = false;
        if (OSErr e = Restart(sync, info.descriptionIndex)) return e;
    }
    OSErr lastError = noErr;
    for (;;) {
        int64_t got = 0;
        while (decoder_->Receive(targetPts, &frame_, &got)) {
            lastOut_ = got;
            if (got >= targetPts) {
                haveFrame_ = true;
                *frame = &frame_;
                return noErr;
            }
        }
        if (nextToSend_ >= 1 && nextToSend_ <= t.sampleCount()) {
            SampleInfo s;
            if (!t.Info(nextToSend_, &s)) return invalidSampleNum;
            OSErr e = media_->ReadSample(nextToSend_, &bytes_);
            if (!e) e = decoder_->Send(bytes_.data(), bytes_.size(), s.decodeTime + s.compositionOffset, s.sync);
            if (e) lastError = e;
            ++nextToSend_;
            ++decoded_;
        } else if (!ended_) {
            decoder_->Send(nullptr, 0, 0, false);
            ended_ = true;
        } else {
            return lastError ? lastError : OSErr(codecErr);
        }
    }
}

}  // namespace mtb
