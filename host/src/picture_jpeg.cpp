// JPEG through libjpeg-turbo, in memory. libjpeg reports errors by calling
// error_exit, which jumps back here; nothing with a destructor is made
// between the setjmp and the end of each coding step.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>

#include "picture_codecs.h"

namespace rbhost::codecs {
namespace {

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Warnings pass, except running out of data: a truncated file is refused.
void EmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorTrap*>(info->err)->truncated = true;
}

void OutputMessage(j_common_ptr) {}

void InstallTrap(ErrorTrap& trap) {
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = ErrorExit;
    trap.manager.emit_message = EmitMessage;
    trap.manager.output_message = OutputMessage;
    trap.truncated = false;
}

// Returns false when libjpeg gave up; `image` holds the pixels on success.
bool Decode(std::span<const uint8_t> bytes, uint64_t maxPixels, Image& image) {
    jpeg_decompress_struct info;
    ErrorTrap trap;
    InstallTrap(trap);
    info.err = &trap.manager;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!AcceptableSize(info.image_width, info.image_height, maxPixels)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGRX;  // little-endian 0xXXRRGGBB words
    jpeg_start_decompress(&info);
    image.width = static_cast<int32_t>(info.output_width);
    image.height = static_cast<int32_t>(info.output_height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW out = reinterpret_cast<JSAMPROW>(image.pixels.data() + size_t{info.output_scanline} * image.width);
        jpeg_read_scanlines(&info, &out, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !trap.truncated;
}

bool Encode(const Image& image, int quality, unsigned char** out, unsigned long* size) {
    jpeg_compress_struct info;
    ErrorTrap trap;
    InstallTrap(trap);
    info.err = &trap.manager;
    if (setjmp(trap.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            reinterpret_cast<const JSAMPLE*>(image.pixels.data() + size_t{info.next_scanline} * image.width));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::optional<Image> DecodeJpeg(std::span<const uint8_t> bytes, uint64_t maxPixels) {
    if (bytes.empty()) return std::nullopt;
    Image image;
    if (!Decode(bytes, maxPixels, image)) return std::nullopt;
    for (auto& p : image.pixels) p &= 0x00FFFFFF;
    return image;
}

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality) {
    if (!AcceptableSize(image.width, image.height, UINT64_MAX)) return {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(image, std::clamp(quality, 0, 100), &buffer, &size);
    std::vector<uint8_t> out;
    if (ok && buffer) out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace rbhost::codecs
