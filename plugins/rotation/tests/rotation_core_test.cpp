// The rotation core without a host: sizes from the turn's single-precision
// steps, angle normalisation, the right-angle copies, nearest and bilinear
// pixels checked against hand-computed values, and the flips in place.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>
#include <vector>

#include "core/effect_work.h"
#include "core/rotation_geometry.h"
#include "core/wide_turns.h"

namespace {

using namespace rotation;

TEST(RotationGeometry, DestinationSizes) {
    struct Case {
        int32_t w, h;
        double angle;
        int32_t dw, dh;
    };
    const Case cases[] = {{100, 50, 45, 107, 107}, {100, 100, 45, 142, 142}, {640, 480, 30, 795, 736},
                          {100, 50, 1, 101, 52},   {100, 50, 270, 50, 100},  {100, 50, 180, 100, 50}};
    for (const Case& c : cases) {
        const Size s = TurnedSize(c.w, c.h, c.angle);
        EXPECT_EQ(s.width, c.dw) << c.angle;
        EXPECT_EQ(s.height, c.dh) << c.angle;
    }
    // Top-down pictures turn by -90 on the resampling path: one more each way.
    const Size s = BoxSize(TurnedBox(3, 2, -90));
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, 4);
}

TEST(RotationGeometry, Normalisation) {
    EXPECT_EQ(*NormaliseAngle(-90), 270);
    EXPECT_EQ(*NormaliseAngle(720), 0);
    EXPECT_EQ(*NormaliseAngle(-720), 0);
    EXPECT_EQ(*NormaliseAngle(450.5), 90.5);
    const double huge = *NormaliseAngle(1e300);
    EXPECT_GE(huge, 0);
    EXPECT_LT(huge, 360);
    EXPECT_FALSE(NormaliseAngle(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(NormaliseAngle(std::nan("")));
}

// A W x H source of distinct pixels and a destination, as stored rows.
struct Pictures {
    std::vector<uint32_t> src, dst;
    RotateWork work{};
    Pictures(int32_t w, int32_t h, int32_t dw, int32_t dh) : src(size_t(w) * h), dst(size_t(dw) * dh, 0xDEADBEEF) {
        for (size_t i = 0; i < src.size(); ++i) src[i] = 0x01000000u * uint32_t(i) + uint32_t(i + 1) * 0x010101u;
        work.head.columns = dw;
        work.head.rows = dh;
        work.head.sourcePixels = reinterpret_cast<const uint8_t*>(src.data());
        work.head.destinationPixels = reinterpret_cast<uint8_t*>(dst.data());
        work.head.sourceStride = uint32_t(w) * 4;
        work.head.destinationStride = uint32_t(dw) * 4;
        work.sourceWidth = w;
        work.sourceHeight = h;
    }
    // The rows in range records of `piece` rows, or all in one when 0.
    void Run(imagefilter::RowWorker worker, int32_t piece = 0) {
        const int32_t step = piece ? piece : work.head.rows;
        for (int32_t first = 0; first < work.head.rows; first += step) {
            imagefilter::RangeRecord range{first, std::min(first + step, work.head.rows), &work};
            worker(&range);
        }
    }
};

// Sizes across several tiles with leftover edges, run whole and in range
// records of 7 rows (starting off the 4-row quads), in wide blocks where the
// processor has them and in quads.
TEST(RotateWorkers, RightAngleCopiesAndRowCount) {
    for (bool narrow : {false, true})
        for (auto [W, H] : {std::pair{3, 2}, std::pair{1, 1}, std::pair{70, 133}, std::pair{131, 18}})
            for (int32_t piece : {0, 7}) {
                SetWideTurnsOff(narrow);
                Pictures t90(W, H, H, W), t180(W, H, W, H), t270(W, H, H, W);
                t90.Run(&Rotate90, piece);
                t180.Run(&Rotate180, piece);
                t270.Run(&Rotate270, piece);
                for (int32_t i = 0; i < W; ++i)
                    for (int32_t j = 0; j < H; ++j) {
                        ASSERT_EQ(t90.dst[i * H + j], t90.src[(H - 1 - j) * W + i]) << W << "x" << H << " at " << i << "," << j;
                        ASSERT_EQ(t270.dst[i * H + j], t270.src[j * W + (W - 1 - i)]) << W << "x" << H << " at " << i << "," << j;
                    }
                for (int32_t i = 0; i < H; ++i)
                    for (int32_t j = 0; j < W; ++j)
                        ASSERT_EQ(t180.dst[i * W + j], t180.src[(H - 1 - i) * W + (W - 1 - j)]) << W << "x" << H;
                EXPECT_EQ(t90.work.head.rowsDone, W);
                SetWideTurnsOff(false);
            }
}

TEST(RotateWorkers, OnePixelAt45ByHand) {
    // 1 x 1 source at 45 degrees: a 2 x 2 destination; c = s = 0.70710677f.
    for (bool bilinear : {false, true}) {
        Pictures p(1, 1, 2, 2);
        p.src[0] = 0xAA123456;
        const BoundingBox box = TurnedBox(1, 1, 45);
        p.work.minX = box.minX, p.work.minY = box.minY, p.work.cosine = box.cosine, p.work.sine = box.sine;
        p.work.backPixel = BackPixel(0xFF8000);
        p.Run(bilinear ? &RotateBilinear : &RotateNearest);
        if (!bilinear) {
            EXPECT_EQ(p.dst, (std::vector<uint32_t>{0xAA123456, 0xAA123456, 0x00FF8000, 0xAA123456}));
        } else {
            // Stored row 0, column 0: u = -0.49999998, v = 0.49999998, so ax = 127 and
            // ay = 128; only P(x1, y0) is the source. Blue: top = (0 * 127 + 0x56 * 129) >> 8
            // = 43, bottom = 0, result = (43 * 128) >> 8 = 21; green 108, red 195; the top
            // byte is P(x0, y0)'s, the back pixel's 0.
            EXPECT_EQ(p.dst[0], 0x00C36C15u);
        }
        EXPECT_EQ(p.work.head.rowsDone, 2);
    }
}

TEST(FlipWorkers, InPlaceTwiceRestoresAndOddMiddlesStay) {
    for (auto [w, h] : {std::pair{3, 3}, std::pair{1, 1}, std::pair{4, 1}, std::pair{5, 2}, std::pair{17, 9},
                        std::pair{24, 6}}) {
        std::vector<uint32_t> px(size_t(w) * h);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i) * 0x01010101u;
        const auto original = px;
        for (imagefilter::RowWorker worker : {&FlipHorizontal, &FlipVertical, &FlipBoth}) {
            FlipWork work{};
            work.head.columns = w;
            work.head.rows = worker == &FlipHorizontal ? h : (h + 1) / 2;
            work.head.sourcePixels = reinterpret_cast<const uint8_t*>(px.data());
            work.head.destinationPixels = reinterpret_cast<uint8_t*>(px.data());
            work.head.sourceStride = work.head.destinationStride = uint32_t(w) * 4;
            work.halfWidth = (w + 1) / 2;
            work.height = h;
            imagefilter::RangeRecord all{0, work.head.rows, &work};
            worker(&all);
            if (worker == &FlipHorizontal && w % 2) {
                EXPECT_EQ(px[w / 2], original[w / 2]);
            }
            const bool acrossRows = worker != &FlipHorizontal, acrossColumns = worker != &FlipVertical;
            for (int32_t i = 0; i < h; ++i)
                for (int32_t j = 0; j < w; ++j)
                    ASSERT_EQ(px[i * w + j], original[(acrossRows ? h - 1 - i : i) * w + (acrossColumns ? w - 1 - j : j)])
                        << w << "x" << h << " at " << i << "," << j;
            worker(&all);
            EXPECT_EQ(px, original) << w << "x" << h;
        }
    }
}

}  // namespace
