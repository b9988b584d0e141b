/*
 * Works out the control points of an arc and wraps the resulting Bezier move in an ease; curve()
 * does the arithmetic alone, so the path can be had without making an action.
 */
#include "ParabolaTo.h"

#include <cmath>

#include "kite/Ease.h"
#include "kite/Log.h"

namespace {

constexpr double kPi = 3.14159;
constexpr float kEaseRate = 0.5f;

}  // namespace

kite::BezierConfig ParabolaTo::curve(const kite::Vec2& startPoint, const kite::Vec2& endPoint,
                                     float height, float angle) {
  const float radian = static_cast<float>(angle * kPi / 180);
  const float dx = endPoint.x - startPoint.x;
  // The rise is measured from the start, so the arc has the same shape
  // wherever it starts.
  const float x1 = dx / 4;
  const float x2 = dx / 2;
  kite::BezierConfig config;
  // From (0, 0) to (200, 0) with height 100 and angle 60, the cosine is about 0.5, so the control
  // points are about (50, 125) and (100, 150). The end point's y has no part in either.
  config.controlPoint_1 =
      kite::Vec2(startPoint.x + x1, startPoint.y + height + std::cos(radian) * x1);
  config.controlPoint_2 =
      kite::Vec2(startPoint.x + x2, startPoint.y + height + std::cos(radian) * x2);
  config.endPosition = endPoint;
  return config;
}

kite::ActionInterval* ParabolaTo::create(float duration, const kite::Vec2& startPoint,
                                         const kite::Vec2& endPoint, float height, float angle) {
  kite::BezierTo* move =
      kite::BezierTo::create(duration, curve(startPoint, endPoint, height, angle));
  // The ease is made only around an existing move, so a failure of either step ends in the same
  // log line and a null return.
  kite::ActionInterval* eased = move ? kite::EaseInOut::create(move, kEaseRate) : nullptr;
  if (!eased)
    kite::log("ParabolaTo: the move from (%g, %g) to (%g, %g) could not be made",
              static_cast<double>(startPoint.x), static_cast<double>(startPoint.y),
              static_cast<double>(endPoint.x), static_cast<double>(endPoint.y));
  return eased;
}
