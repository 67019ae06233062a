// Read-only byte sources the reader and the samples come from: a file read
// with pread at 64-bit offsets, or bytes held in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "movietoolbox/errors.h"

namespace mtb {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual uint64_t Size() const = 0;
    /// Copies up to `count` bytes at `offset` into `dst`; returns how many
    /// were copied (fewer at the end of the data or on an I/O error).
    virtual size_t ReadAt(uint64_t offset, void* dst, size_t count) const = 0;

    /// The open descriptor behind a file source, for copies the kernel can
    /// make without the bytes passing through us; -1 for other sources.
    virtual int Descriptor() const { return -1; }

    /// Reads exactly `count` bytes or fails.
    bool ReadExact(uint64_t offset, void* dst, size_t count) const { return ReadAt(offset, dst, count) == count; }
};

/// Opens a file for reading; nullptr with `*err` set (fnfErr, permErr, ioErr)
/// when it cannot be opened.
std::shared_ptr<DataSource> OpenFileSource(const std::string& path, OSErr* err);

/// A source over its own copy of the bytes.
std::shared_ptr<DataSource> MakeMemorySource(std::vector<uint8_t> bytes);

/// The bytes of a memory source without a copy; nullptr for other sources.
const std::vector<uint8_t>* MemoryBytes(const DataSource& source);

/// The absolute path a file source was opened with; nullptr for other sources.
const std::string* FilePathOf(const DataSource& source);
/// True when `path` names the file a file source reads (same device and inode).
bool IsSameFile(const DataSource& source, const std::string& path);

}  // namespace mtb
