// EWLogoScene: the Emberway title layer, the scene the start-up logo hands
// over to. For now a stand-in: an empty layer in a plain scene; the title's
// art, buttons and backdrop are not built yet.
#pragma once

#include "kite/Scene.h"

class EWLogoScene : public kite::Layer {
 public:
  // A new plain scene (no physics world) whose only child is a new title
  // layer; null (logged) when the scene cannot be made.
  static kite::Scene* createScene();
  static EWLogoScene* create();
  bool init() override;
};
