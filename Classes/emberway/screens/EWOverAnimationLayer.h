// EWOverAnimationLayer: the ending story, played after the last level.
//
// Minimal stand-in: an empty layer that takes no input and, 3 s after it
// enters the running scene, returns to the title through a 0.6 s fade
// through black, once. The story's scene file "wisp_over", its flying
// lights and its closing text are not shown yet.
#pragma once

#include "kite/Scene.h"

class EWOverAnimationLayer : public kite::Layer {
 public:
  // How long the stand-in story shows before the title comes back.
  static constexpr float kStorySeconds = 3.0f;
  static constexpr float kTitleFade = 0.6f;

  // A new plain scene (no physics world) whose only child is a new ending
  // layer; null (logged) when the scene cannot be made.
  static kite::Scene* createScene();
  static EWOverAnimationLayer* create();
  bool init() override;

  bool hasLeftForTitle() const { return leftForTitle; }

 private:
  void storyEnded();

  bool leftForTitle = false;
};
