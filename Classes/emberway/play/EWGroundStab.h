// Minimal stand-in for the ground spikes: a sprite class that level scene files
// can name, built through create(). Its part in the play is not built yet.
#pragma once

#include "kite/Sprite.h"

class EWGroundStab : public kite::Sprite {
 public:
  static EWGroundStab* create();
};
