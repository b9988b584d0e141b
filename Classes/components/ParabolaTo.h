// ParabolaTo: builds an eased arc move from one point to another: a cubic
// Bezier move to the end point whose two control points sit `height` above
// the start, a quarter and a half of the way along x, raised further by
// cos(angle) times their distance along x from the start; the whole move
// eased in and out at rate 0.5. Static only.
#pragma once

#include "kite/ActionsPath.h"
#include "kite/Geometry.h"

namespace kite {
class ActionInterval;
}

class ParabolaTo {
 public:
  ParabolaTo() = delete;

  // `angle` in degrees. Null (logged) when the engine cannot make the move.
  static kite::ActionInterval* create(float duration, const kite::Vec2& startPoint,
                                      const kite::Vec2& endPoint, float height, float angle);
  // The absolute control points and end point of that move.
  static kite::BezierConfig curve(const kite::Vec2& startPoint, const kite::Vec2& endPoint,
                                  float height, float angle);
};
