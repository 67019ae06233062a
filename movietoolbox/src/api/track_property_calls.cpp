// QTSetTrackProperty and QTGetTrackProperty: a sound track's channel layout,
// held big-endian in a 'chan' atom (version and flags, then the layout)
// among the extensions of each of its sound descriptions.
#include "movietoolbox/track_properties.h"

#include <cstring>
#include <vector>

#include "api/track_lookup.h"

namespace mtb {
namespace {

constexpr uint32_t kChan = 0x6368616E;      // 'chan'
constexpr uint32_t kMostChannels = 4096;    // far past any real layout

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The extensions without their 'chan' atoms; a damaged tail is kept as it is.
std::vector<uint8_t> WithoutChan(const std::vector<uint8_t>& ext, std::vector<uint8_t>* chan) {
    std::vector<uint8_t> out;
    size_t at = 0;
    while (at + 8 <= ext.size()) {
        const uint32_t size = Get32(&ext[at]);
        if (size < 8 || size > ext.size() - at) break;
        if (Get32(&ext[at + 4]) == kChan) {
            if (chan) chan->assign(ext.begin() + at + 8, ext.begin() + at + size);
        } else {
            out.insert(out.end(), ext.begin() + at, ext.begin() + at + size);
        }
        at += size;
    }
    out.insert(out.end(), ext.begin() + at, ext.end());
    return out;
}

std::vector<SampleDescription>* SoundDescriptionsOf(TrackObject* t) {
    if (!t || !t->track->media || t->track->media->handlerType != FourCC("soun") ||
        t->track->media->samples.descriptions.empty())
        return nullptr;
    return &t->track->media->samples.descriptions;
}

OSErr Supported(QTPropertyClass propClass, QTPropertyID propID) {
    if (propClass == kQTPropertyClass_Audio && propID == kQTAudioPropertyID_ChannelLayout) return noErr;
    return kQTPropertyNotSupportedErr;
}

OSErr Finish(OSErr err) {
    SetError(err);
    return err;
}

}  // namespace
}  // namespace mtb

using namespace mtb;

extern "C" {

OSErr QTSetTrackProperty(::Track track, QTPropertyClass propClass, QTPropertyID propID, ByteCount inValueSize,
                         ConstQTPropertyValuePtr inValueAddress) {
    TrackObject* t = LookupTrack(track);
    if (!t) return invalidTrack;
    if (const OSErr err = Supported(propClass, propID)) return Finish(err);
    auto* descriptions = SoundDescriptionsOf(t);
    if (!descriptions) return Finish(kQTPropertyNotSupportedErr);
    if (!inValueAddress) return Finish(paramErr);
    if (inValueSize < 12) return Finish(kQTPropertyBadValueSizeErr);
    uint32_t head[3];
    std::memcpy(head, inValueAddress, sizeof head);
    if (head[2] > kMostChannels || inValueSize != 12 + 20 * head[2]) return Finish(kQTPropertyBadValueSizeErr);

    std::vector<uint8_t> atom;
    Put32(atom, 8 + 4 + inValueSize);
    Put32(atom, kChan);
    Put32(atom, 0);  // version and flags
    const auto* words = static_cast<const uint8_t*>(inValueAddress);
    for (ByteCount i = 0; i < inValueSize; i += 4) {
        uint32_t w;
        std::memcpy(&w, words + i, 4);  // labels, flags and float coordinates alike
        Put32(atom, w);
    }
    for (SampleDescription& d : *descriptions) {
        d.extensions = WithoutChan(d.extensions, nullptr);
        d.extensions.insert(d.extensions.end(), atom.begin(), atom.end());
    }
    t->movie->MarkChanged();
    return Finish(noErr);
}

OSErr QTGetTrackProperty(::Track track, QTPropertyClass propClass, QTPropertyID propID, ByteCount inValueSize,
                         QTPropertyValuePtr outValueAddress, ByteCount* outPropValueSizeUsed) {
    if (outPropValueSizeUsed) *outPropValueSizeUsed = 0;
    TrackObject* t = LookupTrack(track);
    if (!t) return invalidTrack;
    if (const OSErr err = Supported(propClass, propID)) return Finish(err);
    auto* descriptions = SoundDescriptionsOf(t);
    std::vector<uint8_t> chan;
    if (descriptions) WithoutChan(descriptions->front().extensions, &chan);
    // version and flags, then at least the layout's three words in whole descriptions
    if (chan.size() < 16 || Get32(&chan[12]) > kMostChannels || chan.size() < 16 + 20 * size_t(Get32(&chan[12])))
        return Finish(kQTPropertyNotSupportedErr);
    const ByteCount size = 12 + 20 * Get32(&chan[12]);
    if (outPropValueSizeUsed) *outPropValueSizeUsed = size;
    if (!outValueAddress) return Finish(paramErr);
    if (inValueSize < size) return Finish(kQTPropertyBadValueSizeErr);
    auto* out = static_cast<uint8_t*>(outValueAddress);
    for (ByteCount i = 0; i < size; i += 4) {
        const uint32_t w = Get32(&chan[4 + i]);
        std::memcpy(out + i, &w, 4);
    }
    return Finish(noErr);
}

}  // extern "C"
