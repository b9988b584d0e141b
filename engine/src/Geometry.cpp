/*
 * Computes the axis-aligned bounds of a transformed rectangle and the inverse of a 2D affine
 * transform.
 */
#include "kite/Geometry.h"

#include <algorithm>

namespace kite {

Rect AffineTransform::applyToRect(const Rect& r) const {
  const Vec2 corners[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                           apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
  // Starting from a real corner, not zero, keeps bounds away from the origin tight.
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::inverse() const {
  const float det = a * d - b * c;
  if (det == 0) return AffineTransform();  // degenerate (zero scale): no inverse exists
  const float inv = 1.f / det;
  AffineTransform r;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  // With a=2, d=4, b=c=0, tx=10, ty=20, both offsets become -5, so (10, 20) maps back to (0, 0).
  r.tx = (c * ty - d * tx) * inv;
  r.ty = (b * tx - a * ty) * inv;
  return r;
}

}  // namespace kite
