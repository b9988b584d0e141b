// NomObjectSpliter: enemy kind 2, the violet dot that splits into four
// small ones when it dies (once: its children cannot split).
#pragma once

#include "NomObject.h"

class NomObjectSpliter : public NomObject {
 public:
  static NomObjectSpliter* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

  void objectWillDie(NomGameScene* scene) override;
  virtual bool getCanSplit() const { return CanSplit; }
  virtual void setCanSplit(bool on) { CanSplit = on; }

 private:
  bool initKind();

  bool CanSplit = true;
};
