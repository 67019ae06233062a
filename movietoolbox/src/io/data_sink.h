// Byte sinks the writer produces files through. A file sink writes to a
// temporary name in the target folder and renames on Commit, so a failed or
// abandoned save never leaves half a file; a memory sink collects bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "movietoolbox/errors.h"

namespace mtb {

class DataSource;

class DataSink {
public:
    virtual ~DataSink() = default;
    /// Appends bytes at the current end.
    virtual OSErr Write(const void* data, size_t count) = 0;
    /// Overwrites bytes already written (size back-patching).
    virtual OSErr WriteAt(uint64_t offset, const void* data, size_t count) = 0;
    /// Appends `count` zero bytes; a file sink leaves a hole instead.
    virtual OSErr Skip(uint64_t count) = 0;
    virtual uint64_t Position() const = 0;
    /// Appends `count` bytes of `source` from `offset`: ioErr when the source
    /// holds fewer. A file sink has the kernel copy them from a file source
    /// (copy_file_range), reading and writing itself where the kernel
    /// cannot (another file system, say); other sinks read and write.
    virtual OSErr CopyFrom(const DataSource& source, uint64_t offset, uint64_t count);
    /// Makes the result visible (file: flush and rename over the target).
    virtual OSErr Commit() = 0;
};

/// The file a file sink for `path` replaces: symbolic links followed to
/// their target, so a save through a link keeps the link.
std::string FileSinkTarget(const std::string& path);

/// A sink that becomes `path` (through links, FileSinkTarget) on Commit,
/// keeping the mode and, where allowed, the owner of the file it replaces
/// (a new file gets 0666 less the umask); nullptr with `*err` set when the
/// temporary file cannot be made. A private sink's file is always 0600, for
/// files that hold what other users must not read.
enum class FileAccess { kShared, kPrivate };
std::unique_ptr<DataSink> CreateFileSink(const std::string& path, OSErr* err,
                                         FileAccess access = FileAccess::kShared);

class MemorySink final : public DataSink {
public:
    OSErr Write(const void* data, size_t count) override;
    OSErr WriteAt(uint64_t offset, const void* data, size_t count) override;
    OSErr Skip(uint64_t count) override;
    uint64_t Position() const override { return bytes_.size(); }
    OSErr Commit() override { return noErr; }
    std::vector<uint8_t>& bytes() { return bytes_; }

    /// Refuses to grow past this many bytes (memFullErr), so a hostile
    /// movie cannot make a flatten to memory exhaust it.
    void SetLimit(uint64_t limit) { limit_ = limit; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t limit_ = UINT64_MAX;
};

}  // namespace mtb
