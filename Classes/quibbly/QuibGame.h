// QuibGame: the Quibbly play layer. One vegetable is shown; after the start
// tap the shown one flies out to the left while the next flies in from the
// right, and the player answers with the yes or the no button whether it is
// the same vegetable as the one before. Right answers score and quicken the
// pace through the level table; a wrong answer or a time-out ends the run.
// Main thread only. The class is one, its code split by concern:
// QuibGame.cpp (build, start, vegetables, answers, timer) and
// QuibGameOver.cpp (game over, save-me and countdown, online parameters,
// the game-over panel and its buttons, the pause handlers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelInfo.h"
#include "QuibCarrotWindow.h"
#include "kite/Control.h"
#include "kite/Dictionary.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class ControlButton;
class Event;
class Label;
class Node;
class ProgressTimer;
class Sprite;
class Touch;
}  // namespace kite

class QuibGame : public kite::Layer {
 public:
  // Play states.
  static constexpr int kStateWaiting = 0;
  static constexpr int kStateFlying = 1;
  static constexpr int kStateAnswering = 2;
  static constexpr int kStateOver = 3;
  static constexpr int kStateTimedOut = 4;

  static constexpr const char* kLogTag = "QuibGame";
  static constexpr const char* kFont = "ws.ttf";
  static constexpr int kVegetableCount = 10;
  static const char* const kVegetableImages[kVegetableCount];
  // The answer mark on a button.
  static constexpr int kMarkTag = 9;
  static constexpr int kBackgroundDepth = 0;
  static constexpr int kVegetableDepth = 1;
  static constexpr int kLabelDepth = 5;

  // Art and sounds of the play.
  static constexpr const char* kBackImage = "qb_playing_02.png";
  static constexpr const char* kFrontImage = "qb_playing_01.png";
  static constexpr const char* kTimeImage = "qb_time.png";
  static constexpr const char* kTimeBarImage = "qb_time_01.png";
  static constexpr const char* kYesImage = "qb_button_yes.png";
  static constexpr const char* kNoImage = "qb_button_no.png";
  static constexpr const char* kScoreCircleImage = "qb_number_circles.png";
  static constexpr const char* kRightMarkImage = "qb_yes.png";
  static constexpr const char* kWrongMarkImage = "qb_no.png";
  static constexpr const char* kReadySound = "ready.mp3";
  static constexpr const char* kClockSound = "clock.mp3";
  static constexpr const char* kSwitchSound = "switch.mp3";
  static constexpr const char* kTimeUpSound = "timeup.mp3";
  static constexpr const char* kRightSound = "button_yes.mp3";
  static constexpr const char* kWrongSound = "button_no.mp3";

  // Translated texts.
  static constexpr const char* kRememberKey = "REMEMBER THIS VEGETABLE";
  static constexpr const char* kTapToStartKey = "TAP TO START";
  static constexpr const char* kMatchKey = "DOES THIS VEGETABLE MATCH THE PREVIOUS ONE?";
  static constexpr const char* kTimeOutKey = "TIME OUT";
  // Not translated.
  static constexpr const char* kStartText = "START";

  // The nine rows of the level table.
  static std::vector<LevelInfo> levelTable();
  // The generator's seed from wall-clock milliseconds: computed in 64 bits
  // and reduced to its low 32 bits, read as signed.
  static int32_t seedFromMillis(int64_t millis);

  static kite::Scene* createScene();
  static QuibGame* create();
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;

  // The online parameters; the layer holds its own reference.
  virtual kite::Dictionary* getonlineParams() const { return onlineParams.get(); }
  virtual void setonlineParams(kite::Dictionary* params) { onlineParams = params; }

  // --- play (QuibGame.cpp) ---
  void initData();
  void setuInGameUI();
  void changeQuibs();
  void trueButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void falseButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void winAtButton(bool win, kite::ControlButton* button);

  // --- game over, save-me, panel and menus (QuibGameOver.cpp) ---
  void gameOver();
  void letsSaveMe(kite::Object* sender);
  void dontSaveMe(kite::Object* sender);
  void shopBack(kite::Node* sender);
  void resumeAfter3Counts();
  void showGameOver();
  void receiveOnlinParams(kite::Node* node, kite::Dictionary* data);
  void shareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rateButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rankButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void backToHomeTapped(kite::Object* sender, kite::Control::EventType event);
  void replayButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void pauseButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void musicButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void soundButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void continueButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // Read access for tests.
  const std::vector<LevelInfo>& getLevels() const { return levels; }
  const std::vector<std::string>& getVegetableImages() const { return vegetableImages; }
  kite::Sprite* getCurrentVegetable() const { return currentVegetable; }
  int getCurrentLevelIndex() const { return currentLevelIndex; }
  kite::Sprite* getPreviousVegetable() const { return previousVegetable; }
  kite::ProgressTimer* getTimeBar() const { return timeBar; }
  kite::Node* getHudNode() const { return hudNode; }
  int getState() const { return state; }
  float getElapsed() const { return elapsed; }
  float getTimeLimit() const { return timeLimit; }
  kite::ControlButton* getYesButton() const { return yesButton; }
  kite::ControlButton* getNoButton() const { return noButton; }
  kite::Label* getTapToStartLabel() const { return tapToStartLabel; }
  kite::Label* getPromptLabel() const { return promptLabel; }
  kite::Label* getScoreLabel() const { return scoreLabel; }
  int getScore() const { return score; }

