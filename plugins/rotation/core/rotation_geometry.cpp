// Angle normalisation, bounding boxes and destination sizes.
#include "core/rotation_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rotation {
namespace {

int32_t ToInteger(double v) {  // truncated toward zero, held within Integer
    if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(v < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

}  // namespace

std::optional<double> NormaliseAngle(double angle) {
    if (!std::isfinite(angle)) return std::nullopt;
    // Subtracting 360 is exact for every double below 2^56, so the remainder
    // gives what the loop would, and ends for larger angles too.
    if (angle >= 360) angle = std::fmod(angle, 360.0);
    if (angle < 0) {
        angle = std::fmod(angle, 360.0);
        if (angle < 0) angle += 360;  // the loop's last step, rounding included
    }
    return angle;
}

BoundingBox TurnedBox(int32_t width, int32_t height, double angle) {
    const float a = static_cast<float>(angle);
    const float r = static_cast<float>(static_cast<double>(a) * 6.283185307179586 / 360);
    // Stored through volatile so that no build (the thread sanitizer's has
    // shown it) keeps the sine and cosine at double precision in the corners.
    volatile float roundedC = static_cast<float>(std::cos(static_cast<double>(r)));
    volatile float roundedS = static_cast<float>(std::sin(static_cast<double>(r)));
    const float c = roundedC, s = roundedS;
    const double w = static_cast<float>(width), h = static_cast<float>(height);
    const double xs[] = {0, w * c, -h * s, w * c - h * s};
    const double ys[] = {0, w * s, h * c, w * s + h * c};
    return BoundingBox{*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                       *std::max_element(ys, ys + 4), c, s};
}

Size BoxSize(const BoundingBox& box) {
    return Size{ToInteger(box.maxX - box.minX + 1), ToInteger(box.maxY - box.minY + 1)};
}

Size TurnedSize(int32_t width, int32_t height, double angle) {
    if (angle == 0 || angle == 180) return Size{width, height};
    if (angle == 90 || angle == 270) return Size{height, width};
    return BoxSize(TurnedBox(width, height, angle));
}

}  // namespace rotation
