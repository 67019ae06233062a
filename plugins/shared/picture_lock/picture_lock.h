// The picture lock both Pellum libraries use: opens a host picture as a DIB,
// through the newer description entry (a DIB section, kind 7) or the older
// one (a packed DIB in a global block), and closes it again on every path.
#pragma once
#include <cstdint>

#include "platform/gdi/dib.h"
#include "rbsdk/entries.h"

namespace pellum {

// The three entries a Pellum library resolves once at registration.
struct PictureEntries {
    REALLockObjectFn lockObject = nullptr;
    REALUnlockObjectFn unlockObject = nullptr;
    REALLockPictureDescriptionFn lockDescription = nullptr;
};
void ResolvePictureEntries();
const PictureEntries& Entries();

class PictureLock {
public:
    PictureLock() = default;
    ~PictureLock() { Close(); }
    PictureLock(const PictureLock&) = delete;
    PictureLock& operator=(const PictureLock&) = delete;

    // Steps of the lock, for callers that look at the description first
    // (a mask): Describe takes the description, Complete reaches the pixels
    // (releasing the description when it cannot). Open is both.
    bool Describe(HostPicture picture);
    bool Complete();
    bool Open(HostPicture picture) { return Describe(picture) && Complete(); }
    // Gives back whatever the lock holds; safe to call twice.
    void Close();

    const PictureDescription& description() const { return description_; }
    const platform::gdi::BITMAPINFOHEADER& header() const { return *header_; }
    uint8_t* pixels() const { return pixels_; }
    // Bytes per stored row: biSizeImage / height, unsigned.
    uint32_t stride() const { return header_->biSizeImage / static_cast<uint32_t>(description_.height); }
    int32_t width() const { return description_.width; }
    int32_t height() const { return description_.height; }

private:
    HostPicture picture_ = nullptr;
    PictureDescription description_{};
    bool described_ = false;
    void* lockedBlock_ = nullptr;
    const platform::gdi::BITMAPINFOHEADER* header_ = nullptr;
    uint8_t* pixels_ = nullptr;
    platform::gdi::DIBSECTION section_{};
};

}  // namespace pellum
