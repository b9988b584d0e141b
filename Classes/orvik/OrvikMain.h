// OrvikMain: the path-steering prototype scene. A dot stands 200 units above
// a touch pad at the bottom; touches on the pad move it sideways while dark
// path pieces, once the first touch has landed, scroll down under it over a
// white background. Every frame it samples two pixels just beside the dot
// in the last completed frame; when either is white for 6 frames in a row
// the dot turns red and the run ends (once): a score above the stored
// "best" is stored. The score counts tenths of a second from the first
// touch. A test button sends "popWindow" over the bridge; each
// "callBackFromNative" reply grows it.
//
// Design units map to frame-buffer pixels through the view's scale (frame
// pixels per design unit) on both axes, the origin bottom-left, and the
// result is clamped into the frame buffer; without a renderer a sample reads
// transparent black. Path pieces that drop out of the list are removed from
// the scene. Main thread only; nothing in the system enters this scene.
#pragma once

#include <memory>

#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class Dictionary;
class Event;
class Label;
class MenuItem;
class Sprite;
class Touch;
}  // namespace kite

class OrvikMain : public kite::Layer {
 public:
  // Images.
  static constexpr const char* kTouchPadImage = "other/TouchPad.png";
  static constexpr const char* kDotImage = "other/player_green_dot.png";
  static constexpr const char* kFirstPathImage = "other/path0.png";
  static constexpr const char* kPathImageFormat = "other/path%d.png";
  static constexpr int kPathImageCount = 23;
  static constexpr const char* kTestButtonImage = "Icon-40.png";
  // Stored best score, bridge group and messages.
  static constexpr const char* kBestKey = "best";
  static constexpr const char* kBridgeGroup = "orvikMainGroup";
  static constexpr const char* kReplyMessage = "callBackFromNative";
  static constexpr const char* kTestMessage = "popWindow";
  static constexpr const char* kBestFormat = "BEST:%d";
  static constexpr const char* kScoreFormat = "%d";

  // Play.
  static constexpr float kPathSpeed = 300;
  static constexpr size_t kMaxPaths = 5;
  // The run ends on the first off-path frame past this many in a row.
  static constexpr int kOffPathFramesAllowed = 5;
  static constexpr float kLabelInterval = 0.1f;
  // A sample is white when red, green and blue are each above this.
  static constexpr int kWhiteAbove = 200;
  // Sample offsets in units: beside the dot's box, the right one higher.
  static constexpr float kSampleGap = 1;
  static constexpr float kRightSampleRise = 5;

  // Layout (units).
  static constexpr float kPadLift = 100;
  static constexpr float kDotAbovePad = 200;
  static constexpr float kBottomHeight = 280;
  static constexpr float kTopBarHeight = 100;
  static constexpr float kBestDrop = 40;
  static constexpr float kScoreMadeSize = 30;
  static constexpr float kScoreSize = 60;
  static constexpr float kBestSize = 30;
  static constexpr float kButtonX = 50;
  static constexpr float kButtonY = 50;
  static constexpr float kButtonGrowTime = 0.4f;
  static constexpr float kButtonGrowth = 1.4f;
  static constexpr int kBackgroundDepth = -1;
  static constexpr int kPathDepth = 1;
  static constexpr int kBottomDepth = 4;
  static constexpr int kPadDepth = 5;
  static constexpr int kDotDepth = 5;
  static constexpr int kTopBarDepth = 5;
  static constexpr int kLabelDepth = 6;
  static constexpr int kMenuDepth = 99;
  static const kite::Color4B kBackgroundColor;
  static const kite::Color4B kBottomColor;
  static const kite::Color4B kTopBarColor;
  static const kite::Color4B kLabelColor;
  static const kite::Color3B kOffPathTint;
  static const kite::Color3B kOnPathTint;

  static kite::Scene* createScene();
  static OrvikMain* create();
  ~OrvikMain() override;
  bool init() override;
  void update(float dt) override;
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;

  void updateLabel(float seconds);
  void updatePathsContainer();
  void testButtonTapped(kite::Object* sender);
  void callBackFromNativeResponse(kite::Node* node, kite::Dictionary* data);
  void menuCloseCallback(kite::Object* sender);

  // The frame-buffer pixel of the last completed frame under a point in
  // units (each coordinate truncated towards 0 first), mapped and clamped.
  static kite::Color4B readPixelAt(float x, float y);
  static bool isWhite(const kite::Color4B& pixel);

  // Read access for tests.
  kite::Sprite* getTouchPad() const { return touchPad; }
  kite::Sprite* getDot() const { return dot; }
  const kite::RefVector<kite::Sprite>* getPaths() const { return paths.get(); }
  bool getIsStarted() const { return isStarted; }
  float getPathSpeed() const { return pathSpeed; }
  int getOffPathFrames() const { return offPathFrames; }
  int getScore() const { return score; }
  bool getIsOver() const { return isOver; }
  kite::Label* getScoreLabel() const { return scoreLabel; }
  kite::MenuItem* getTestButton() const { return testButton; }

 private:
  void makePadAndDot();
  void makeTopBar();
  void makeBottom();
  void makeTestButton();
  kite::Sprite* addPathPiece(const char* image, float lowerEdge);
  void moveDotTo(float x);
  bool samplesWhite() const;
  void endRun();

  kite::Sprite* touchPad = nullptr;
  kite::Sprite* dot = nullptr;
  std::unique_ptr<kite::RefVector<kite::Sprite>> paths;
  bool isStarted = false;
  float pathSpeed = 0;
  int offPathFrames = 0;
  int score = 0;
  bool isOver = false;
  kite::Label* scoreLabel = nullptr;
  kite::MenuItem* testButton = nullptr;
  // Not one of the scene's fields: the top bar the labels live in.
  kite::Node* topBar = nullptr;
};
