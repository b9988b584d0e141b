// QuibMain: Quibbly's home screen: the artwork, the play button (straight
// into a new play scene, no transition), the leaderboard, rate and share
// buttons, and the carrot button with the carrot count, which opens the
// carrot window. A first start gives 3 carrots. The play, leaderboard and
// rate buttons pulse in turn every 3 s. On Android the carrot and
// leaderboard buttons are hidden and no online parameters are asked for;
// elsewhere they are asked for 0.7 s after entering, and their
// "showShopOptions" decides whether the carrot window offers its free
// options. The reply handler lives in a group of its own, removed on the
// reply and when the layer leaves the scene. No per-frame work, no touches
// of its own. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "QFAlertView.h"
#include "QFButton.h"
#include "QuibCarrotWindow.h"
#include "kite/Control.h"
#include "kite/Dictionary.h"
#include "kite/Geometry.h"
#include "kite/Label.h"
#include "kite/Object.h"
#include "kite/Scene.h"

class QuibMain : public kite::Layer {
 public:
  // Stored counters: the first start's marker and the carrots.
  static constexpr const char* kFirstEnterKey = "fisrtEnter";
  static constexpr const char* kHeartKey = QuibCarrotWindow::kHeartKey;
  static constexpr int kFirstCarrots = 3;

  // The online parameters: asked for this long after entering, under a
  // reply group of the home screen's own.
  static constexpr float kParamsDelay = 0.7f;
  static constexpr const char* kParamsGroup = "QuibMain_QFHelperSelectors";
  static constexpr const char* kShopOptionsParam = "showShopOptions";
  static constexpr const char* kYes = "yes";

  // Bridge messages of the buttons.
  static constexpr const char* kPopRankMessage = "popRank";
  static constexpr const char* kPopRateMessage = QuibCarrotWindow::kPopRateMessage;
  static constexpr const char* kPopShareMessage = QuibCarrotWindow::kPopShareMessage;
  static constexpr const char* kWordParam = QuibCarrotWindow::kWordParam;

  // The share text, followed by the store page (a setting).
  static constexpr const char* kShareText = "Let's play Quibbly. FREE DOWNLOAD: ";
  static constexpr const char* kShareTextChinese = "快来玩Quibbly,看看你能玩到多少分? 免费下载: ";
  static constexpr const char* kStorePageSetting = "quibbly.storePage";

  // Art and layout.
  static constexpr const char* kFont = "ws.ttf";
  static constexpr const char* kBackgroundImage = "qb_home_01.png";
  static constexpr const char* kLogoImage = "qb_logo.png";
  static constexpr const char* kPictureImage = "qb_home_02.png";
  static constexpr const char* kPlayImage = "qb_button_play.png";
  static constexpr const char* kLeaderImage = "qb_leader.png";
  static constexpr const char* kRateImage = "qb_rate.png";
  static constexpr const char* kShareImage = "qb_share.png";
  static constexpr const char* kCarrotImage = "qb_heart.png";
  static const kite::Color4B kUpperColor;
  static const kite::Color4B kCarrotCountColor;
  static constexpr float kCarrotCountSize = 17;
  static const kite::Vec2 kCarrotCountPosition;  // in the carrot button's space

  // The entrance: child i pops up after i * 0.2 s, in 0.3 s.
  static constexpr float kEntranceStep = 0.2f;
  static constexpr float kEntrancePop = 0.3f;
  // The hint: every 3 s one button pulses twice to 1.1, 0.1 s a step.
  static constexpr float kHintInterval = 3.0f;
  static constexpr float kHintScale = 1.1f;
  static constexpr float kHintStep = 0.1f;

  static kite::Scene* createScene();
  static QuibMain* create();
  bool init() override;
  void initData();
  void onEnter() override;
  void onExit() override;

  // The online parameters (a reference of the layer's own).
  virtual kite::Dictionary* getParams() const { return params.get(); }
  virtual void setParams(kite::Dictionary* dictionary) { params = dictionary; }

  void receiveOnlinParams(kite::Node* node, kite::Dictionary* data);
  void hintButtons(const std::vector<QFButton*>& buttons);
  void hintOneButton(float dt);
  void refreshHearsLabel(float dt);

  void playButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void gameCenterButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void infoButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void carrotButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // The carrot window's operations.
  void rateToGetHeartButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareToGetHeartButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareDoneCallBack(kite::Node* node, kite::Dictionary* data);
  void popShopButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void checkPopButtons();
  void showAddingHeart(int count);

  // The share text of the home screen and the carrot window, in the device
  // language (Chinese or English), with the store page.
  static std::string shareText();
  // Whether the carrot window offers its free options: unless the online
  // parameter "showShopOptions" is present and not "yes".
  bool offersShopOptions() const;

  QFAlertView* getCarrotWindow() const { return carrots.getCarrotWindow(); }
  QFButton* getRateForCarrotsButton() const { return carrots.getRateForCarrotsButton(); }
  QFButton* getShareForCarrotsButton() const { return carrots.getShareForCarrotsButton(); }
  kite::Label* getCarrotLabel() const { return carrotLabel; }
  int getHintIndex() const { return hintIndex; }
  const std::vector<QFButton*>& getHintedButtons() const { return hintedButtons; }

 private:
  // A button of the factory at the position and depth, bound to its handler.
  QFButton* addButton(const char* image, const kite::Vec2& position, int depth,
                      void (QuibMain::*handler)(kite::Object*, kite::Control::EventType));
  void buildArtwork();
  void giveFirstCarrots() const;
  void addCarrotLabel();
  void runEntrance();
  void askForParams();

  kite::RefPtr<kite::Dictionary> params;
  QuibCarrotWindow carrots;
  kite::Label* carrotLabel = nullptr;
  int hintIndex = 0;
  std::vector<QFButton*> hintedButtons;
  QFButton* playButton = nullptr;
  QFButton* leaderButton = nullptr;
  QFButton* rateButton = nullptr;
  QFButton* carrotButton = nullptr;
};
