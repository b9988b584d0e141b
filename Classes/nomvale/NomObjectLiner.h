// NomObjectLiner: enemy kind 5, the yellow dot joined by cut lines to the
// other liners of its spawn batch (its tag is its group).
#pragma once

#include "NomObject.h"

class NomObjectLiner : public NomObject {
 public:
  static constexpr const char* kCubeImage = "nomva_dot_04.png";
  static constexpr const char* kBombImage = "nomva_dot_bomb_05.png";
  static constexpr const char* kHaloFile = "nomva_dot_01_halo";
  // Shadow: (h / 160, -h / 30) at build, (h / 40, -h / 30) in every step.
  static constexpr float kBuildShadowWidthDivisor = 160.0f;
  static constexpr float kShadowWidthDivisor = 40.0f;
  static constexpr float kShadowLengthDivisor = 30.0f;

  static NomObjectLiner* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

  void updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) override;

 private:
  bool placeShadow();
};
