// EWLogoScene: the Emberway title layer, the scene the start-up logo hands
// over to and the ending story returns to.
//
// Minimal stand-in: an empty layer that keeps the title's tap rule. Taps are
// locked until the intro would end (7.1 s after the layer enters the running
// scene); the first tap after that enters the level stored under
// "currentLevel", or plays the opening story when that level is the first
// one; later taps do nothing. It plays "home.mp3" (looped) on each entry when
// the file exists. The backdrop strips, black bars, logo images, loading
// animation, studio credit, promotion pop-up and rate prompt are not built
// yet.
#pragma once

#include "kite/Scene.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class EWLogoScene : public kite::Layer {
 public:
  static constexpr const char* kMusic = "home.mp3";
  // When the real intro ends and the title starts to accept a tap.
  static constexpr float kIntroSeconds = 7.1f;
  // The fade through black into the opening story.
  static constexpr float kStoryFade = 0.6f;

  // A new plain scene (no physics world) whose only child is a new title
  // layer; null (logged) when the scene cannot be made.
  static kite::Scene* createScene();
  static EWLogoScene* create();
  bool init() override;
  void onEnter() override;

  // The title music, looped; skipped without a word when the package has no
  // such file, so that builds without the track stay quiet.
  static void playTitleMusic();

  // The layer's one-touch-at-a-time handling: a beginning touch is always
  // claimed, a move does nothing, an ending touch is the tap.
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;

  bool isTouchLocked() const { return touchLocked; }

 private:
  void enableTouch();
  void tapped();

  // While true a tap does nothing: during the intro, and for good after the
  // one accepted tap.
  bool touchLocked = true;
};
