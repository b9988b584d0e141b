#include "NomObjectLiner.h"

NomObjectLiner* NomObjectLiner::create(const kite::Size& size, float hp) {
  return kite::create<NomObjectLiner>(size, hp);
}

bool NomObjectLiner::init(const kite::Size& size, float hp) {
  return NomObject::init(size, hp) && initKind();
}

bool NomObjectLiner::initKind() { return true; }

void NomObjectLiner::updateMoveWithAbsorbingObj(NomHero* hero, float dt, int n) {
  NomObject::updateMoveWithAbsorbingObj(hero, dt, n);
}
