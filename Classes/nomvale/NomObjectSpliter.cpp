#include "NomObjectSpliter.h"

NomObjectSpliter* NomObjectSpliter::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectSpliter>(size, hp);
}

bool NomObjectSpliter::init(const kite::Size& size, float hp) {
  return NomObject::init(size, hp) && initKind();
}

bool NomObjectSpliter::initKind() { return true; }

void NomObjectSpliter::objectWillDie(NomGameScene* scene) { NomObject::objectWillDie(scene); }
