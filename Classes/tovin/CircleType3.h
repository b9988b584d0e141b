// CircleType3: a deadly circle of Tovin's chunk files, turning at 150 degrees per
// second by default with the hit radius 70; a plain turn and hit test.
#pragma once

#include "GameCircle.h"

class CircleType3 : public GameCircle {
 public:
  static constexpr const char* kClassName = "CircleType3";
  static constexpr float kSpeed = 150.0f;
  static constexpr float kHitRadius = 70.0f;

  static CircleType3* create();
  bool init() override;
  bool initData() override;
  void doRotate(float dt, float bonus) override;
  int checkCollisionType(const kite::Vec2& point) override;
};
