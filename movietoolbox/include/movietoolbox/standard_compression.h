// The standard image compression component ('scdi', 'imag'): its spatial
// settings and its settings dialog. There is no desktop to show a dialog
// on, so the dialog's answer is scripted: by default it is cancelled
// (userCanceledErr); a test may have it accept given settings. Main
// thread only.
#pragma once
#include <cstdint>

#include "movietoolbox/data_references.h"
#include "movietoolbox/image_compression.h"

extern "C" {

typedef uint32_t CodecComponent;

#pragma pack(push, 2)
struct SCSpatialSettings {
    CodecType codecType;
    CodecComponent codec;
    int16_t depth;
    CodecQ spatialQuality;
};
#pragma pack(pop)

enum : OSType {
    StandardCompressionType = 0x73636469,     // 'scdi'
    StandardCompressionSubType = 0x696D6167,  // 'imag'
    scSpatialSettingsType = 0x7370746C,       // 'sptl'
};

// 'scdi'/'imag' gives a standard compression instance (0 for anything else).
ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType);
ComponentResult SCSetInfo(ComponentInstance ci, OSType infoType, void* info);
ComponentResult SCGetInfo(ComponentInstance ci, OSType infoType, void* info);
// The dialog: noErr with the chosen settings stored, or userCanceledErr.
ComponentResult SCRequestImageSettings(ComponentInstance ci);

// The dialog's scripted answer (not QuickTime API): nil cancels it (the
// default), else it answers with these settings.
void SCSetDialogAnswerForTesting(const SCSpatialSettings* answer);

}  // extern "C"

namespace mtb {
/// Closes a standard compression instance; false when `ci` is none.
bool CloseStandardCompression(ComponentInstance ci);
}  // namespace mtb
