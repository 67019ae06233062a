// A host picture opened as 32-bit pixels (a DIB section), converted through
// a 32-bit copy drawn by the host when it is kept in another form.
#pragma once
#include "core/tray_icon.h"
#include "rbsdk/values.h"

namespace windows {

class PictureAccess {
public:
    PictureAccess(HostPicture picture, bool convert);
    ~PictureAccess();
    PictureAccess(const PictureAccess&) = delete;
    PictureAccess& operator=(const PictureAccess&) = delete;

    bool ok() const { return open_; }
    const PixelView& view() const { return view_; }

private:
    bool Open(HostPicture picture);
    HostPicture picture_ = nullptr;
    bool open_ = false;
    PixelView view_;
};

// The icon from two pictures, or from a file and an index (0 on failure).
uint32_t IconFromPictures(HostPicture icon, HostPicture mask);
uint32_t IconFromFolderItem(HostFolderItem file, int32_t index);

}  // namespace windows
