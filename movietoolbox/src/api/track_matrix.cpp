// QuadToQuadMatrix for the maps a track matrix can hold without
// perspective: parallelograms onto parallelograms (rectangles onto
// rectangles among them), solved exactly in doubles and rounded to 16.16.
#include <cmath>

#include "api/track_lookup.h"
#include "core/fixed_math.h"

extern "C" OSErr QuadToQuadMatrix(const Fixed* source, const Fixed* dest, MatrixRecord* map) {
    if (!source || !dest || !map) return mtb::paramErr;
    auto at = [](const Fixed* q, int i, int axis) { return mtb::Fix2X(q[2 * i + axis]); };
    // Edges from the first corner to the second and to the fourth.
    const double e1x = at(source, 1, 0) - at(source, 0, 0), e1y = at(source, 1, 1) - at(source, 0, 1);
    const double e2x = at(source, 3, 0) - at(source, 0, 0), e2y = at(source, 3, 1) - at(source, 0, 1);
    const double f1x = at(dest, 1, 0) - at(dest, 0, 0), f1y = at(dest, 1, 1) - at(dest, 0, 1);
    const double f2x = at(dest, 3, 0) - at(dest, 0, 0), f2y = at(dest, 3, 1) - at(dest, 0, 1);
    const double det = e1x * e2y - e1y * e2x;
    if (det == 0) return mtb::paramErr;
    // Row vectors: [x y 1] x [a b 0; c d 0; tx ty 1].
    const double a = (e2y * f1x - e1y * f2x) / det, b = (e2y * f1y - e1y * f2y) / det;
    const double c = (e1x * f2x - e2x * f1x) / det, d = (e1x * f2y - e2x * f1y) / det;
    const double tx = at(dest, 0, 0) - at(source, 0, 0) * a - at(source, 0, 1) * c;
    const double ty = at(dest, 0, 1) - at(source, 0, 0) * b - at(source, 0, 1) * d;
    // The third corner must land where asked: perspective is not offered.
    const double x2 = at(source, 2, 0) * a + at(source, 2, 1) * c + tx;
    const double y2 = at(source, 2, 0) * b + at(source, 2, 1) * d + ty;
    if (std::fabs(x2 - at(dest, 2, 0)) > 1.0 / 256 || std::fabs(y2 - at(dest, 2, 1)) > 1.0 / 256)
        return mtb::featureUnsupported;
    mtb::MatrixRecord m;
    m.m[0][0] = mtb::X2Fix(a);
    m.m[0][1] = mtb::X2Fix(b);
    m.m[1][0] = mtb::X2Fix(c);
    m.m[1][1] = mtb::X2Fix(d);
    m.m[2][0] = mtb::X2Fix(tx);
    m.m[2][1] = mtb::X2Fix(ty);
    *map = m;
    return mtb::noErr;
}
