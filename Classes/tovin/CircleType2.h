// CircleType2: a deadly circle of Tovin's chunk files, turning at 150 degrees per
// second by default with the hit radius 67; a plain turn and hit test.
#pragma once

#include "GameCircle.h"

class CircleType2 : public GameCircle {
 public:
  static constexpr const char* kClassName = "CircleType2";
  static constexpr float kSpeed = 150.0f;
  static constexpr float kHitRadius = 67.0f;

  static CircleType2* create();
  bool init() override;
  bool initData() override;
  void doRotate(float dt, float bonus) override;
  int checkCollisionType(const kite::Vec2& point) override;
};
