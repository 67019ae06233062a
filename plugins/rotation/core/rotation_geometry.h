// The turn's arithmetic: angle normalisation, the bounding box of a turned
// rectangle with its single-precision steps, and the destination size.
// Host-free.
#pragma once
#include <cstdint>
#include <optional>

namespace rotation {

// The angle brought into [0, 360) as repeated subtraction and addition of 360
// would bring it; an exact remainder for angles too large for that to end.
// Nothing for an angle that is not finite.
std::optional<double> NormaliseAngle(double angle);

struct BoundingBox {
    double minX, minY, maxX, maxY;
    float cosine, sine;
};

BoundingBox TurnedBox(int32_t width, int32_t height, double angle);

struct Size {
    int32_t width, height;
};

// The size a turn by `angle` (normalised already) gives: swapped at 90 and
// 270, the same at 0 and 180, else the bounding box plus one pixel each way,
// truncated and held within Integer's range.
Size TurnedSize(int32_t width, int32_t height, double angle);

// The resampling path's size for the bounding box.
Size BoxSize(const BoundingBox& box);

}  // namespace rotation
