// A binary stream over one file handle of platform/files: 64-bit length and
// position, reads and writes at the position, and the typed reads and writes
// in either byte order. Core: no host types.
//
// Small reads are served from a read-ahead block. Nobody can tell: the
// position is kept as if each read had gone to the file, every other call
// first puts the file pointer back there and drops the block, and writes go
// straight to the file. The share modes the stream is opened with keep
// cooperating writers out while it reads; a process outside them may still
// cut the file. So Read checks that the block's bytes are still in the file
// before it serves any; the typed reads, whose speed the block is for, check
// once per tick of the coarse clock (a few milliseconds): a cut is seen by
// every Read call after it, and by the typed reads within a tick.
//
// A position the file cannot take is kept as lost rather than dropped: until
// the stream is moved again its position cannot be read, reads give nothing
// and writes fail without writing, so nothing lands at the old position.
#pragma once
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace largestream {

using platform::files::HANDLE;

class FileStream {
public:
    // Takes over `handle` and closes it when destroyed.
    explicit FileStream(HANDLE handle) : handle_(handle), pin_(platform::files::PinFile(handle)) {}
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::optional<int64_t> Length() const;
    // Cuts or extends the file to n bytes; the position stays where it was,
    // even beyond the new end. False (and nothing changed) when n cannot be
    // reached.
    bool SetLength(int64_t n);
    // nullopt while the position is lost (see above).
    std::optional<int64_t> Position() const;
    // From the start; beyond the end is allowed. False when the file cannot
    // take n: the position is then lost.
    bool SetPosition(int64_t n);
    // A position asked for that no file can take (as a double beyond the
    // 64-bit range): the position is lost with `code` as the error.
    void LosePosition(uint32_t code);
    // The position is at or past the length, or either cannot be read.
    bool AtEnd() const;
    // The Windows error code of the last move, cut or write (0 when it
    // worked), or of a read that failed.
    uint32_t LastError() const { return lastError_; }

    // Up to `count` bytes from the position; fewer at the end.
    size_t Read(void* into, size_t count);
    std::string Read(size_t count);
    // `count`, or fewer when the file holds fewer bytes past the position
    // (asked of the file only for counts above the read-ahead block).
    size_t Available(size_t count) const;
    bool Write(const void* bytes, size_t count);

    // Typed reads: 0 when fewer bytes than the type's size were there (the
    // position still moves past those).
    int32_t ReadByte();
    int32_t ReadShort(bool little);  // sign-extended
    int32_t ReadLong(bool little);
    bool WriteByte(int32_t v);
    bool WriteShort(int32_t v, bool little);
    bool WriteLong(int32_t v, bool little);

    // A length byte L, then up to L bytes; nullopt when the length byte is
    // missing or 0, or no bytes follow it.
    std::optional<std::string> ReadPString();
    // The length byte, then that many bytes of text (at most its size).
    bool WritePString(uint8_t lengthByte, const void* text, size_t size);

    static constexpr size_t kReadAhead = 64 * 1024;

private:
    // Takes `n` bytes from the read-ahead block when it holds that many (the
    // typed reads' path, kept inline so a fixed-size copy stays a move).
    bool FromAhead(uint8_t* into, size_t n) {
        if (aheadSize_ - aheadUsed_ < n || (CoarseNow() != checkedAt_ && !AheadStillInFile())) return false;
        std::memcpy(into, ahead_.data() + aheadUsed_, n);
        aheadUsed_ += n;
        return true;
    }
    // Puts the file pointer at the position and drops the read-ahead block.
    bool Settle();
    // True when the file still holds every byte of the read-ahead block; else
    // drops the block (the next read goes to the file) and gives false.
    bool AheadStillInFile();
    static int64_t CoarseNow() {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
        return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
    }
    bool Failed(uint32_t code) {
        lastError_ = code;
        return false;
    }
    size_t ReadFromFile(void* into, size_t count);

    HANDLE handle_;
    // The handle's descriptor, for writes that simply work without the
    // handle's look-up; every other outcome goes through the handle.
    platform::files::FilePin pin_;
    std::vector<uint8_t> ahead_;
    int64_t aheadStart_ = 0;  // file offset of ahead_[0]
    size_t aheadUsed_ = 0;    // bytes of the block already read
    size_t aheadSize_ = 0;    // bytes in the block; 0 when there is none
    int64_t checkedAt_ = 0;   // CoarseNow() when the block was last found in the file
    bool lost_ = false;       // the last move asked for a position the file cannot take
    uint32_t lastError_ = 0;
};

}  // namespace largestream
