#include "NomObjectBasic.h"

NomObjectBasic* NomObjectBasic::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectBasic>(size, hp);
}

bool NomObjectBasic::init(const kite::Size& size, float hp) {
  return NomObject::init(size, hp) && initKind();
}

bool NomObjectBasic::initKind() { return true; }
