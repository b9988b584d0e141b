// Minimal stand-in for the first scene: an empty layer in a plain scene.
// Its build makes the process's first QFHelper::getInstance() call, which is
// what brings the studio's service object into being at launch. The studio
// picture and the hand-over to the title scene are not built yet.
#pragma once

#include "kite/Scene.h"

class QFLogoScene : public kite::Layer {
 public:
  // A new plain scene whose only child is a new QFLogoScene layer.
  static kite::Scene* createScene();
  static QFLogoScene* create();
  bool init() override;
};
