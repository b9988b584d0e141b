// Minimal stand-in: see EWCrashingBoom.h.
#include "EWCrashingBoom.h"

#include "kite/Log.h"

EWCrashingBoom* EWCrashingBoom::create() { return kite::create<EWCrashingBoom>(); }

void EWCrashingBoom::onEnter() {
  kite::Sprite::onEnter();
  if (hasEntered) return;
  hasEntered = true;
  originalPosition = getPosition();
}

void EWCrashingBoom::firstStartCrash() {
  isActive = true;
  kite::log("EWCrashingBoom: firstStartCrash at (%.1f, %.1f) (its loop is not built yet)",
            originalPosition.x, originalPosition.y);
}
