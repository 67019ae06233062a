// The copy workers on pictures big enough that they stream into the new
// picture (and, where the processor has them, turn in wide blocks): every
// pixel against its formula, with row strides on and off the vector widths,
// whole and in range records of 7 rows; the quarter turns both in wide
// blocks (where the processor has them) and in 4x4 quads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "core/effect_work.h"
#include "core/wide_turns.h"

namespace {

using namespace rotation;

struct FreeBytes {
    void operator()(void* p) const { std::free(p); }
};

// Pixels on a 64-byte boundary, as the host's pictures are.
std::unique_ptr<uint32_t[], FreeBytes> Pixels(size_t count, uint32_t first) {
    std::unique_ptr<uint32_t[], FreeBytes> p(static_cast<uint32_t*>(std::aligned_alloc(64, (count * 4 + 63) / 64 * 64)));
    for (size_t i = 0; i < count; ++i) p[i] = first + uint32_t(i) * 0x9E3779B1u;
    return p;
}

// (i, j) of the destination -> the source pixel it holds.
using Formula = std::function<size_t(int32_t i, int32_t j)>;

template <typename Work>
void RunAndCheck(Work& work, imagefilter::RowWorker worker, int32_t rows, int32_t dw, int32_t dh, const uint32_t* src,
                 const uint32_t* dst, const Formula& from, int32_t piece) {
    ASSERT_TRUE(StreamsInto(work.head));
    const int32_t step = piece ? piece : rows;
    for (int32_t first = 0; first < rows; first += step) {
        imagefilter::RangeRecord range{first, std::min(first + step, rows), &work};
        worker(&range);
    }
    for (int32_t i = 0; i < dh; ++i)
        for (int32_t j = 0; j < dw; ++j)
            ASSERT_EQ(dst[size_t(i) * dw + j], src[from(i, j)]) << "at " << i << "," << j << " piece " << piece;
}

TEST(BigCopies, TurnsIntoANewPicture) {
    for (bool narrow : {false, true})
        for (auto [W, H] : {std::pair{1032, 1024}, std::pair{1029, 1031}})
            for (int32_t piece : {0, 7})
                for (int turn : {90, 180, 270}) {
                    const bool quarter = turn != 180;
                    const int32_t dw = quarter ? H : W, dh = quarter ? W : H;
                    auto src = Pixels(size_t(W) * H, 1);
                    auto dst = Pixels(size_t(dw) * dh, 0xDEADBEEF);
                    RotateWork work{};
                    work.head = {dw, dh, 0, 0, 0, reinterpret_cast<const uint8_t*>(src.get()),
                                 reinterpret_cast<uint8_t*>(dst.get()), uint32_t(W) * 4, uint32_t(dw) * 4};
                    work.sourceWidth = W, work.sourceHeight = H;
                    const Formula from = turn == 90    ? Formula([&](int32_t i, int32_t j) { return size_t(H - 1 - j) * W + i; })
                                         : turn == 270 ? Formula([&](int32_t i, int32_t j) { return size_t(j) * W + (W - 1 - i); })
                                                       : Formula([&](int32_t i, int32_t j) {
                                                             return size_t(H - 1 - i) * W + (W - 1 - j);
                                                         });
                    const imagefilter::RowWorker worker = turn == 90 ? &Rotate90 : turn == 270 ? &Rotate270 : &Rotate180;
                    SCOPED_TRACE(testing::Message() << W << "x" << H << " turn " << turn << (narrow ? " in quads" : ""));
                    SetWideTurnsOff(narrow);
                    RunAndCheck(work, worker, dh, dw, dh, src.get(), dst.get(), from, piece);
                    SetWideTurnsOff(false);
                    EXPECT_EQ(work.head.rowsDone, dh);
                }
}

TEST(BigCopies, FlipsIntoANewPicture) {
    // Tall enough that half the rows (the vertical mirrors' records) stream too.
    for (auto [W, H] : {std::pair{1032, 2048}, std::pair{1029, 2047}})
        for (int32_t piece : {0, 7})
            for (imagefilter::RowWorker worker : {&FlipHorizontal, &FlipVertical, &FlipBoth}) {
                auto src = Pixels(size_t(W) * H, 5);
                auto dst = Pixels(size_t(W) * H, 0xDEADBEEF);
                FlipWork work{};
                const int32_t rows = worker == &FlipHorizontal ? H : (H + 1) / 2;
                work.head = {W, rows, 0, 0, 0, reinterpret_cast<const uint8_t*>(src.get()),
                             reinterpret_cast<uint8_t*>(dst.get()), uint32_t(W) * 4, uint32_t(W) * 4};
                work.halfWidth = (W + 1) / 2;
                work.height = H;
                const bool acrossRows = worker != &FlipHorizontal, acrossColumns = worker != &FlipVertical;
                const Formula from = [&](int32_t i, int32_t j) {
                    return size_t(acrossRows ? H - 1 - i : i) * W + (acrossColumns ? W - 1 - j : j);
                };
                SCOPED_TRACE(testing::Message() << W << "x" << H << " rows " << rows);
                RunAndCheck(work, worker, rows, W, H, src.get(), dst.get(), from, piece);
            }
}

}  // namespace
