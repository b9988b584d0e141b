// NomObjectNinja: enemy kind 3, the blue dot that stays unseen outside
// the absorb distance unless revealed.
#pragma once

#include "NomObject.h"

class NomObjectNinja : public NomObject {
 public:
  static constexpr const char* kCubeImage = "nomva_dot_05.png";
  static constexpr const char* kBombImage = "nomva_dot_bomb_04.png";
  static constexpr const char* kHaloFile = "nomva_dot_01_halo";
  static constexpr float kFadeTime = 0.2f;

  static NomObjectNinja* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

  void updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) override;
  // Fades the dot in, holds it for seconds, fades it out and hides it.
  void revealNinjaForDur(float seconds);
};
