// Alias records: the classic file-locating record that 'alis' data
// references hold. Ours carry the target's POSIX path, its name and, when
// made for a file that will hold them, how many folder levels separate the
// two, so a movie moved together with its media still finds them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "movietoolbox/errors.h"

namespace mtb {

struct AliasInfo {
    std::string path;          // absolute POSIX path of the target
    std::string name;          // the target's leaf name
    int16_t levelsFrom = -1;   // folders from the holder's folder up to the common folder, plus one (-1: none)
    int16_t levelsTo = -1;     // folders from the common folder down to the target, plus one
};

/// The record's bytes (big-endian, as on disk) for the absolute `target`;
/// with `holder` (the file the record will be stored in) the relative levels
/// are filled in. paramErr for a relative or over-long path.
OSErr BuildAliasRecord(const std::string& target, const std::string& holder, std::vector<uint8_t>* record);

/// Reads a record; false when it is too short or carries no path. Trailing
/// bytes after the record's own size are ignored.
bool ParseAliasRecord(const uint8_t* data, size_t size, AliasInfo* info);

/// The existing regular file the record names: next to `holder` by the
/// relative levels first (when both are known), then by the absolute path.
/// fnfErr when neither exists. `*moved` is true when the file was found
/// somewhere other than the recorded path.
OSErr ResolveAliasPath(const AliasInfo& info, const std::string& holder, std::string* path, bool* moved);

}  // namespace mtb
