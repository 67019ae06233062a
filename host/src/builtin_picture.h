// The host's Picture: pixels in a device-independent bitmap of platform/gdi.
// By default a DIB section stored bottom-up, as Windows keeps pictures; the
// host options make new pictures top-down and/or packed DIBs in a global
// memory block (header, colour table, rows), so every path plug-ins take to
// a picture's pixels can be exercised.
#pragma once
#include <cstdint>

#include "internal.h"
#include "rbsdk/entries.h"

namespace rbhost {

struct PictureState : BuiltinState {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 32;
    bool topDown = false;     // stored row 0 is the top row
    bool packed = false;      // `block` holds a packed DIB, else `bitmap` is a DIB section
    uint32_t bitmap = 0;      // platform/gdi handle
    uint32_t block = 0;       // platform/memory handle
    int32_t descriptionLocks = 0;  // picture descriptions handed out and not yet unlocked

    PictureState() = default;
    PictureState(const PictureState&) = delete;
    PictureState& operator=(const PictureState&) = delete;
    ~PictureState() override;
};

// A new picture with white pixels, one reference; null for a size or depth
// the host does not make (sides 1 to 32768; 32, 24, 16, 8 or 1 bits) or when
// memory runs out.
HostObjectRecord* NewPicture(int32_t width, int32_t height, int32_t depth);

// The picture entries (see rbsdk/entries.h).
bool LockPictureDescription(HostPicture pic, PictureDescription* desc, int32_t kind, bool anyKind);
void UnlockPictureDescription(HostPicture pic);
HostPicture BuildPictureFromDIB(uint32_t bitmap, bool handOver);
// Draws the picture scaled into rect (top, left, bottom, right) of a
// platform/gdi DC; flags bit 0: white pixels are left out.
void DrawPictureIntoDC(uint32_t dc, HostPicture pic, const int32_t* rect, int32_t flags);

}  // namespace rbhost
