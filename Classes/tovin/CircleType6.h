// CircleType6: a deadly circle of Tovin's chunk files, turning at 80 degrees per
// second by default with the hit radius 37; a plain turn and hit test.
#pragma once

#include "GameCircle.h"

class CircleType6 : public GameCircle {
 public:
  static constexpr const char* kClassName = "CircleType6";
  static constexpr float kSpeed = 80.0f;
  static constexpr float kHitRadius = 37.0f;

  static CircleType6* create();
  bool init() override;
  bool initData() override;
  void doRotate(float dt, float bonus) override;
  int checkCollisionType(const kite::Vec2& point) override;
};
