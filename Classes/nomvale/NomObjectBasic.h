// NomObjectBasic: enemy kind 1, the plain cyan dot.
#pragma once

#include "NomObject.h"

class NomObjectBasic : public NomObject {
 public:
  static NomObjectBasic* create(const kite::Size& size, float hp);
  bool init(const kite::Size& size, float hp) override;

 private:
  bool initKind();
};
