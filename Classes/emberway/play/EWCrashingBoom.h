// Minimal stand-in for the crashing stone: a sprite class that level scene
// files can name, built through create(). Its part in the play is not built
// yet.
#pragma once

#include "kite/Sprite.h"

class EWCrashingBoom : public kite::Sprite {
 public:
  static EWCrashingBoom* create();
};
