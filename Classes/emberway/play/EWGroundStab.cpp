// Minimal stand-in: see EWGroundStab.h.
#include "EWGroundStab.h"

#include "kite/Log.h"

EWGroundStab* EWGroundStab::create() { return kite::create<EWGroundStab>(); }

void EWGroundStab::onEnter() {
  kite::Sprite::onEnter();
  if (hasEntered) return;
  hasEntered = true;
  originalPosition = getPosition();
}

void EWGroundStab::firstStartCrash() {
  isActive = true;
  kite::log("EWGroundStab: firstStartCrash at (%.1f, %.1f) (its loop is not built yet)",
            originalPosition.x, originalPosition.y);
}
