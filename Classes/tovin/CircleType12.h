// CircleType12: a circle to land on of Tovin's chunk files, turning at 80 degrees per
// second by default with the hit radius 43; a plain turn and hit test.
#pragma once

#include "GameCircle.h"

class CircleType12 : public GameCircle {
 public:
  static constexpr const char* kClassName = "CircleType12";
  static constexpr float kSpeed = 80.0f;
  static constexpr float kHitRadius = 43.0f;

  static CircleType12* create();
  bool init() override;
  bool initData() override;
  void doRotate(float dt, float bonus) override;
  int checkCollisionType(const kite::Vec2& point) override;
};
