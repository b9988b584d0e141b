// EWOpenAnimationLayer: the opening story, played before the first level.
//
// It shows the scene file "wisp_begin" from the start and, 10 s after the
// layer enters, adds "wisp_begin_01" over it with "wisp_begin_light" in
// that file's child tagged 116; both story nodes sit at the centre, scaled
// by top y / 271. 28 s after the entry it enters the first level with
// EWGame::enterLevel(0, false), once. It takes no input. A story file that
// is missing, or lacks its tagged child, skips that step (logged); the
// story still ends on time. It plays the title music on each entry.
#pragma once

#include "kite/Scene.h"

class EWOpenAnimationLayer : public kite::Layer {
 public:
  static constexpr const char* kFirstScene = "wisp_begin";
  static constexpr const char* kSecondScene = "wisp_begin_01";
  static constexpr const char* kLightScene = "wisp_begin_light";
  // The child of the second part that receives the light.
  static constexpr int kTagLightHolder = 116;
  // The story nodes show at their own size for a visible height of this.
  static constexpr float kDesignHeight = 271.0f;
  // When the second part comes, and when the first level is entered.
  static constexpr float kSecondPartSeconds = 10.0f;
  static constexpr float kStorySeconds = 28.0f;

  // A new plain scene (no physics world) whose only child is a new story
  // layer; null (logged) when the scene cannot be made.
  static kite::Scene* createScene();
  static EWOpenAnimationLayer* create();
  bool init() override;
  bool initData();
  void onEnter() override;

  bool hasEnteredLevel() const { return enteredLevel; }

 private:
  // A story node read with the default node classes, or null (logged).
  kite::Node* readStory(const char* file);
  void placeStory(kite::Node* node);
  void showSecondPart();
  void storyEnded();

  bool enteredLevel = false;
};
