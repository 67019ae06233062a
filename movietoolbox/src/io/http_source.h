// Movie data over http and https (libcurl): a source that reads the byte
// ranges the reader and the samples ask for, block by block, and keeps what
// it fetched; a server that ignores ranges sends the whole resource once.
// Nothing is fetched before the first read (opening a movie reads at once).
#pragma once
#include <memory>
#include <string>

#include "io/data_source.h"

namespace mtb {

/// True for an http: or https: URL (scheme compared without case).
bool IsHttpUrl(const std::string& url);
/// "scheme://host:port" of an http(s) URL, lowercased, the port filled in;
/// "" when it is not one.
std::string HttpOrigin(const std::string& url);

/// Fetches the start of the resource now. Errors: couldNotResolveDataRef
/// (no connection, an HTTP error status), ioErr (a transfer cut short or
/// stalled), memFullErr (a whole resource too large to hold).
std::shared_ptr<DataSource> OpenHttpSource(const std::string& url, OSErr* err);
/// The same, connecting only when first read.
std::shared_ptr<DataSource> DeferredHttpSource(const std::string& url);
/// The source's size, unless it is an http source that has not connected
/// yet (false: reading it would make the first request).
bool SizeIfKnown(const DataSource& source, uint64_t* size);
/// The URL an http source reads; nullptr for other sources.
const std::string* HttpUrlOf(const DataSource& source);

/// A 'url ' data reference inside a movie (a zero-terminated URL, possibly
/// relative to the movie's own URL): its http source when the movie came
/// from the same server or the program allows network references; nullptr
/// otherwise (its samples then fail with couldNotResolveDataRef).
std::shared_ptr<DataSource> NetworkDataReference(const uint8_t* data, size_t size, const DataSource& holder);

/// Whether a movie's own network data references are followed (default off).
void SetFollowNetworkReferences(bool allow);
bool FollowNetworkReferences();

}  // namespace mtb
