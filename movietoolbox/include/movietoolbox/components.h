// The component registry: every component the toolbox has (image
// decompressors and compressors, movie importers and exporters, graphics
// importers, data handlers, media handlers, the clock and standard
// compression), each with its description, name, information string and
// version. Components and their instances are 32-bit handles; components
// last for the process. Main thread only.
#pragma once
#include "movietoolbox/data_references.h"
#include "movietoolbox/memory.h"

extern "C" {

typedef uint32_t Component;  // 0 is none

struct ComponentDescription {
    OSType componentType;          // 0 in a search: any
    OSType componentSubType;       // 0: any
    OSType componentManufacturer;  // 0: any
    uint32_t componentFlags;       // compared under componentFlagsMask
    uint32_t componentFlagsMask;
};

enum : OSType {
    kDecompressorComponentType = 0x696D6463,     // 'imdc'
    kCompressorComponentType = 0x696D636F,       // 'imco'
    kMovieImportType = 0x65617420,               // 'eat '
    kMovieExportType = 0x73706974,               // 'spit'
    kGraphicsImporterComponentType = 0x67726970, // 'grip'
    kDataHandlerComponentType = 0x64686C72,      // 'dhlr'
    kMediaHandlerComponentType = 0x6D686C72,     // 'mhlr'
    kClockComponentType = 0x636C6F6B,            // 'clok'
    kToolboxManufacturer = 0x6D746278,           // 'mtbx': the toolbox's own components
    kLibavManufacturer = 0x6C617663,             // 'lavc': decompressors over libavcodec
};

enum : uint32_t {
    // An 'eat ' component that imports a still image as a one-frame movie
    // (left out when graphics importers are not to be considered).
    movieImportViaGraphicsImporterFlag = 0x00010000,
};

/// The next component after `previous` (0: the first) that matches
/// `looking` (nil: any); 0 after the last, or when `previous` is unknown.
Component FindNextComponent(Component previous, ComponentDescription* looking);
/// How many components match (nil: all).
int32_t CountComponents(ComponentDescription* looking);
/// The component's description; its name and information string as
/// length-prefixed strings in `name` and `info` (each may be nil). The icon
/// is never filled. invalidComponentID for an unknown component.
OSErr GetComponentInfo(Component component, ComponentDescription* cd, Handle name, Handle info, Handle icon);
/// An instance of the component (closed with CloseComponent); 0 when it
/// cannot be opened.
ComponentInstance OpenComponent(Component component);
/// The version of an open instance (major in the high 16 bits);
/// invalidComponentID for anything else.
int32_t GetComponentVersion(ComponentInstance instance);
/// The component an instance was opened from; 0 for none.
Component GetComponentFromInstance(ComponentInstance instance);

}  // extern "C"

namespace mtb {
/// Closes an instance opened by OpenComponent; false when `ci` is none.
bool CloseRegisteredInstance(ComponentInstance ci);
/// True when `c` is a component of the registry (not an instance).
bool IsRegisteredComponent(uint32_t c);
/// The registered component with exactly this type and subtype; 0 when none.
Component FindComponentOf(OSType type, OSType subType);
}  // namespace mtb
