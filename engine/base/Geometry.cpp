/*
 * Builds, combines and inverts 2D affine transforms and maps rectangles through them.
 */
#include "engine/base/Geometry.h"

#include <algorithm>
#include <limits>
#include <numbers>

namespace engine {

AffineTransform AffineTransform::rotationDegrees(float degrees) {
    // Negated because a positive angle turns clockwise with y up: 90 degrees gives b = -1, so (1,
    // 0) maps to (0, -1).
    const float r = -degrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

Rect AffineTransform::apply(const Rect& r) const {
    // Rotation can make any corner the extreme one, so all four are mapped. The rectangle (0, 0,
    // 2, 1) turned by 90 degrees becomes about (0, -2, 1, 2).
    const Vec2 p[4] = {apply(Vec2{r.minX(), r.minY()}), apply(Vec2{r.maxX(), r.minY()}),
                       apply(Vec2{r.minX(), r.maxY()}), apply(Vec2{r.maxX(), r.maxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::then(const AffineTransform& o) const {
    // Order matters: translation(10, 0) then scaling(2, 2) gives tx = 20, the reverse gives tx =
    // 10.
    return {o.a * a + o.c * b,           o.b * a + o.d * b,
            o.a * c + o.c * d,           o.b * c + o.d * d,
            o.a * tx + o.c * ty + o.tx,  o.b * tx + o.d * ty + o.ty};
}

AffineTransform AffineTransform::inverted() const {
    const float det = a * d - b * c;
    if (det == 0.0f) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan};
    }
    const float inv = 1.0f / det;
    // The translation is undone through the inverted linear part: {2, 0, 0, 4, 6, 8} has
    // determinant 8 and inverts to {0.5, 0, 0, 0.25, -3, -2}.
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

}  // namespace engine
