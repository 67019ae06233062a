// What kind of file a file is, and the importers that open it: movie
// importers ('eat ') for QuickTime movies, MPEG-4 family files (MP4, M4A,
// 3GP) and still images as one-frame movies; graphics importers ('grip')
// for PNG, JPEG, BMP, GIF and TIFF. Files are recognised by their bytes
// (Linux keeps no file types), then by the name and MIME type a data
// reference carries. Opening with properties (QuickTime 7). Main thread only.
#pragma once
#include "movietoolbox/cf_strings.h"
#include "movietoolbox/components.h"
#include "movietoolbox/movie_files.h"
#include "movietoolbox/movie_properties.h"

extern "C" {

struct FInfo {
    OSType fdType;     // 'MooV', 'mpg4', 'PNGf', 'JPEG', 'BMPf', 'GIFf', 'TIFF', or '????'
    OSType fdCreator;  // '????'
    uint16_t fdFlags;
    int16_t fdLocationV, fdLocationH;
    int16_t fdFldr;
};

enum : int32_t {
    kGetMovieImporterValidateToFind = 1,
    kGetMovieImporterAutoImportOnly = 2,
    kGetMovieImporterDontConsiderGraphicsImporters = 4,
    kGetMovieImporterDontConsiderFileOnlyImporters = 6,
};

/// The file's type from its first bytes; fnfErr when it does not exist.
OSErr FSpGetFInfo(const FSSpec* fileSpec, FInfo* info);

/// The movie importer for the data a reference names ('alis', 'url ', 'ptr ',
/// 'hndl'; the 'fnam' and 'mime' extensions help when the bytes do not
/// tell); noMovieImporterForDataRef (0 in *importer) when none opens it.
OSErr GetMovieImporterForDataRef(OSType dataRefType, Handle dataRef, int32_t flags, Component* importer);
/// An open graphics importer for an image file (closed with CloseComponent);
/// noGraphicsImporterForFile when the file is no image one reads.
OSErr GetGraphicsImporterForFile(const FSSpec* fileSpec, ComponentInstance* gi);

/// How many times a movie importer was looked for (not QuickTime API).
int32_t MovieImporterLookupCountForTesting(void);

enum : OSType {
    kQTPropertyClass_DataLocation = 0x646C6F63,               // 'dloc'
    kQTDataLocationPropertyID_CFStringNativePath = 0x63666E70,  // 'cfnp'
    kQTDataLocationPropertyID_CFStringPosixPath = 0x63667070,   // 'cfpp'
    kQTDataLocationPropertyID_CFStringWindowsPath = 0x63667770, // 'cfwp'
    kQTPropertyClass_MovieInstantiation = 0x6D696E73,          // 'mins'
    kQTMovieInstantiationPropertyID_AsyncOK = 0x61736F6B,      // 'asok'
    kQTPropertyClass_NewMovieProperty = 0x6D707270,            // 'mprp'
    kQTNewMoviePropertyID_Active = 0x61637476,                 // 'actv'
};
enum : OSErr {
    noMovieImporterForDataRef = -2003,  // cantFindHandler
    noGraphicsImporterForFile = -2003,
};

struct QTNewMoviePropertyElement {
    QTPropertyClass propClass;
    QTPropertyID propID;
    ByteCount propValueSize;  // a CFStringRef path: sizeof(CFStringRef)
    QTPropertyValuePtr propValueAddress;
    int32_t propStatus;       // set per property: 0, or why it was not used
};

/// A movie from a path ('dloc' 'cfnp'/'cfpp'/'cfwp', a CFStringRef), active
/// with ('mprp','actv') true, with its audio properties ('audi' ...) set.
/// Asynchronous loading ('mins','asok') is allowed and the movie is loaded
/// at once. paramErr without a location; a property that is not known gets
/// kQTPropertyNotSupportedErr in its status and is not used.
OSErr NewMovieFromProperties(uint32_t inputPropertyCount, QTNewMoviePropertyElement* inputProperties,
                             uint32_t outputPropertyCount, QTNewMoviePropertyElement* outputProperties,
                             Movie* newMovie);

}  // extern "C"
