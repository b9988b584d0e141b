// EWLogoScene: the Emberway title layer, the scene the start-up logo hands
// over to and the ending story returns to.
//
// A forest backdrop of fourteen endless strips drifts to the left by a fixed
// step every frame (a strip's tag / 100 units; the two fog strips, tagged
// 0 or below, stay), framed by black bars of 60 units at the top and the
// bottom. Over it the intro plays on the title logo: the logo fades in, the
// loading animation comes and goes, the second image fades in, and only then
// (7.1 s after the layer enters) a tap counts. The one accepted tap enters
// the stored level ("currentLevel", through QFHelper::storedLevel()) with
// EWGame::enterLevel(level, true), or fades to the opening story when that
// level is 0. At its build the title may open the store-channel pop-up
// (QFHelper's show-promotion flag) and ask for the rate prompt (every level
// passed). Its music is "home.mp3", looped, on each entry.
#pragma once

#include "kite/Scene.h"

namespace kite {
class Event;
class Touch;
}  // namespace kite

class EWLogoScene : public kite::Layer {
 public:
  static constexpr const char* kMusic = "home.mp3";
  // The title's images, scene file and font.
  static constexpr const char* kTitleLogoImage = "wisp_logo_05.png";
  static constexpr const char* kSecondImage = "wisp_logo_04.png";
  static constexpr const char* kCreditImage = "wisp_logo_03.png";
  static constexpr const char* kCreditText = "Quillfen工作室作品";
  static constexpr const char* kLoadingScene = "wisp_loading";
  static constexpr const char* kFont = "ws.ttf";
  static constexpr float kFontSize = 15;
  // The translation key of the game's name shown under the logo.
  static constexpr const char* kNameKey = "Emberway";
  // Depths in the title layer.
  static constexpr int kBackdropDepth = -1;
  static constexpr int kBarsDepth = 31;
  static constexpr int kTitleLogoDepth = 32;
  static constexpr int kSecondImageDepth = 36;
  static constexpr int kCreditDepth = 37;
  static constexpr int kLoadingDepth = 40;
  static constexpr int kPromoDepth = 999;
  // Where the backdrop sits, and the height of each black bar.
  static constexpr float kBackdropY = 50;
  static constexpr float kBarHeight = 60;
  // The y of the second image and of the loading animation.
  static constexpr float kLowerRowY = 30;
  // The translated name's baseline offset under the logo.
  static constexpr float kNameY = -15;
  // The credit's inset from the right edge and the top bar's lower edge.
  static constexpr float kCreditInset = 10;
  // When taps start to count: the intro's end.
  static constexpr float kIntroSeconds = 7.1f;
  // The fade through black into the opening story.
  static constexpr float kStoryFade = 0.6f;
  // The per-frame call's scroll step.
  static constexpr float kFrameStep = -1.0f;

  // A backdrop strip: its image, depth in the backdrop and tag (the scroll
  // step in hundredths of a unit a frame).
  struct Strip {
    const char* image;
    int depth;
    int tag;
  };
  static constexpr int kStripCount = 14;
  // In the order the strips are made.
  static const Strip kStrips[kStripCount];

  // A new plain scene (no physics world) whose only child is a new title
  // layer; null (logged) when the scene cannot be made.
  static kite::Scene* createScene();
  static EWLogoScene* create();
  bool init() override;
  void onEnter() override;
  void update(float dt) override;

  // The title music, looped; skipped without a word when the package has no
  // such file, so that builds without the track stay quiet.
  static void playTitleMusic();

  // Builds the title (see the module comment); true on every path.
  bool initData();
  // Moves every backdrop strip with a positive tag by step x tag / 100.
  void updateBackground(float step);

  // The layer's one-touch-at-a-time handling: a beginning touch is always
  // claimed, a move does nothing, an ending touch is the tap.
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;

  bool isTouchLocked() const { return touchLocked; }
  kite::Node* getBackdropNode() const { return backdropNode; }
  kite::Node* getBarsNode() const { return barsNode; }

 private:
  void addBackdrop();
  void addBars();
  // The title logo with the translated name under it in another language
  // than English; an empty sprite (logged) when the image is missing, so
  // that the intro still runs on it.
  kite::Node* makeTitleLogo() const;
  kite::Node* makeCredit() const;
  kite::Node* makeLoadingAnimation();
  void runIntro(kite::Node* logo, kite::Node* credit, kite::Node* second, kite::Node* loading);
  void openPromoIfAsked();
  void askForRateWhenAllPassed();
  void tapped();

  // While true a tap does nothing: during the intro, and for good after the
  // one accepted tap.
  bool touchLocked = true;
  kite::Node* backdropNode = nullptr;
  kite::Node* barsNode = nullptr;
};
