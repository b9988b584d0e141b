// Polygon preparation for the physics bodies: input checks, clean-up of
// duplicate and collinear points, and decomposition of simple concave
// polygons into convex pieces (ear clipping, then merging neighbours while the
// union stays convex). It does not handle holes or self-intersections: those
// are refused.
#pragma once

#include <string>
#include <vector>

#include "kite/Geometry.h"

namespace kite {
namespace physics_geometry {

using Polygon = std::vector<Vec2>;

bool isFinite(float v);
bool isFinite(const Vec2& v);
bool allFinite(const std::vector<Vec2>& points);

// Twice the signed area; positive for counter-clockwise winding.
double signedArea2(const Polygon& polygon);

// Drops repeated points (the closing point included) and points on the line
// through their neighbours. The result may have fewer than 3 points.
Polygon cleaned(const Polygon& points);

bool isConvex(const Polygon& ccw);

// Splits a simple polygon (any winding, at least 3 cleaned points) into
// counter-clockwise convex pieces. False with `why` set when it cannot (the
// polygon crosses itself).
bool decompose(const Polygon& points, std::vector<Polygon>* pieces, std::string* why);

}  // namespace physics_geometry
}  // namespace kite
