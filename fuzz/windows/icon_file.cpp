// The icon file reader on arbitrary bytes: an image, when one comes back, has
// the asked size and every pixel; the count agrees with the file kind.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "platform/shell/icon_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::shell;
    const std::span<const uint8_t> bytes(data, size);
    const IconFileKind kind = SniffIconFile(bytes);
    const int count = IconCount(bytes);
    Require(kind != IconFileKind::Ico || count == 1, "an icon file holds one icon");
    for (int32_t index : {0, 1, -1}) {
        const auto image = ExtractIconImage(bytes, index, 32);
        if (!image) continue;
        Require(kind != IconFileKind::NotIcons, "an image from what is no icon file");
        Require(image->width == 32 && image->height == 32 && image->pixels.size() == 32u * 32, "image of the asked size");
    }
    if (const auto direct = DecodeIconImage(bytes))
        Require(direct->pixels.size() == static_cast<size_t>(direct->width) * direct->height, "pixels of the image");
    return 0;
}
