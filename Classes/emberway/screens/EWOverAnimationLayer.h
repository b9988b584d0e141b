// EWOverAnimationLayer: the ending story, played after the last level.
//
// It shows the scene file "wisp_over" at the centre, scaled by top y / 271;
// the children of its child tagged 111 rise one after the other (0.1 s
// apart) along Catmull-Rom paths out of the top of the view, growing to 0.3
// and fading in, then fading out. From 21 s two closing lines fade in, and
// at 29 s a 0.6 s fade through black leads back to the title, once. It takes
// no input and leaves the music as it is. A missing file, or one without the
// group child, skips the flight (logged); the text and the return to the
// title still come on time.
#pragma once

#include <vector>

#include "kite/Geometry.h"
#include "kite/Scene.h"

namespace kite {
class Label;
}

class EWOverAnimationLayer : public kite::Layer {
 public:
  static constexpr const char* kScene = "wisp_over";
  // The group whose children rise.
  static constexpr int kTagGroup = 111;
  static constexpr float kDesignHeight = 271.0f;
  // The closing text: two translated lines.
  static constexpr const char* kFirstLine = "A tomb stone lay right infront of her.";
  static constexpr const char* kSecondLine = "And it's the end of her dreams.";
  static constexpr const char* kFont = "ws.ttf";
  static constexpr float kFontSize = 20;
  static constexpr int kTextDepth = 99;
  // The rising nodes: their exit 30 units above the view, the shared
  // second control point, the start delay between two nodes, their final
  // scale and fade-out.
  static constexpr float kExitAboveTop = 30;
  static constexpr float kSharedPointX = 82.8f;
  static constexpr float kSharedPointY = 145.8f;
  static constexpr float kStartStep = 0.1f;
  static constexpr float kRisenScale = 0.3f;
  static constexpr float kRisenFadeOut = 0.5f;
  // The layer's timeline.
  static constexpr float kTextSeconds = 21.0f;
  static constexpr float kTextFadeIn = 0.5f;
  static constexpr float kStorySeconds = 29.0f;
  static constexpr float kTitleFade = 0.6f;

  // A new plain scene (no physics world) whose only child is a new ending
  // layer; null (logged) when the scene cannot be made.
  static kite::Scene* createScene();
  static EWOverAnimationLayer* create();
  bool init() override;
  bool initData();

  // The control points of a node at `start` of the group, with the exit
  // height ty in the group's space; draws five times from the shared
  // generator (four x offsets through QFHelper::random, then per point).
  static std::vector<kite::Vec2> flightPath(const kite::Vec2& start, float ty);

  kite::Label* getText() const { return text; }
  bool hasLeftForTitle() const { return leftForTitle; }

 private:
  void startFlight(kite::Node* group);
  void addText();
  void returnToTitle();

  kite::Label* text = nullptr;
  bool leftForTitle = false;
};
