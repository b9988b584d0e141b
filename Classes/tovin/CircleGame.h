// CircleGame: the Tovin play layer. A dot rides a turning circle; a tap
// launches it straight outward to land on another circle of an endless
// stream of chunk files stacked upward while the view follows the dot.
// Landings score, levels raise every circle's speed, an inverted phase
// turns the backdrop light every so often, and the game-over panel ends a
// run. Main thread only. The class is one, its code split by concern:
// CircleGame.cpp (build, layout, start screen, taps), CircleGameStep.cpp
// (the per-frame call: chunk stream, turning, flight, landing and launchers,
// camera, deaths, trail), CircleGameScore.cpp (score, levels, pickups,
// inverted phase) and CircleGameButtons.cpp (game over, panel buttons,
// pause menu).
#pragma once

#include <string>
#include <vector>

#include "GameCircle.h"
#include "GameLevelInfo.h"
#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class ControlButton;
class Event;
class Label;
class LayerColor;
class Sprite;
class Touch;
}  // namespace kite

class GameDot;
struct CircleGameProbe;

class CircleGame : public kite::Layer {
 public:
  // The chunk files, drawn at random; there is no "l17".
  static constexpr int kChunkFileCount = 19;
  static const char* const kChunkFiles[kChunkFileCount];
  // Direct children of a chunk root: pickups, and pickups the absorb sweep
  // has taken.
  static constexpr int kTagPickup = 100;
  static constexpr int kTagSweptPickup = 111;
  // A circle's tag that keeps its kind's default speed.
  static constexpr int kTagDefaultSpeed = -1;
  // Every point is worth 2: a climb point, a point pickup, a swept pickup.
  static constexpr int kPointValue = 2;
  // The tag of the layer's debug lines (landings, launches, deaths, levels).
  static constexpr const char* kLogTag = "CircleGame";
  // At the build, a first chunk gets this many draws; later one a frame.
  static constexpr int kFirstChunkDraws = 19;

  // Files of the play screen.
  static constexpr const char* kLogoScene = "c_logo";
  static constexpr const char* kPointHaloScene = "c_dot_halo";
  static constexpr const char* kDieEffect = "die_effect.plist";
  static constexpr const char* kHomeMusic = "home_and_gameover.mp3";
  static constexpr const char* kPlayMusic = "bgm.mp3";
  static constexpr const char* kEndSound = "end.mp3";
  static constexpr const char* kPickupSound = "hit.mp3";
  static constexpr const char* kScoreIconImage = "circles_score.png";
  static constexpr const char* kScoreIconDarkImage = "circles_score_black.png";
  static constexpr const char* kTrailImage = "circles_quare.png";
  static constexpr const char* kGuideImage = "circles_guide.png";

  // The nine rows of the level table.
  static std::vector<GameLevelInfo> levelTable();
  // "LEVEL %s" of the level index + 1, two digits below 10.
  static std::string levelText(int levelIndex);

  static kite::Scene* createScene();
  static CircleGame* create();
  bool init() override;
  void initData();
  void onEnter() override;
  void onExit() override;
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;
  void update(float dt) override;

  // --- launch, landing and launchers (CircleGameStep.cpp) ---
  void putDotOnCircle(GameDot* dot, GameCircle* circle);
  void absorbDotOnCircleAndShoot(GameDot* dot, GameCircle* circle);
  // Every circle of every chunk, chunk by chunk: the direct children that
  // are circles and the circles among the other direct children's
  // children, in child order.
  std::vector<GameCircle*> allExistCircles() const;
  void aboutButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // --- score, levels, pickups and the inverted phase (CircleGameScore.cpp) ---
  // Adds n, pops "+n" at p (worldNode coordinates), checks for a level-up.
  void showScoreNearPos(int n, const kite::Vec2& p);
  void absorbAllDots();
  void letUsDoInverse();
  void letUsRestoreInverse();

