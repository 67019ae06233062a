// Picture files in and out: PNG (libpng), BMP (our own reader and writer) and
// JPEG (libjpeg-turbo). Host-free: images are plain pixel arrays, so the
// decoders can be fuzzed alone. Every decoder takes untrusted bytes and gives
// nothing, never a crash, for a truncated or hostile file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rbhost::codecs {

// Pixels as 0x00RRGGBB words, the top row first, `width` words per row.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

enum class FileFormat { Png, Bmp, Jpeg };

// Decoders refuse images with a side above kMaxSide or more than maxPixels.
constexpr int32_t kMaxSide = 32768;
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

std::optional<FileFormat> SniffFormat(std::span<const uint8_t> bytes);
std::optional<Image> DecodePng(std::span<const uint8_t> bytes, uint64_t maxPixels = kMaxPixels);
std::optional<Image> DecodeBmp(std::span<const uint8_t> bytes, uint64_t maxPixels = kMaxPixels);
std::optional<Image> DecodeJpeg(std::span<const uint8_t> bytes, uint64_t maxPixels = kMaxPixels);
// By the file's signature; nothing for an unknown format.
std::optional<Image> DecodeImage(std::span<const uint8_t> bytes, uint64_t maxPixels = kMaxPixels);

// Encoders: PNG keeps red, green and blue exactly (8-bit RGB, no alpha); BMP
// writes 24-bit rows bottom-up; JPEG takes a quality of 0 to 100 (clamped).
// Empty when the image cannot be encoded.
std::vector<uint8_t> EncodePng(const Image& image);
std::vector<uint8_t> EncodeBmp(const Image& image);
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality);

bool AcceptableSize(int64_t width, int64_t height, uint64_t maxPixels);

}  // namespace rbhost::codecs
