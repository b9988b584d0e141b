// EWPromo: the store-channel pop-up over the title: the picture "open.jpg"
// covering the view, three buttons that ask the platform side for the
// channel's rate, follow and share pages ("tslRate", "tslFollow",
// "tslShare", no parameters, no reply; the pop-up stays open) and a close
// button. A touch on the picture above the bottom band of 50 units closes it
// too. While open, every other child of its parent is paused down to its
// great-grandchildren (the parent itself keeps running); closing fades the
// pop-up out over 0.4 s, resumes those nodes and removes it. It closes once.
#pragma once

#include "kite/Control.h"
#include "kite/Scene.h"

namespace kite {
class Sprite;
}

class QFButton;

class EWPromo : public kite::Layer {
 public:
  static constexpr const char* kPicture = "open.jpg";
  static constexpr const char* kRateImage = "wisp_button01.png";
  static constexpr const char* kFollowImage = "wisp_button02.png";
  static constexpr const char* kShareImage = "wisp_button03.png";
  static constexpr const char* kCloseImage = "wisp_button_close.png";
  static constexpr const char* kFont = "ws.ttf";
  static constexpr float kFontSize = 1.0f;
  static constexpr const char* kRateMessage = "tslRate";
  static constexpr const char* kFollowMessage = "tslFollow";
  static constexpr const char* kShareMessage = "tslShare";
  // The action buttons' row and the close button's inset from the corner.
  static constexpr float kButtonRowY = 40;
  static constexpr float kRateX = 80;
  static constexpr float kFollowX = 160;
  static constexpr float kShareInset = 160;
  static constexpr float kCloseInsetX = 30;
  static constexpr float kCloseInsetY = 20;
  // A touch on the picture above this y (scene space) closes the pop-up.
  static constexpr float kCloseBandY = 50;
  static constexpr float kFadeIn = 0.5f;
  static constexpr float kFadeOut = 0.4f;
  // How far below a paused child its pause reaches: its children,
  // grandchildren and great-grandchildren.
  static constexpr int kPauseLevels = 3;

  static EWPromo* create();
  // A new scene holding a new pop-up; null (logged) when it cannot be made.
  static kite::Scene* createScene();
  bool init() override;
  bool initData();
  void onEnter() override;

  // Bound on touch-down.
  void tslRateButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void tslFollowButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void tslShareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void tslCloseButtonTapped(kite::Object* sender, kite::Control::EventType event);

  kite::Sprite* getPicture() const { return picture; }
  QFButton* getRateButton() const { return rateButton; }
  QFButton* getFollowButton() const { return followButton; }
  QFButton* getShareButton() const { return shareButton; }
  QFButton* getCloseButton() const { return closeButton; }
  bool isClosing() const { return closing; }

 private:
  void addPicture();
  QFButton* addButton(const char* image, const kite::Vec2& position);
  using Handler = void (EWPromo::*)(kite::Object*, kite::Control::EventType);
  void bind(QFButton* button, Handler handler);
  void listenOnPicture();
  void close();
  // Pauses or resumes every other child of the parent with kPauseLevels
  // levels under it.
  void setSiblingsPaused(bool paused) const;

  kite::Sprite* picture = nullptr;
  QFButton* rateButton = nullptr;
  QFButton* followButton = nullptr;
  QFButton* shareButton = nullptr;
  QFButton* closeButton = nullptr;
  // Set by the first close: the close button and the picture may both ask.
  bool closing = false;
};