  // --- game over, panel buttons and the pause menu (CircleGameButtons.cpp) ---
  void showGameOver();
  void replayButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rankButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rateButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void pauseButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void musicButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void soundButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void continueButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // Read access for the other steps and for tests.
  float getCircleFadeTime() const { return circleFadeTime; }
  const std::vector<GameLevelInfo>& getLevels() const { return levels; }
  bool getIsStarted() const { return isStarted; }
  float getSpeedBonus() const { return speedBonus; }
  float getClimbedDistance() const { return climbedDistance; }
  bool getAcceptsTaps() const { return acceptsTaps; }
  const kite::RefVector<kite::Node>& getChunks() const { return chunks; }
  kite::Node* getWorldNode() const { return worldNode; }
  GameDot* getDot() const { return dot; }
  bool getIsGameOver() const { return isGameOver; }
  kite::Node* getHud() const { return hud; }
  float getInverseTimer() const { return inverseTimer; }
  bool getIsInverse() const { return isInverse; }
  kite::Label* getScoreLabel() const { return scoreLabel; }
  kite::Label* getLevelLabel() const { return levelLabel; }
  kite::Node* getPauseMenu() const { return pauseMenu; }
  int getLevelIndex() const { return levelIndex; }
  int getScore() const { return score; }
  kite::Node* getStartNode() const { return startNode; }
  int getSavedSpeedBonus() const { return savedSpeedBonus; }
  kite::LayerColor* getBackgroundLayer() const { return backgroundLayer; }
  kite::LayerColor* getAbsorbFlashLayer() const { return absorbFlashLayer; }
  kite::LayerColor* getLightBackground() const { return lightBackground; }
  kite::LayerColor* getInverseFlashLayer() const { return inverseFlashLayer; }
  kite::Sprite* getScoreIcon() const { return scoreIcon; }
  kite::Sprite* getBaseSprite() const { return baseSprite; }
  kite::ControlButton* getPauseButton() const { return pauseButton; }
  kite::ControlButton* getPauseButtonDark() const { return pauseButtonDark; }
  kite::Sprite* getBlueEdgeTop() const { return blueEdgeTop; }
  kite::Sprite* getBlueEdgeBottom() const { return blueEdgeBottom; }
  kite::Sprite* getRedEdgeTop() const { return redEdgeTop; }
  kite::Sprite* getRedEdgeBottom() const { return redEdgeBottom; }

 private:
  friend struct CircleGameProbe;  // tests

  // Why the dot dies this frame.
  enum class Death { None, FadedCircle, DeadlyCircle, Wall, Fall };

  // CircleGame.cpp
  void buildEdges();
  void buildBackdropLayers();
  void buildHud();
  void buildStartNode();
  kite::Node* readSceneFile(const std::string& name);
  void firstTap();
  void startStep();
  // The ridden circle fades out 0.5 s from now and hides.
  void fadeAway(GameCircle* circle);
  void launchDot(GameCircle* circle);

  // CircleGameStep.cpp: the steps of the per-frame call, in its order.
  void streamChunks();
  bool addChunk();
  void turnCircles(float dt);
  Death stepDot(float dt);
  void followDot(float dt);
  Death checkSideWalls() const;
  void runDeathSequence(Death death);
  void removePassedChunks();
  // Clears the dot's circles that belong to a chunk about to go.
  void forgetCirclesOf(const kite::Node* chunk);
  void stepTrail(float dt);
  void releaseFromLauncher(GameCircle* launcher, float savedSpeed);
  // A node's position carried through its parent into worldNode.
  kite::Vec2 inWorldNode(const kite::Node* node) const;
  GameCircle* firstCircle() const;
  static std::string kindName(const GameCircle* circle);
  // Calls visit on every circle of every chunk in allExistCircles' order
  // until it answers true; true when it did.
  template <class Visit>
  bool visitCircles(Visit&& visit) const {
    for (kite::Node* chunk : chunks) {
      for (kite::Node* child : chunk->getChildren()) {
        if (GameCircle* circle = dynamic_cast<GameCircle*>(child)) {
          if (visit(circle)) return true;
          continue;
        }
        for (kite::Node* inner : child->getChildren())
          if (GameCircle* circle = dynamic_cast<GameCircle*>(inner))
            if (visit(circle)) return true;
      }
    }
    return false;
  }

