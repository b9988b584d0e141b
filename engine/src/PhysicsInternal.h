// Shared by the physics sources only: conversions between the engine's
// values and the solver's.
#pragma once

#include <chipmunk/chipmunk.h>

#include "kite/Geometry.h"

namespace kite {
namespace physics_internal {

constexpr double kPiDouble = 3.14159265358979323846;

inline cpVect toCp(const Vec2& v) { return cpv(v.x, v.y); }
inline Vec2 toVec2(const cpVect& v) {
  return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

}  // namespace physics_internal
}  // namespace kite
