// NomObjectSpliter: enemy kind 2, the violet dot that splits into four
// small ones when it dies (once: its children cannot split).
#pragma once

#include "NomObject.h"

class NomObjectSpliter : public NomObject {
 public:
  static constexpr const char* kCubeImage = "nomva_dot_03.png";
  static constexpr const char* kBombImage = "nomva_dot_bomb_03.png";
  static constexpr const char* kHaloFile = "nomva_dot_01_halo";
  // The four children of a split.
  static constexpr float kChildHp = 50.0f;
  static constexpr float kChildTurning = 500.0f;
  static constexpr float kChildLeastSpeed = 80.0f;
  static constexpr float kChildMostSpeed = 160.0f;

  static NomObjectSpliter* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

  void objectWillDie(NomGameScene* scene) override;
  virtual bool getCanSplit() const { return CanSplit; }
  virtual void setCanSplit(bool on) { CanSplit = on; }

 private:
  bool CanSplit = true;
};
