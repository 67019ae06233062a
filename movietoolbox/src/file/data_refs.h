// Data references that name other files: 'alis' (an alias record) and
// 'url ' (a zero-terminated URL; file URLs here, http and https in
// io/http_source). Used by the movie reader for media kept in other files and by
// opening movies from data references.
#pragma once
#include <memory>
#include <string>

#include "io/data_source.h"
#include "movietoolbox/types.h"

namespace mtb {

/// The path a URL names. "file:" URLs (no host, or "localhost") give their
/// decoded path; a reference without a scheme is a path relative to the
/// folder of `holder` (the file that holds the reference). Errors:
/// invalidDataRef (a malformed escape or file URL), couldNotResolveDataRef
/// (empty, another scheme or host, or a relative reference with no holder).
OSErr UrlToPath(const std::string& url, const std::string& holder, std::string* path);

/// The path of the file an 'alis' or 'url ' reference names (the file must
/// exist and be a regular file). Errors: invalidDataRef (unreadable record),
/// couldNotResolveDataRef (no such file, another kind or scheme).
OSErr DataReferencePath(OSType type, const uint8_t* data, size_t size, const std::string& holder, std::string* path);

/// Opens that file for reading.
std::shared_ptr<DataSource> OpenDataReference(OSType type, const uint8_t* data, size_t size, const std::string& holder,
                                              OSErr* err);

}  // namespace mtb
