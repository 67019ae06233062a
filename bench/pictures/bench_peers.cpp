// libvips (rotations, the affine turn, flips, a clamping table, find_trim)
// and ImageMagick's MagickWand (integral rotations, an affine distortion,
// flip and flop, a min/max evaluation, trim), each timed around the call
// that computes the result into memory. Turns by other angles: ImageMagick's
// distortion with the point filter (-filter point) and its -rotate.
#include "bench_peers.h"

#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// The run alone is timed; setting up the input and dropping it are not.
double Once(const std::function<void()>& setup, const std::function<void()>& run,
            const std::function<void()>& after) {
    setup();
    const auto start = Clock::now();
    run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    after();
    return seconds;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s failed: %s\n", what, vips_error_buffer());
    std::exit(1);
}

// Computes `out` into a fresh memory block, then drops both.
void Materialise(VipsImage* out) {
    if (!out) Fail("vips");
    size_t size = 0;
    void* bytes = vips_image_write_to_memory(out, &size);
    if (!bytes) Fail("vips_image_write_to_memory");
    g_free(bytes);
    g_object_unref(out);
}

VipsImage* VipsOp(Op op, VipsImage* in) {
    VipsImage* out = nullptr;
    int failed = 0;
    switch (op) {
    case Op::Rotate90: failed = vips_rot(in, &out, VIPS_ANGLE_D90, nullptr); break;
    case Op::Rotate180:
    case Op::FlipBoth: failed = vips_rot(in, &out, VIPS_ANGLE_D180, nullptr); break;
    case Op::Rotate30Nearest:
        failed = vips_rotate(in, &out, 30.0, "interpolate", vips_interpolate_nearest_static(), nullptr);
        break;
    case Op::Rotate30Bilinear:
        failed = vips_rotate(in, &out, 30.0, "interpolate", vips_interpolate_bilinear_static(), nullptr);
        break;
    case Op::FlipH: failed = vips_flip(in, &out, VIPS_DIRECTION_HORIZONTAL, nullptr); break;
    case Op::FlipV: failed = vips_flip(in, &out, VIPS_DIRECTION_VERTICAL, nullptr); break;
    case Op::Ntsc: {
        static uint8_t table[256];
        for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(std::clamp(v, 16, 235));
        VipsImage* lut = vips_image_new_from_memory(table, sizeof table, 256, 1, 1, VIPS_FORMAT_UCHAR);
        failed = vips_maplut(in, &out, lut, nullptr);
        g_object_unref(lut);
        break;
    }
    case Op::Trim: {
        int left = 0, top = 0, width = 0, height = 0;
        VipsArrayDouble* white = vips_array_double_newv(4, 255.0, 255.0, 255.0, 255.0);
        failed = vips_find_trim(in, &left, &top, &width, &height, "background", white, "threshold", 0.0, nullptr);
        vips_area_unref(VIPS_AREA(white));
        if (!failed) failed = vips_extract_area(in, &out, left, top, width, height, nullptr);
        break;
    }
    default: return nullptr;
    }
    if (failed) Fail("vips operation");
    return out;
}

bool Shared(Op op) { return op != Op::FlipHInPlace && op != Op::FlipVInPlace && op != Op::FlipBothInPlace; }

}  // namespace

void StartPeers(const char* argv0) {
    if (VIPS_INIT(argv0)) Fail("VIPS_INIT");
    vips_cache_set_max(0);  // every run computes afresh
    MagickWandGenesis();
}

void StopPeers() {
    MagickWandTerminus();
    vips_shutdown();
}

double VipsSeconds(Op op, const Image& image, int threads) {
    if (!Shared(op)) return -1;
    vips_concurrency_set(threads);
    VipsImage* in = nullptr;
    return Once(
        [&] {
            in = vips_image_new_from_memory(image.bgra, size_t(image.width) * image.height * 4, image.width, image.height,
                                            4, VIPS_FORMAT_UCHAR);
            if (!in) Fail("vips_image_new_from_memory");
        },
        [&] { Materialise(VipsOp(op, in)); }, [&] { g_object_unref(in); });
}

double MagickSeconds(Op op, const Image& image, int threads, MagickTurn turn) {
    if (!Shared(op)) return -1;
    MagickSetResourceLimit(ThreadResource, static_cast<MagickSizeType>(threads));
    MagickWand* wand = nullptr;
    PixelWand* background = NewPixelWand();
    PixelSetColor(background, "black");
    const auto run = [&] {
        MagickBooleanType ok = MagickTrue;
        switch (op) {
        case Op::Rotate90: ok = MagickRotateImage(wand, background, 90); break;
        case Op::Rotate180:
        case Op::FlipBoth: ok = MagickRotateImage(wand, background, 180); break;
        case Op::Rotate30Nearest:
        case Op::Rotate30Bilinear: {
            if (turn == MagickTurn::Shears) {
                ok = MagickRotateImage(wand, background, 30);
                break;
            }
            MagickSetImageInterpolateMethod(wand, op == Op::Rotate30Nearest ? NearestNeighborInterpolatePixel
                                                                             : BilinearInterpolatePixel);
            GetImageFromMagickWand(wand)->filter = PointFilter;  // -filter point
            const double angle[] = {30};
            ok = MagickDistortImage(wand, ScaleRotateTranslateDistortion, 1, angle, MagickTrue);
            break;
        }
        case Op::FlipH: ok = MagickFlopImage(wand); break;
        case Op::FlipV: ok = MagickFlipImage(wand); break;
        case Op::Ntsc:
            ok = MagickEvaluateImage(wand, MaxEvaluateOperator, 16.0 * 257);
            if (ok) ok = MagickEvaluateImage(wand, MinEvaluateOperator, 235.0 * 257);
            break;
        case Op::Trim: ok = MagickTrimImage(wand, 0); break;
        default: break;
        }
        if (!ok) {
            std::fprintf(stderr, "ImageMagick operation failed\n");
            std::exit(1);
        }
    };
    const double seconds = Once(
        [&] {
            wand = NewMagickWand();
            if (!MagickConstituteImage(wand, image.width, image.height, "BGRA", CharPixel, image.bgra)) {
                std::fprintf(stderr, "MagickConstituteImage failed\n");
                std::exit(1);
            }
        },
        run, [&] { wand = DestroyMagickWand(wand); });
    DestroyPixelWand(background);
    return seconds;
}

}  // namespace bench
