#include "NomObjectNinja.h"

NomObjectNinja* NomObjectNinja::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectNinja>(size, hp);
}

bool NomObjectNinja::init(const kite::Size& size, float hp) {
  return NomObject::init(size, hp) && initKind();
}

bool NomObjectNinja::initKind() { return true; }

void NomObjectNinja::updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) {
  NomObject::updateMoveWithAbsorbingObj(hero, dt, n);
}

void NomObjectNinja::revealNinjaForDur(float) {}
