// NomObjectBoom: enemy kind 4, the red dot that grows as its HP falls
// and, dying, kills the enemies near it.
#pragma once

#include "NomObject.h"

class NomObjectBoom : public NomObject {
 public:
  static NomObjectBoom* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

  void updateHPWithRatio(float ratio) override;
  void objectWillDie(NomGameScene* scene) override;

 private:
  bool initKind();
};
