// Minimal stand-in: see EWFallingBoom.h.
#include "EWFallingBoom.h"

#include "kite/Actions.h"

EWFallingBoom* EWFallingBoom::create() { return kite::create<EWFallingBoom>(); }

EWFallingBoom* EWFallingBoom::create(const std::string& kind) {
  EWFallingBoom* stone = create();
  if (stone) stone->kind = kind;
  return stone;
}

void EWFallingBoom::startFall(const kite::Vec2& point) {
  setPosition(point);
  runAction(
      kite::Sequence::create(kite::DelayTime::create(kFallSeconds), kite::RemoveSelf::create()));
}
