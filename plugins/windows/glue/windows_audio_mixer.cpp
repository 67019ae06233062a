// WindowsAudioMixerZPX: volume and mute of each mixer line, as getter
// methods with setters, and the devices' count and names.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "bridge/class_record.h"
#include "bridge/helpers.h"
#include "bridge/registration.h"
#include "core/mixer_line.h"
#include "glue/classes.h"
#include "platform/audio/mixer.h"

namespace windows {
namespace {

using bridge::Fn;
using bridge::Property;
using bridge::Std;

struct MixerData {
    int32_t lasterror;
    int32_t deviceIndex;
};

extern ClassDefinition gMixerClass;

MixerData* Data(HostObject o) { return bridge::InstanceData<MixerData>(gMixerClass, o); }

template <uint32_t Type>
double GetVolume(HostObject o) {
    MixerData* d = Data(o);
    return d ? LineVolume(d->deviceIndex, Type, d->lasterror) : 0.0;
}
template <uint32_t Type>
void SetVolume(HostObject o, double v) {
    if (MixerData* d = Data(o)) SetLineVolume(d->deviceIndex, Type, v, d->lasterror);
}
template <uint32_t Type>
bool GetMute(HostObject o) {
    MixerData* d = Data(o);
    return d && LineMute(d->deviceIndex, Type, d->lasterror);
}
template <uint32_t Type>
void SetMute(HostObject o, bool v) {
    if (MixerData* d = Data(o)) SetLineMute(d->deviceIndex, Type, v, d->lasterror);
}

int32_t DeviceCount(HostObject) { return static_cast<int32_t>(platform::audio::mixerGetNumDevs()); }

HostString DeviceName(HostObject, int32_t index) {
    platform::audio::MIXERCAPSA caps{};
    if (platform::audio::mixerGetDevCapsA(static_cast<uint32_t>(index), &caps, sizeof caps) != 0) return nullptr;
    return bridge::BuildHostString(caps.szPname, static_cast<int32_t>(strnlen(caps.szPname, sizeof caps.szPname)),
                                   rbsdk::kEncodingUTF8);
}

#define LINE(name, type)                                                       \
    {Fn(&GetVolume<type>), Fn(&SetVolume<type>), name "Volume as double", 0}, \
    {Fn(&GetMute<type>), Fn(&SetMute<type>), name "Mute as boolean", 0}

MethodDefinition gMethods[] = {
    LINE("DestinationDigital", 1),
    LINE("DestinationLine", 2),
    LINE("DestinationMonitor", 3),
    LINE("DestinationSpeakers", 4),
    LINE("DestinationHeadPhones", 5),
    LINE("DestinationTelephone", 6),
    LINE("DestinationVoiceIn", 8),
    LINE("DestinationWaveIn", 7),
    LINE("SourceDigital", 0x1001),
    LINE("SourceLine", 0x1002),
    LINE("SourceMicrophone", 0x1003),
    LINE("SourceSynthesizer", 0x1004),
    LINE("SourceCompactDisc", 0x1005),
    LINE("SourceTelephone", 0x1006),
    LINE("SourcePCSpeaker", 0x1007),
    LINE("SourceWaveOut", 0x1008),
    LINE("SourceAuxiliary", 0x1009),
    LINE("SourceAnalog", 0x100A),
    {Fn(&DeviceCount), nullptr, "DeviceCount as integer", 0},
    {Fn(&DeviceName), nullptr, "DeviceName(index as integer) as string", 0},
};

#undef LINE
static_assert(std::size(gMethods) == 38);

PropertyDefinition gProperties[] = {
    Property("Lasterror as Integer", Std(), Std(), offsetof(MixerData, lasterror)),
    Property("DeviceIndex as Integer", Std(), Std(), offsetof(MixerData, deviceIndex)),
};

ClassDefinition gMixerClass = bridge::MakeClassDefinition({
    .name = "WindowsAudioMixerZPX",
    .dataSize = sizeof(MixerData),
    .properties = gProperties,
    .methods = gMethods,
    .flags = 0,
});

}  // namespace

void RegisterAudioMixerClass() { bridge::RegisterPluginClass(&gMixerClass); }

}  // namespace windows
