// EWLevelSelect: the Emberway level select, shown over the play layer's home
// page. For now a stand-in: a dark layer over the whole view that swallows
// every touch; its home button and level buttons are not built yet.
#pragma once

#include "kite/Scene.h"

class EWLevelSelect : public kite::Layer {
 public:
  // Released at the end of the frame unless kept; null when the layer's
  // initialisation fails.
  static EWLevelSelect* create();
  bool init() override;
};
