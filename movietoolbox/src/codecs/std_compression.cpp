// The standard image compression component; its dialog is the handler's.
#include "movietoolbox/standard_compression.h"

#include <cstring>
#include <memory>
#include <optional>

#include "codecs/video_encoder.h"
#include "platform/handles/handles.h"

namespace {

namespace handles = platform::handles;

struct StdCompression {
    SCSpatialSettings spatial{mtb::FourCC("rle "), 0, 32, codecNormalQuality};
};

std::optional<SCSpatialSettings>& Answer() {
    static std::optional<SCSpatialSettings> answer;
    return answer;
}

MTBCompressionDialogHandler gHandler = nullptr;

constexpr ComponentResult kBadSelector = ComponentResult(0x80008002);

}  // namespace

namespace mtb {
bool CloseStandardCompression(ComponentInstance ci) {
    return ci && handles::Close<StdCompression>(ci, handles::Kind::Component) != nullptr;
}
}  // namespace mtb

extern "C" {

ComponentInstance OpenDefaultComponent(OSType type, OSType subtype) {
    if (type != StandardCompressionType || subtype != StandardCompressionSubType) return 0;
    return handles::Issue(handles::Kind::Component, std::make_shared<StdCompression>());
}

ComponentResult SCSetInfo(ComponentInstance ci, OSType infoType, void* info) {
    auto s = handles::Find<StdCompression>(ci, handles::Kind::Component);
    if (!s) return invalidComponentID;
    if (infoType != scSpatialSettingsType) return kBadSelector;
    if (!info) return mtb::paramErr;
    std::memcpy(&s->spatial, info, sizeof s->spatial);
    return mtb::noErr;
}

ComponentResult SCGetInfo(ComponentInstance ci, OSType infoType, void* info) {
    auto s = handles::Find<StdCompression>(ci, handles::Kind::Component);
    if (!s) return invalidComponentID;
    if (infoType != scSpatialSettingsType) return kBadSelector;
    if (!info) return mtb::paramErr;
    std::memcpy(info, &s->spatial, sizeof s->spatial);
    return mtb::noErr;
}

ComponentResult SCRequestImageSettings(ComponentInstance ci) {
    auto s = handles::Find<StdCompression>(ci, handles::Kind::Component);
    if (!s) return invalidComponentID;
    if (Answer()) {
        s->spatial = *Answer();
        return mtb::noErr;
    }
    if (!gHandler) return mtb::userCanceledErr;
    static const OSType kCompressors[] = {mtb::FourCC("raw "), mtb::FourCC("rle "), mtb::FourCC("jpeg")};
    SCCompressorChoice choices[3];
    for (int i = 0; i < 3; ++i) choices[i] = {kCompressors[i], mtb::CodecName(kCompressors[i])};
    SCSpatialSettings chosen = s->spatial;
    if (!gHandler(choices, 3, &chosen)) return mtb::userCanceledErr;
    // Only a compressor of ours and a quality in range are taken.
    bool known = false;
    for (OSType c : kCompressors) known = known || c == chosen.codecType;
    if (!known || chosen.spatialQuality > codecLosslessQuality) return mtb::paramErr;
    s->spatial = chosen;
    return mtb::noErr;
}

void MTBSetCompressionDialogHandler(MTBCompressionDialogHandler handler) { gHandler = handler; }

void SCSetDialogAnswerForTesting(const SCSpatialSettings* answer) {
    if (answer) Answer() = *answer;
    else Answer().reset();
}

}  // extern "C"
