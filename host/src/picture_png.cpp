// PNG through libpng's simplified API, in memory.
#include <png.h>

#include <cstring>

#include "picture_codecs.h"

namespace rbhost::codecs {

bool AcceptableSize(int64_t width, int64_t height, uint64_t maxPixels) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= maxPixels;
}

std::optional<FileFormat> SniffFormat(std::span<const uint8_t> b) {
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return FileFormat::Png;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return FileFormat::Bmp;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return FileFormat::Jpeg;
    return std::nullopt;
}

std::optional<Image> DecodeImage(std::span<const uint8_t> bytes, uint64_t maxPixels) {
    switch (SniffFormat(bytes).value_or(FileFormat::Png)) {
        case FileFormat::Bmp: return DecodeBmp(bytes, maxPixels);
        case FileFormat::Jpeg: return DecodeJpeg(bytes, maxPixels);
        case FileFormat::Png: return SniffFormat(bytes) ? DecodePng(bytes, maxPixels) : std::nullopt;
    }
    return std::nullopt;
}

// The chunks from the signature to IEND, each within the file. libpng stops
// reading once it has the rows, so a file cut after them would pass; and it
// allocates a chunk's declared length before reading it, so a few hundred
// bytes claiming a 2 GB chunk would cost 2 GB.
bool ChunksFit(std::span<const uint8_t> bytes) {
    size_t at = 8;
    while (bytes.size() - at >= 12) {
        const uint32_t length = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        if (length > bytes.size() - at - 12) return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return false;
}

std::optional<Image> DecodePng(std::span<const uint8_t> bytes, uint64_t maxPixels) {
    if (bytes.size() < 8 || !ChunksFit(bytes)) return std::nullopt;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
    if (!AcceptableSize(png.width, png.height, maxPixels)) {
        png_image_free(&png);
        return std::nullopt;
    }
    // BGRA bytes are little-endian 0xAARRGGBB words; the alpha byte is dropped.
    png.format = PNG_FORMAT_BGRA;
    Image image;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    for (auto& p : image.pixels) p &= 0x00FFFFFF;
    return image;
}

std::vector<uint8_t> EncodePng(const Image& image) {
    if (!AcceptableSize(image.width, image.height, UINT64_MAX)) return {};
    std::vector<uint8_t> rgb(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(image.pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(image.pixels[i]);
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace rbhost::codecs
