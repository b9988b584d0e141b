// Test access to the Tovin layer's state: what a test sets up directly (a
// game that is over, a score, a timer) and the per-frame steps it calls on
// their own. The layer names this struct its friend.
#pragma once

#include "CircleGame.h"

struct CircleGameProbe {
  static bool& isGameOver(CircleGame* g) { return g->isGameOver; }
  static bool& isStarted(CircleGame* g) { return g->isStarted; }
  static int& score(CircleGame* g) { return g->score; }
  static int& levelIndex(CircleGame* g) { return g->levelIndex; }
  static float& speedBonus(CircleGame* g) { return g->speedBonus; }
  static float& inverseTimer(CircleGame* g) { return g->inverseTimer; }
  static float& circleFadeTime(CircleGame* g) { return g->circleFadeTime; }
  static kite::RefVector<kite::Node>& chunks(CircleGame* g) { return g->chunks; }
  static void climbStep(CircleGame* g, float height) { g->climbStep(height); }
};
