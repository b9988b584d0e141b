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

#include <string>
#include <vector>

#include "LevelInfo.h"
#include "kite/Control.h"
#include "kite/Dictionary.h"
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
};
