// The standard image compression component ('scdi', 'imag'): its spatial
// settings and its settings dialog. The dialog is shown by whoever set a
// handler (the host, on its desktop); without one it is cancelled
// (userCanceledErr). A test may script the answer instead. Main thread only.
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
// The dialog: noErr with the chosen settings stored, userCanceledErr, or
// paramErr when the handler chose a compressor or quality the engine lacks.
ComponentResult SCRequestImageSettings(ComponentInstance ci);

// A compressor the dialog offers: its type and the name it shows.
struct SCCompressorChoice {
    CodecType codecType;
    const char* name;
};

// Shows the settings dialog with `settings` as the first choice among
// `count` compressors; true with `settings` set to what was chosen, false
// when cancelled (or nothing could be shown).
typedef bool (*MTBCompressionDialogHandler)(const SCCompressorChoice* compressors, int count,
                                            SCSpatialSettings* settings);
// Not QuickTime API: who shows the dialog (nil: nobody, it is cancelled).
void MTBSetCompressionDialogHandler(MTBCompressionDialogHandler handler);

// The dialog's scripted answer (not QuickTime API), ahead of any handler:
// nil leaves the dialog to the handler (the default), else it answers with
// these settings.
void SCSetDialogAnswerForTesting(const SCSpatialSettings* answer);

}  // extern "C"

namespace mtb {
/// Closes a standard compression instance; false when `ci` is none.
bool CloseStandardCompression(ComponentInstance ci);
}  // namespace mtb
