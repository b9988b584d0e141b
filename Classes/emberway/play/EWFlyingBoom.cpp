// Minimal stand-in: see EWFlyingBoom.h.
#include "EWFlyingBoom.h"

EWFlyingBoom* EWFlyingBoom::create(const std::string& kind) {
  EWFlyingBoom* stone = kite::create<EWFlyingBoom>();
  if (stone) stone->kind = kind;
  return stone;
}
