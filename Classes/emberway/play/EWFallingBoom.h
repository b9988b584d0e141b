// Minimal stand-in for the falling stone: a sprite class that level scene files
// can name, built through create(). Its part in the play is not built yet.
#pragma once

#include "kite/Sprite.h"

class EWFallingBoom : public kite::Sprite {
 public:
  static EWFallingBoom* create();
};
