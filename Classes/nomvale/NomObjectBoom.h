// NomObjectBoom: enemy kind 4, the red dot that grows as its HP falls
// and, dying, kills the enemies near it.
#pragma once

#include "NomObject.h"

class NomObjectBoom : public NomObject {
 public:
  static constexpr const char* kCubeImage = "nomva_dot_02.png";
  static constexpr const char* kBombImage = "nomva_dot_bomb_02.png";
  static constexpr const char* kHaloFile = "nomva_dot_02_halo";
  // Its blast reaches size x 10 / 2 and kills 0.4 s after its death began.
  static constexpr float kBlastFactor = 10.0f;
  static constexpr float kBlastDelay = 0.4f;
  static constexpr float kLeastGrowth = 0.01f;

  static NomObjectBoom* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

  void updateHPWithRatio(float ratio) override;
  void objectWillDie(NomGameScene* scene) override;
};
