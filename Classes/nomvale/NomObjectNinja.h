// NomObjectNinja: enemy kind 3, the blue dot that stays unseen outside
// the absorb distance unless revealed.
#pragma once

#include "NomObject.h"

class NomObjectNinja : public NomObject {
 public:
  static NomObjectNinja* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

  void updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) override;
  // Fades the dot in, holds it for seconds, fades it out and hides it.
  void revealNinjaForDur(float seconds);

 private:
  bool initKind();
};
