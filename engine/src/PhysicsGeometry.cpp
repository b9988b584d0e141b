/*
 * Splits an outline into convex counter-clockwise pieces. decompose drives the path: it cleans the
 * points, turns them counter-clockwise, refuses crossing outlines, returns a convex one as it is,
 * and otherwise cuts it into triangles and merges them again. Between cutting and merging, pieces
 * are lists of indices into the cleaned polygon, so a shared edge is found by comparing integers
 * instead of coordinates. The ear and convexity tests rely on counter-clockwise order. Coordinates
 * are floats, but turns, lengths and areas are computed in double.
 */
#include "PhysicsGeometry.h"

#include <algorithm>
#include <cmath>

namespace kite {
namespace physics_geometry {

namespace {

// Points closer than this (design units) are one point.
constexpr double kSamePoint = 1e-4;
// A turn whose sine is below this counts as straight.
constexpr double kStraight = 1e-6;

// Positive when o, a, b turn left: (0,0), (1,0), (1,1) gives 1. The casts come before the
// subtractions so that the differences are not rounded to float.
double cross(const Vec2& o, const Vec2& a, const Vec2& b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

double distance(const Vec2& a, const Vec2& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// Whether `b` turns away from the line a-b-c by less than kStraight.
bool straight(const Vec2& a, const Vec2& b, const Vec2& c) {
  // The cross product equals both edge lengths times the sine of the turn, so scaling the
  // tolerance avoids a division. A zero-length edge counts as straight, and so does a spike that
  // doubles back, since its sine is 0 too.
  const double scale = distance(a, b) * distance(b, c);
  return scale <= 0 || std::fabs(cross(a, b, c)) <= kStraight * scale;
}

// Counter-clockwise strict left turn at b.
bool leftTurn(const Vec2& a, const Vec2& b, const Vec2& c) {
  return cross(a, b, c) > 0 && !straight(a, b, c);
}

// 1 for a left turn, -1 for a right turn, 0 when c lies nearly on the line a-b or coincides with a
// or b.
int orientation(const Vec2& a, const Vec2& b, const Vec2& c) {
  const double v = cross(a, b, c);
  if (std::fabs(v) <= kStraight * distance(a, b) * distance(a, c)) return 0;
  return v > 0 ? 1 : -1;
}

// Tests the bounding box only, so it means something only after orientation has returned 0 for p.
bool onSegment(const Vec2& a, const Vec2& b, const Vec2& p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

bool segmentsTouch(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) {
  const int o1 = orientation(a, b, c), o2 = orientation(a, b, d);
  const int o3 = orientation(c, d, a), o4 = orientation(c, d, b);
  // A 0 beside a 1 or -1 also differs, so an end point resting on the other segment counts as
  // touching. Segments on one common line give four zeros and are left to the box tests below.
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) ||
         (o3 == 0 && onSegment(c, d, a)) || (o4 == 0 && onSegment(c, d, b));
}

// No two non-adjacent edges meet.
bool isSimple(const Polygon& p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      // Neighbouring edges share a vertex and would always touch. The second test covers the last
      // edge, which meets edge 0: with n = 4 only 0-2 and 1-3 are compared.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      if (segmentsTouch(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  }
  return true;
}

// Inclusive: a point on the triangle's border is inside.
bool inTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& p) {
  // Holds for counter-clockwise a, b, c only; the signs flip for the other winding.
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

using Indices = std::vector<size_t>;

// Needs a counter-clockwise polygon. Each round cuts off one left-turning corner whose triangle
// contains no other remaining vertex, so the ring shrinks every round. Returns false when there is
// neither such a corner nor a straight vertex to drop.
bool earClip(const Polygon& p, std::vector<Indices>* triangles) {
  Indices ring(p.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = i;
  while (ring.size() > 3) {
    bool clipped = false;
    for (size_t k = 0; k < ring.size() && !clipped; ++k) {
      const size_t ia = ring[(k + ring.size() - 1) % ring.size()];
      const size_t ib = ring[k];
      const size_t ic = ring[(k + 1) % ring.size()];
      if (!leftTurn(p[ia], p[ib], p[ic])) continue;
      bool empty = true;
      for (size_t other : ring) {
        if (other == ia || other == ib || other == ic) continue;
        if (inTriangle(p[ia], p[ib], p[ic], p[other])) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      triangles->push_back({ia, ib, ic});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
      clipped = true;
    }
    if (!clipped) {
      // A vertex left straight by earlier clips adds no area: drop it.
      bool dropped = false;
      for (size_t k = 0; k < ring.size() && !dropped; ++k) {
        const size_t n = ring.size();
        if (straight(p[ring[(k + n - 1) % n]], p[ring[k]], p[ring[(k + 1) % n]])) {
          ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
          dropped = true;
        }
      }
      if (!dropped) return false;
    }
  }
  // The last three vertices are not tested and may enclose no area; decompose filters such a piece
  // out.
  triangles->push_back(ring);
  return true;
}

// Straight corners are allowed, so a merge is not refused because a vertex ends up in the middle
// of a side.
bool convexRing(const Polygon& p, const Indices& ring) {
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2& a = p[ring[(i + n - 1) % n]];
    const Vec2& b = p[ring[i]];
    const Vec2& c = p[ring[(i + 1) % n]];
    if (cross(a, b, c) < 0 && !straight(a, b, c)) return false;
  }
  return true;
}

// Position of the directed edge u->v in `ring`, or npos.
size_t edgeAt(const Indices& ring, size_t u, size_t v) {
  for (size_t i = 0; i < ring.size(); ++i)
    if (ring[i] == u && ring[(i + 1) % ring.size()] == v) return i;
  return static_cast<size_t>(-1);
}

// `ring` rotated so that it starts at position `start`.
Indices rotated(const Indices& ring, size_t start) {
  Indices out;
  for (size_t i = 0; i < ring.size(); ++i) out.push_back(ring[(start + i) % ring.size()]);
  return out;
}

// Joins pieces across shared diagonals while the union stays convex.
void mergePieces(const Polygon& p, std::vector<Indices>* pieces) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < pieces->size() && !merged; ++i) {
      for (size_t j = i + 1; j < pieces->size() && !merged; ++j) {
        const Indices& a = (*pieces)[i];
        const Indices& b = (*pieces)[j];
        for (size_t e = 0; e < a.size() && !merged; ++e) {
          const size_t u = a[e], v = a[(e + 1) % a.size()];
          // Counter-clockwise neighbours run along their shared diagonal in opposite directions,
          // hence the search for v->u.
          const size_t f = edgeAt(b, v, u);
          if (f == static_cast<size_t>(-1)) continue;
          // a from v round to u, then b after u up to before v.
          Indices joined = rotated(a, (e + 1) % a.size());
          // For a = {0,1,2} and b = {0,2,3} the shared edge is 2->0 in a. Rotated, a is {0,1,2}
          // and b is {2,3,0}; dropping both ends of b leaves 3, and the union is {0,1,2,3}.
          Indices rb = rotated(b, (f + 1) % b.size());
          joined.insert(joined.end(), rb.begin() + 1, rb.end() - 1);
          if (!convexRing(p, joined)) continue;
          (*pieces)[i] = joined;
          // Erasing invalidates b, so merged ends all three loops and the search restarts. a stays
          // valid because i is below j.
          pieces->erase(pieces->begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
      }
    }
  }
}

}  // namespace

bool isFinite(float v) { return std::isfinite(v); }

bool isFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool allFinite(const std::vector<Vec2>& points) {
  return std::all_of(points.begin(), points.end(), [](const Vec2& v) { return isFinite(v); });
}

// Shoelace sum over all edges, the closing one included. A counter-clockwise unit square gives 2,
// an empty polygon 0.
double signedArea2(const Polygon& polygon) {
  double sum = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2& a = polygon[i];
    const Vec2& b = polygon[(i + 1) % polygon.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return sum;
}

// Each point is compared with the last one kept, not with its predecessor in the input, so a run
// of tiny steps cannot vanish entirely: once the distance adds up past the limit, a point is kept.
Polygon cleaned(const Polygon& points) {
  Polygon out;
  for (const Vec2& p : points)
    if (out.empty() || distance(out.back(), p) > kSamePoint) out.push_back(p);
  while (out.size() > 1 && distance(out.front(), out.back()) <= kSamePoint) out.pop_back();
  // Removing one point can make its neighbour straight: repeat until stable.
  bool changed = true;
  while (changed && out.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
      const size_t n = out.size();
      if (straight(out[(i + n - 1) % n], out[i], out[(i + 1) % n])) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        break;
      }
    }
  }
  return out;
}

// Looks at the turns only, so a star that winds round twice would pass; decompose rules out
// crossings first. A clockwise outline is reported as not convex.
bool isConvex(const Polygon& ccw) {
  Indices ring(ccw.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = i;
  return convexRing(ccw, ring);
}

// The first two refusals happen before pieces is cleared, so the caller's old contents survive
// them. why is written only on failure.
bool decompose(const Polygon& points, std::vector<Polygon>* pieces, std::string* why) {
  Polygon p = cleaned(points);
  if (p.size() < 3) {
    *why = "fewer than 3 distinct, non-collinear points";
    return false;
  }
  if (signedArea2(p) < 0) std::reverse(p.begin(), p.end());
  if (!isSimple(p)) {
    *why = "the outline crosses itself";
    return false;
  }
  pieces->clear();
  if (isConvex(p)) {
    pieces->push_back(p);
    return true;
  }
  std::vector<Indices> rings;
  if (!earClip(p, &rings)) {
    *why = "it could not be split into convex pieces";
    return false;
  }
  mergePieces(p, &rings);
  for (const Indices& ring : rings) {
    Polygon piece;
    for (size_t i : ring) piece.push_back(p[i]);
    // Merging may leave straight corners, so each piece is cleaned again; one that falls below
    // three points or has no positive area is skipped.
    piece = cleaned(piece);
    if (piece.size() >= 3 && signedArea2(piece) > 0) pieces->push_back(piece);
  }
  if (pieces->empty()) {
    *why = "it has no area";
    return false;
  }
  return true;
}

}  // namespace physics_geometry
}  // namespace kite
