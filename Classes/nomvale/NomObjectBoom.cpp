#include "NomObjectBoom.h"

NomObjectBoom* NomObjectBoom::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectBoom>(size, hp);
}

bool NomObjectBoom::init(const kite::Size& size, float hp) {
  return NomObject::init(size, hp) && initKind();
}

bool NomObjectBoom::initKind() { return true; }

void NomObjectBoom::updateHPWithRatio(float ratio) { NomObject::updateHPWithRatio(ratio); }

void NomObjectBoom::objectWillDie(NomGameScene* scene) { NomObject::objectWillDie(scene); }
