// CircleType4: a landing disc inside a deadly ring. The ring (child 55) is
// drawn in the 126 x 126 square of its own space and turns against the
// circle at 0.7 of its speed; the whole square but its upper right quarter
// (the gap) kills, so the disc can only be reached through the gap.
#pragma once

#include "GameCircle.h"

namespace kite {
class Sprite;
}

class CircleType4 : public GameCircle {
 public:
  static constexpr const char* kClassName = "CircleType4";
  static constexpr float kSpeed = 150.0f;
  static constexpr float kHitRadius = 35.0f;
  static constexpr int kTagRing = 55;
  // The ring's square in its own space, and the corner of the gap quarter.
  static constexpr float kRingSize = 126.0f;
  static constexpr float kRingHalf = 63.0f;
  // The ring's own turn per degree of the circle's, against it.
  static constexpr double kRingCounterTurn = 0.7;

  static CircleType4* create();
  bool init() override;
  bool initData() override;
  void doRotate(float dt, float bonus) override;
  int checkCollisionType(const kite::Vec2& point) override;

  virtual kite::Sprite* getOutter() const { return outter; }
  virtual void setOutter(kite::Sprite* ring) { outter = ring; }

 private:
  // The kept ring, looked up by its tag the first time it is needed; null
  // (logged once) when the chunk file gives none.
  kite::Sprite* ring();

  kite::Sprite* outter = nullptr;
};
