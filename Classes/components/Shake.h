// Shake: an interval action that jitters its target around the position it
// had when the action started. Each step places the target anew at that
// position plus a random offset of up to +-strength x progress on each axis
// (offsets never accumulate, the range widens as the action runs), drawn
// from the shared seeded generator, x first. Its stop hook, which runs when
// the action ends or is stopped, puts the target back exactly.
#pragma once

#include "kite/Action.h"
#include "kite/Geometry.h"

namespace kite {
class Node;
}

class Shake : public kite::ActionInterval {
 public:
  Shake() = default;
  // Both axes by up to `strength`.
  static Shake* create(float duration, float strength);
  static Shake* createWithStrength(float duration, float strengthX, float strengthY);
  bool initWithDuration(float duration, float strengthX, float strengthY);

  // A new, unstarted shake of the same duration and strengths.
  Shake* clone() const override;
  // A shake has no direction: a new shake like clone().
  Shake* reverse() const override;
  void startWithTarget(kite::Node* target) override;
  void stop() override;
  void update(float t) override;

  float getStrengthX() const { return strengthX; }
  float getStrengthY() const { return strengthY; }

 private:
  kite::Vec2 startPosition;
  float strengthX = 0;
  float strengthY = 0;
};
