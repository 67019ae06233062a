// The stream's reads, writes, position and length (see file_stream.h).
#include "core/file_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"

namespace largestream {

namespace files = platform::files;

FileStream::~FileStream() { files::CloseHandle(handle_); }

std::optional<int64_t> FileStream::Length() const {
    int64_t n = 0;
    if (!files::GetFileSizeEx(handle_, &n)) return std::nullopt;
    return n;
}

std::optional<int64_t> FileStream::Position() const {
    if (lost_) return std::nullopt;
    if (aheadSize_ > 0) return aheadStart_ + static_cast<int64_t>(aheadUsed_);
    int64_t at = 0;
    if (!files::SetFilePointerEx(handle_, 0, &at, files::FILE_CURRENT)) return std::nullopt;
    return at;
}

bool FileStream::Settle() {
    if (aheadSize_ == 0) return true;
    const bool ok = aheadUsed_ == aheadSize_ ||
                    files::SetFilePointerEx(handle_, aheadStart_ + static_cast<int64_t>(aheadUsed_), nullptr,
                                            files::FILE_BEGIN);
    aheadSize_ = aheadUsed_ = 0;
    return ok;
}

bool FileStream::SetPosition(int64_t n) {
    lastError_ = 0;
    if (aheadSize_ > 0 && n >= aheadStart_ && n <= aheadStart_ + static_cast<int64_t>(aheadSize_)) {
        aheadUsed_ = static_cast<size_t>(n - aheadStart_);
        lost_ = false;
        return true;
    }
    aheadSize_ = aheadUsed_ = 0;
    lost_ = n < 0 || !files::SetFilePointerEx(handle_, n, nullptr, files::FILE_BEGIN);
    if (lost_) return Failed(n < 0 ? files::ERROR_NEGATIVE_SEEK : files::GetLastError());
    return true;
}

void FileStream::LosePosition(uint32_t code) {
    aheadSize_ = aheadUsed_ = 0;
    lost_ = true;
    lastError_ = code;
}

bool FileStream::AheadStillInFile() {
    int64_t length = 0;
    if (files::GetFileSizeEx(handle_, &length) && length >= aheadStart_ + static_cast<int64_t>(aheadSize_)) {
        checkedAt_ = CoarseNow();
        return true;
    }
    Settle();
    return false;
}

bool FileStream::SetLength(int64_t n) {
    if (!Settle()) return Failed(files::GetLastError());
    int64_t was = 0;
    if (!files::SetFilePointerEx(handle_, 0, &was, files::FILE_CURRENT)) return Failed(files::GetLastError());
    // A length that cannot be reached changes nothing: cutting at the old
    // position instead would lose data.
    if (n < 0) return Failed(files::ERROR_NEGATIVE_SEEK);
    if (!files::SetFilePointerEx(handle_, n, nullptr, files::FILE_BEGIN)) return Failed(files::GetLastError());
    const bool cut = files::SetEndOfFile(handle_);
    lastError_ = cut ? 0 : files::GetLastError();
    files::SetFilePointerEx(handle_, was, nullptr, files::FILE_BEGIN);
    return cut;
}

bool FileStream::AtEnd() const {
    const auto at = Position();
    const auto length = Length();
    return !at || !length || *at >= *length;
}

size_t FileStream::ReadFromFile(void* into, size_t count) {
    size_t got = 0;
    while (got < count) {
        const auto piece = static_cast<files::DWORD>(std::min<size_t>(count - got, 1u << 30));
        files::DWORD n = 0;
        if (!files::ReadFile(handle_, static_cast<uint8_t*>(into) + got, piece, &n, nullptr)) {
            lastError_ = files::GetLastError();
            break;
        }
        got += n;
        if (n < piece) break;
    }
    return got;
}

size_t FileStream::Read(void* into, size_t count) {
    if (lost_ || count == 0) return 0;
    if (aheadUsed_ < aheadSize_) AheadStillInFile();
    auto* out = static_cast<uint8_t*>(into);
    size_t got = 0;
    while (got < count) {
        if (aheadUsed_ < aheadSize_) {
            const size_t n = std::min(count - got, aheadSize_ - aheadUsed_);
            std::memcpy(out + got, ahead_.data() + aheadUsed_, n);
            aheadUsed_ += n;
            got += n;
            continue;
        }
        // The block is used up: the file pointer is at the position again.
        const int64_t next = aheadStart_ + static_cast<int64_t>(aheadSize_);
        const bool hadBlock = aheadSize_ > 0;
        aheadSize_ = aheadUsed_ = 0;
        if (count - got >= kReadAhead) return got + ReadFromFile(out + got, count - got);
        if (ahead_.empty()) ahead_.resize(kReadAhead);
        int64_t start = next;
        if (!hadBlock && !files::SetFilePointerEx(handle_, 0, &start, files::FILE_CURRENT)) return got;
        const size_t filled = ReadFromFile(ahead_.data(), kReadAhead);
        if (filled == 0) return got;
        aheadStart_ = start;
        aheadSize_ = filled;
        checkedAt_ = CoarseNow();
    }
    return got;
}

size_t FileStream::Available(size_t count) const {
    if (count <= kReadAhead) return count;
    const auto at = Position();
    const auto length = Length();
    const int64_t left = at && length && *length > *at ? *length - *at : 0;
    return std::min<size_t>(count, static_cast<size_t>(left));
}

std::string FileStream::Read(size_t count) {
    // Large requests are sized by what the file still holds.
    count = Available(count);
    std::string bytes(count, '\0');
    bytes.resize(Read(bytes.data(), count));
    return bytes;
}

bool FileStream::Write(const void* bytes, size_t count) {
    if (lost_) return false;  // lastError_ still names the failed move
    if (!Settle()) return Failed(files::GetLastError());
    size_t put = 0;
    // Straight to the descriptor: the bytes are in the file for every other
    // handle as soon as the call returns, as through WriteFile. A write that
    // is refused or short is finished through the handle, which says why.
    if (pin_.canWrite && count > 0) {
        const ssize_t n = ::write(pin_.fd, bytes, std::min<size_t>(count, 1u << 30));
        if (n == static_cast<ssize_t>(count)) {
            lastError_ = 0;
            return true;
        }
        if (n > 0) put = static_cast<size_t>(n);
    }
    while (put < count) {
        const auto piece = static_cast<files::DWORD>(std::min<size_t>(count - put, 1u << 30));
        files::DWORD n = 0;
        if (!files::WriteFile(handle_, static_cast<const uint8_t*>(bytes) + put, piece, &n, nullptr))
            return Failed(files::GetLastError());
        put += n;
    }
    lastError_ = 0;
    return true;
}

int32_t FileStream::ReadByte() {
    uint8_t b = 0;
    return FromAhead(&b, 1) || Read(&b, 1) == 1 ? b : 0;
}

int32_t FileStream::ReadShort(bool little) {
    uint8_t b[2];
    return FromAhead(b, 2) || Read(b, 2) == 2 ? static_cast<int16_t>(Get16(b, little)) : 0;
}

int32_t FileStream::ReadLong(bool little) {
    uint8_t b[4];
    return FromAhead(b, 4) || Read(b, 4) == 4 ? static_cast<int32_t>(Get32(b, little)) : 0;
}

bool FileStream::WriteByte(int32_t v) {
    const uint8_t b = static_cast<uint8_t>(v);
    return Write(&b, 1);
}

bool FileStream::WriteShort(int32_t v, bool little) {
    uint8_t b[2];
    Put16(b, static_cast<uint16_t>(v), little);
    return Write(b, 2);
}

bool FileStream::WriteLong(int32_t v, bool little) {
    uint8_t b[4];
    Put32(b, static_cast<uint32_t>(v), little);
    return Write(b, 4);
}

std::optional<std::string> FileStream::ReadPString() {
    uint8_t length = 0;
    if (Read(&length, 1) != 1 || length == 0) return std::nullopt;
    std::string text = Read(length);
    if (text.empty()) return std::nullopt;
    return text;
}

bool FileStream::WritePString(uint8_t lengthByte, const void* text, size_t size) {
    // One write, so the length byte never stands alone in the file.
    uint8_t record[256];
    record[0] = lengthByte;
    const size_t n = std::min<size_t>(lengthByte, size);
    std::memcpy(record + 1, text, n);
    return Write(record, 1 + n);
}

}  // namespace largestream
