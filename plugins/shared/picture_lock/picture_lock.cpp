// The picture lock: describe, reach the pixels, give everything back.
#include "picture_lock/picture_lock.h"

#include "bridge/host_entries.h"
#include "platform/memory/global_memory.h"

namespace pellum {
namespace {

namespace gdi = platform::gdi;
namespace mem = platform::memory;

PictureEntries gEntries;

}  // namespace

void ResolvePictureEntries() {
    gEntries.lockObject = reinterpret_cast<REALLockObjectFn>(bridge::ResolveEntry("REALLockObject"));
    gEntries.unlockObject = reinterpret_cast<REALUnlockObjectFn>(bridge::ResolveEntry("REALUnlockObject"));
    gEntries.lockDescription =
        reinterpret_cast<REALLockPictureDescriptionFn>(bridge::ResolveEntry("REALLockPictureDescription"));
}

const PictureEntries& Entries() { return gEntries; }

bool PictureLock::Describe(HostPicture picture) {
    Close();
    if (!picture) return false;
    picture_ = picture;
    described_ = (gEntries.lockDescription && gEntries.lockDescription(picture, &description_, rbsdk::kPictureDIBSection)) ||
                 bridge::lockPictureDescription(picture, &description_);
    if (!described_) picture_ = nullptr;
    return described_;
}

bool PictureLock::Complete() {
    if (!described_) return false;
    if (description_.height > 0) {
        if (description_.kind == rbsdk::kPictureDIBSection) {
            if (gdi::GetObjectA(description_.handle, sizeof section_, &section_) == sizeof section_) {
                header_ = &section_.dsBmih;
                pixels_ = static_cast<uint8_t*>(section_.dsBm.bmBits);
            }
        } else if ((lockedBlock_ = mem::GlobalLock(description_.handle))) {
            header_ = static_cast<const gdi::BITMAPINFOHEADER*>(lockedBlock_);
            pixels_ = static_cast<uint8_t*>(lockedBlock_) + sizeof(gdi::BITMAPINFOHEADER);
        }
    }
    if (!pixels_) {
        Close();
        return false;
    }
    return true;
}

void PictureLock::Close() {
    if (lockedBlock_) mem::GlobalUnlock(description_.handle);
    if (described_) bridge::unlockPictureDescription(picture_);
    lockedBlock_ = nullptr;
    header_ = nullptr;
    pixels_ = nullptr;
    described_ = false;
    picture_ = nullptr;
}

}  // namespace pellum
