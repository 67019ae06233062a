// Alias records and data handlers: naming a file so that a movie can point
// at it ('alis' data references), and the data handler instances through
// which callers build a data reference with extensions (a file name or a
// MIME type for the importer) before opening a movie from it. Data handlers
// exist for 'ptr ', 'hndl', 'alis' and 'url ' (file, http and https URLs;
// other schemes give couldNotResolveDataRef).
#pragma once
#include "movietoolbox/movie_files.h"

extern "C" {

typedef Handle AliasHandle;        // an alias record, big-endian as stored in files
typedef uint32_t ComponentInstance;  // from the process-wide handle table; 0 is nil
typedef int32_t ComponentResult;

enum : uint32_t {
    AliasDataHandlerSubType = 0x616C6973,     // 'alis'
    URLDataHandlerSubType = 0x75726C20,       // 'url ': a zero-terminated URL
    kDataRefExtensionFileName = 0x666E616D,   // 'fnam': a length-prefixed file name
    kDataRefExtensionMIMEType = 0x6D696D65,   // 'mime': a length-prefixed MIME type
};
enum : OSErr {
    invalidComponentID = -3000,
};

/// An alias record for the file `target` names (it need not exist yet, its
/// folder must). `minimal` is accepted; every record holds the full path.
OSErr QTNewAlias(const FSSpec* target, AliasHandle* alias, Boolean minimal);
/// The same, relative to `fromFile`: resolving it against that file's
/// folder finds the target again after both moved together.
OSErr NewAlias(const FSSpec* fromFile, const FSSpec* target, AliasHandle* alias);
/// The file an alias names, relative to `fromFile` first when given, then
/// by its path. fnfErr when it is gone; paramErr for a record we cannot read.
OSErr ResolveAlias(const FSSpec* fromFile, AliasHandle alias, FSSpec* target, Boolean* wasChanged);

/// A data handler over a copy of `dataRef` (one of the four kinds above);
/// cantFindHandler for another kind, nilHandleErr for an unknown handle.
/// The anchor, time base and flags are accepted and not used.
OSErr OpenADataHandler(Handle dataRef, OSType dataHandlerSubType, Handle anchorDataRef, OSType anchorDataRefType,
                       TimeBase tb, int32_t flags, ComponentInstance* dh);
/// Adds (or replaces) an extension of the handler's data reference.
ComponentResult DataHSetDataRefExtension(ComponentInstance dh, Handle extension, OSType idType);
/// A new handle (the caller disposes it): the data reference followed by
/// its extensions, each as an atom (32-bit size, type, the bytes given).
ComponentResult DataHGetDataRef(ComponentInstance dh, Handle* dataRef);
/// Closes a component instance; invalidComponentID for an unknown one.
OSErr CloseComponent(ComponentInstance instance);

}  // extern "C"