  // CircleGameScore.cpp: the steps of the per-frame call and their parts.
  void updateLabels();
  void climbStep(float height);
  void takePickups();
  static bool isPointPickup(const kite::Node* pickup);
  void checkLevelUp();
  void showLevelUp(const kite::Vec2& at);
  void logLevelUp() const;
  void stepInverseTimer(float dt);
  // The flash that opens (true) or closes the inverted phase.
  void runInverseFlash(bool opening);

  int firstChunkDraws = 1;
  float circleFadeTime = 4.5f;
  std::vector<GameLevelInfo> levels;
  bool isStarted = true;
  float speedBonus = 0;
  float climbedDistance = 0;
  int savedSpeedBonus = 0;
  bool acceptsTaps = true;
  float trailTimer = 0;
  kite::RefVector<kite::Node> chunks;
  kite::LayerColor* backgroundLayer = nullptr;
  kite::Node* worldNode = nullptr;
  GameDot* dot = nullptr;
  bool isGameOver = false;
  kite::Node* hud = nullptr;
  float inverseTimer = 0;
  bool isInverse = false;
  kite::Sprite* scoreIcon = nullptr;
  kite::Label* scoreLabel = nullptr;
  kite::Label* levelLabel = nullptr;
  kite::ControlButton* pauseButton = nullptr;
  kite::ControlButton* pauseButtonDark = nullptr;
  kite::Node* pauseMenu = nullptr;
  kite::Sprite* baseSprite = nullptr;
  kite::LayerColor* pauseDimLayer = nullptr;
  int levelIndex = 0;
  int score = 0;
  kite::LayerColor* absorbFlashLayer = nullptr;
  kite::LayerColor* lightBackground = nullptr;
  kite::LayerColor* inverseFlashLayer = nullptr;
  kite::Node* startNode = nullptr;
  kite::Sprite* blueEdgeTop = nullptr;
  kite::Sprite* blueEdgeBottom = nullptr;
  kite::Sprite* redEdgeTop = nullptr;
  kite::Sprite* redEdgeBottom = nullptr;

  // --- game over, panel buttons and pause menu: constants and state
  // (CircleGameButtons.cpp) ---
 public:
  static constexpr const char* kBestFormat = "BEST %d";
  static constexpr const char* kNewBestParticles = "bestscore.plist";
  static constexpr const char* kNoBestPicture = "circles_gameover.png";
  static const kite::Color3B kFinalScoreColor;
  static constexpr float kReplayFade = 0.3f;
  // The pause menu's switches turn the music and the effects on at these.
  static constexpr float kPauseMusicVolume = 1.0f;
  static constexpr float kPauseEffectsVolume = 0.5f;
  // The share text's title by language, and the store pages (settings).
  static constexpr const char* kTitle = "TOVIN";
  static constexpr const char* kChineseTitleSetting = "tovin.chineseTitle";
  static constexpr const char* kJapaneseTitleSetting = "tovin.japaneseTitle";
  static constexpr const char* kStorePageSetting = "tovin.storePage.android";
  static constexpr const char* kStorePageOtherSetting = "tovin.storePage.other";

  // The share text of the run: its score, the title and the store page.
  std::string shareText() const;
  kite::LayerColor* getPauseDimLayer() const { return pauseDimLayer; }

 private:
  friend struct CircleGameButtonsAccess;
  // The open (or last) pause menu; a PauseMenu.
  kite::RefPtr<kite::Object> pauseControl;
};
