// EWOpenAnimationLayer: the opening story, played before the first level.
//
// Minimal stand-in: an empty layer that takes no input and, 28 s after it
// enters the running scene (the length of the real story), enters the first
// level with EWGame::enterLevel(0, false), once. It plays the title music on
// each entry. The story's scene files ("wisp_begin", "wisp_begin_01",
// "wisp_begin_light") and their change at 10 s are not shown yet.
#pragma once

#include "kite/Scene.h"

class EWOpenAnimationLayer : public kite::Layer {
 public:
  // How long the story plays before the first level is entered.
  static constexpr float kStorySeconds = 28.0f;

  // A new plain scene (no physics world) whose only child is a new story
  // layer; null (logged) when the scene cannot be made.
  static kite::Scene* createScene();
  static EWOpenAnimationLayer* create();
  bool init() override;
  void onEnter() override;

  bool hasEnteredLevel() const { return enteredLevel; }

 private:
  void storyEnded();

  bool enteredLevel = false;
};
