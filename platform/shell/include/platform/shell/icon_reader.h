// Icons in files, read without trusting the bytes: .ico directories (every
// image kind: 1, 4, 8, 24 and 32 bits with their AND masks, and PNG-compressed
// images) and the icon groups of PE executables and DLLs (RT_GROUP_ICON with
// their RT_ICON images). Host-free; every offset and size is checked, and a
// truncated or hostile file gives nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::shell {

struct IconBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, straight alpha, top row first
};

enum class IconFileKind { NotIcons, Ico, Executable };

// What the bytes are: an icon file, a PE file (with or without icons), or neither.
IconFileKind SniffIconFile(std::span<const uint8_t> bytes);

// One image of a directory entry: a PNG, or a DIB header with its XOR and
// AND bitmaps (height counting both).
std::optional<IconBitmap> DecodeIconImage(std::span<const uint8_t> image);

// How many icons the file holds (an .ico file is one icon; a PE file as
// many as it has icon groups), and the icon at `index` (a position, or for a
// negative index of a PE file the group's resource id) as an image of
// `side` × `side` pixels: the entry of that size with the most colours, else
// the nearest larger one, else the largest, scaled to the side.
int IconCount(std::span<const uint8_t> file);
std::optional<IconBitmap> ExtractIconImage(std::span<const uint8_t> file, int32_t index, int32_t side);

// Nearest-neighbour scaling of an image to w × h.
IconBitmap ScaleIcon(const IconBitmap& image, int32_t w, int32_t h);

}  // namespace platform::shell
