// Minimal stand-in for the level trigger: a sprite class that level scene files
// can name, built through create(). Its part in the play is not built yet.
#pragma once

#include "kite/Sprite.h"

class QFTrigger : public kite::Sprite {
 public:
  static QFTrigger* create();
};
