// NomObjectLiner: enemy kind 5, the yellow dot joined by cut lines to the
// other liners of its spawn batch (its tag is its group).
#pragma once

#include "NomObject.h"

class NomObjectLiner : public NomObject {
 public:
  static NomObjectLiner* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

  void updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) override;

 private:
  bool initKind();
};