 private:
  kite::Label* addOutlinedLabel(const std::string& text, float size);
  void startTapped();
  void playStart();
  void addFirstVegetable();
  void sendVegetableAway();
  void bringNextVegetable(const LevelInfo& row);
  // A new vegetable sprite of index i, logged for scripted runs.
  kite::Sprite* makeVegetable(int index);
  void vegetableArrived();
  void timeOut();
  void addMark(kite::ControlButton* button, bool right);
  static int drawIndex();
  static double draw();

  std::vector<LevelInfo> levels;
  std::vector<std::string> vegetableImages;
  kite::Sprite* currentVegetable = nullptr;
  int currentLevelIndex = 0;
  kite::Sprite* previousVegetable = nullptr;
  kite::ProgressTimer* timeBar = nullptr;
  kite::Node* hudNode = nullptr;
  int state = 0;
  float elapsed = 0;
  float timeLimit = 0;
  kite::ControlButton* yesButton = nullptr;
  kite::ControlButton* noButton = nullptr;
  kite::Label* tapToStartLabel = nullptr;
  kite::Label* promptLabel = nullptr;
  kite::Label* scoreLabel = nullptr;
  int score = 0;
  kite::RefPtr<kite::Dictionary> onlineParams;
  // Vegetables made so far, for the log.
  int vegetablesMade = 0;

  // --- game over, save-me, panel and menus: constants and state
  // (QuibGameOver.cpp) ---
 public:
  static constexpr const char* kGameOverSound = "gameover.mp3";
  static constexpr const char* kCarrotsKey = QuibCarrotWindow::kHeartKey;
  static constexpr const char* kShowShopOptionsKey = "showShopOptions";
  static constexpr const char* kShowShopOptionsYes = "yes";
  static constexpr const char* kReplyGroup = "QuibGame_QFHelperSelectors";
  static constexpr const char* kOnlineParamsMessage = "getOnlineParams";
  static constexpr const char* kOnlineParamsReply = "receiveOnlinParams";
  static constexpr const char* kReportScoreMessage = "reportScore";
  static constexpr const char* kAdsMessage = "showFullScreenAds";
  static constexpr float kOnlineParamsDelay = 0.7f;
  // The save-me alert.
  static constexpr const char* kSaveMeKey = "Save me? (Cost 1 carrot)";
  static constexpr const char* kRemainingKey = "Remaining %d";
  static constexpr const char* kAlertCarrotImage = "qb_windows_carrots.png";
  static constexpr int kShopDepth = 600;
  // The countdown after a save.
  static constexpr const char* kCountdownWindowImage = "qb_window_321.png";
  static constexpr int kCountdownWindowDepth = 150;
  static constexpr int kCountdownLabelDepth = 151;
  // The panel.
  static constexpr const char* kScoreTextKey = "SCORE : %d";
  static constexpr const char* kBestTextKey = "BEST : %d";
  static constexpr float kPanelLabelSize = 30;
  static const kite::Color4B kShadowColor;
  static constexpr float kSceneFade = 0.3f;
  // The share text's title and the store pages (settings).
  static constexpr const char* kTitle = "Quibbly";
  static constexpr const char* kChineseTitleSetting = "quibbly.chineseTitle";
  static constexpr const char* kStorePageSetting = "quibbly.storePage.android";
  static constexpr const char* kStorePageOtherSetting = "quibbly.storePage.other";

  // The share text of the run: its score, the title and the store page.
  std::string shareText() const;
  kite::Node* getPanel() const { return panel; }
  kite::Label* getPanelScoreLabel() const { return panelScoreLabel; }
  kite::Label* getPanelBestLabel() const { return panelBestLabel; }
  kite::Object* getPauseMenu() const { return pauseControl.get(); }

 private:
  // On entering: a new empty dictionary, and the request after a delay on
  // the targets other than Android; on leaving, no reply reaches the layer.
  void enterOnlineParams();
  void leaveOnlineParams();
  void showSaveMeAlert();
  static void styleLabel(kite::Label* label, const kite::Size& shadowOffset);
  void popInPanel();

  kite::Node* panel = nullptr;
  kite::Label* panelScoreLabel = nullptr;
  kite::Label* panelBestLabel = nullptr;
  // The open (or last) pause menu; a PauseMenu.
  kite::RefPtr<kite::Object> pauseControl;
};
