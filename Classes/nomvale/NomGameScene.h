// NomGameScene: the one layer of Nomvale. The home screen, the tutorial, the
// play, the game-over screen and the pause menu all live in it; a new run is
// a new scene. The player drags the hero over a field into which waves of
// enemies are spawned; enemies within the hero's absorb distance lose HP to
// the score, and touching an enemy, a rock or a cut line ends the run.
// Main thread only. One class, its code split by concern:
// NomGameScene.cpp (build step, per-frame play, score, background),
// NomGamePhysics.cpp (contacts, steering, end of the run), NomGameMusic.cpp
// (music phases, inverted phase), NomGameHome.cpp (home screen, settings,
// about), NomGameLiners.cpp (liner groups, cut lines), NomGameRocks.cpp
// (rocks, warnings), NomGameWaves.cpp (wave layouts, spawning),
// NomGameOver.cpp (game over, restarts), NomGameTutorial.cpp and
// NomGamePause.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NomCutLine.h"
#include "NomHero.h"
#include "NomObject.h"
#include "NomRock.h"
#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class ControlButton;
class DrawNode;
class Event;
class Label;
class LayerColor;
class PhysicsContact;
class PhysicsWorld;
class Sprite;
class Touch;
}  // namespace kite

class QFAlertView;
class QFButton;

class NomGameScene : public kite::Layer {
 public:
  using Polygon = std::vector<kite::Vec2>;
  using Polygons = std::vector<Polygon>;
  using LinerGroup = std::vector<NomObject*>;

  // Depths in the layer and in the play node.
  static constexpr int kBgDepth = 0;
  static constexpr int kPlayDepth = 3;
  static constexpr int kHudDepth = 10;
  static constexpr int kHudItemDepth = 3;
  static constexpr int kAlertDashDepth = 10;
  static constexpr int kHeroDepth = 8;
  static constexpr int kHeroPlayingDepth = 5;
  static constexpr int kCutLineDepth = -1;
  static constexpr int kRockDepth = 888;
  static constexpr int kCrashDepth = 4;
  static constexpr int kOverlayDepth = 30;
  static constexpr int kWarningDepth = 10;
  // Tags: the inverse overlay kept in the background node; the edge walls;
  // the rocks of the current wave.
  static constexpr int kTagInverseOverlay = 9923;
  static constexpr int kTagEdgeRock = 99;
  static constexpr int kTagWaveRock = 55;
  // Tag of the liners of the first spawn batch.
  static constexpr int kFirstLinerGroup = 20;

  // Play tuning.
  static constexpr float kHeroBaseRotateSpeed = 180.0f;
  static constexpr float kHeroAbsorbDistance = 100.0f;
  static constexpr float kHeroInverseAbsorbDistance = 200.0f;
  static constexpr float kHeroAbsorbRate = 15.0f;
  static constexpr float kHeroStartY = 200.0f;
  static constexpr float kRotatePerGlue = 480.0f;
  static constexpr float kRotateCap = 1080.0f;
  static constexpr float kScoreDivisor = 100.0f;
  static constexpr int kScoreDigits = 4;
  static constexpr const char* kScoreSuffix = " x2";
  static constexpr float kGameOverDelay = 0.6f;
  static constexpr float kInverseStepFactor = 0.5f;
  static constexpr float kWaveShortcut = 99.0f;
  static constexpr int kMostAliveForNewWave = 29;
  static constexpr float kTutorialWaveMarker = 999.0f;
  static constexpr float kBgFadeTime = 0.2f;
  static constexpr float kCutLineDeadly = 5.0f;

  // Steering and contacts.
  static constexpr float kDragGain = 1.7f;
  static constexpr float kRockShift = -0.05f;
  static constexpr float kWallEntryAbove = 20.0f;
  static constexpr float kVelocityNudge = 50.0f;
  static constexpr float kNinjaRevealTime = 1.0f;

  // Music phases.
  static constexpr int kBgmPhaseCount = 3;
  // The wall clock's period: milliseconds kept in 32 bits.
  static constexpr double kClockWrapSeconds = 4294967.296;
  static constexpr float kLongestGap = 0.6f;
  static constexpr float kPhaseRestart = -10.0f;
  static constexpr float kInverseLead = 2.0f;
  static constexpr float kFirstPassFactor = 0.7f;
  static constexpr float kOverlayFadeTime = 2.0f;
  static constexpr float kOverlayEaseRate = 2.0f;
  static constexpr float kOverlayHoldTime = 8.0f;

  // Tag of the debug lines that name what happened in play.
  static constexpr const char* kLogTag = "NomGame";
  // Texts, fonts, images and sounds.
  static constexpr const char* kFont = "ws.ttf";
  static constexpr const char* kLevelKey = "LEVEL";
  static constexpr const char* kPauseImage = "nomva_button_stop.png";
  static constexpr const char* kCrashParticles = "boom2.plist";
  static constexpr const char* kCrashSound = "yello_crash.mp3";
  static constexpr const char* kPreludeMusic = "prelude.mp3";
  static constexpr const char* kInverseMusic = "inverse.mp3";
  static constexpr const char* kHideBannerMessage = "hideBanner";
  static constexpr const char* kTutWarning = "YOU WILL DIE \n IF YOU HIT ENEMIES OR THE WALLS";
  static constexpr const char* kTutWarningChinese = "不要撞到敌人或者墙壁哦";
  // Home screen.
  static constexpr int kHomeLayerDepth = 7;
  static constexpr int kHomeItemDepth = 7;
  static constexpr int kHomeTouchDepth = 1;
  static constexpr int kAlertItemDepth = 2;
  static constexpr int kTagMusicSwitch = 99;
  static constexpr int kTagSoundSwitch = 100;
  static constexpr float kHeroOnLogoX = -30;
  static constexpr float kHeroOnLogoChineseX = 43;
  static constexpr uint8_t kScoreOpacity = 150;
  static constexpr uint8_t kLevelOpacity = 200;
  static constexpr const char* kHomeBackground1 = "nomva_home_01.png";
  static constexpr const char* kHomeBackground2 = "nomva_home_02.png";
  static constexpr const char* kHomeBackground3 = "nomva_home_03.png";
  static constexpr const char* kHomeLogo = "nomva_home_logo.png";
  static constexpr const char* kSettingsImage = "circles_button_seting.png";
  static constexpr const char* kAboutImage = "circles_button_about.png";
  static constexpr const char* kAboutWindowImage = "nomva_aboutus.png";
  static constexpr const char* kFacebookImage = "nomva_button_facebook.png";
  static constexpr const char* kTwitterImage = "nomva_button_twitter.png";
  static constexpr const char* kOurAppsImage = "nomva_button_ourapps.png";
  static constexpr const char* kRateImage = "nomva_button_rate.png";
  static constexpr const char* kFacebookMessage = "openFacebook";
  static constexpr const char* kTwitterMessage = "openTwitter";
  static constexpr const char* kOurAppsMessage = "openOurApps";
  static constexpr const char* kTapToPlayKey = "TAP TO PLAY";
  static constexpr const char* kMusicOnText = "MUSIC ON";
  static constexpr const char* kMusicOffText = "MUSIC OFF";
  static constexpr const char* kSoundOnText = "SOUND ON";
  static constexpr const char* kSoundOffText = "SOUND OFF";
  static constexpr const char* kHowToPlayText = "HOW TO PLAY";
  // The switches stored for every game (default on).
  static constexpr const char* kMusicOnKey = "musicOn";
  static constexpr const char* kSoundOnKey = "soundOn";
  // The track of each music phase and its base length in seconds.
  static constexpr const char* kBgmTracks[kBgmPhaseCount] = {"bgm_01.mp3", "bgm_02.mp3",
                                                             "bgm_03.mp3"};
  static constexpr float kBgmBaseLengths[kBgmPhaseCount] = {56, 48, 63};

  // The background image for n enemies absorbed, n = 0 to 5.
  static constexpr int kBgImageCount = 6;
  static const char* bgImageFor(int n);
  // The track of a music phase (0 to 2) and its base length in seconds.
  static const char* bgmTrackFor(int phase);
  static float bgmBaseLengthFor(int phase);
  // The phase length: base × 0.7 (single precision) while loop is 0.
  static float bgmPhaseLength(int phase, int loopCount);
  // Seconds from last to now on the 32-bit millisecond clock: a wrap gives
  // the forward gap, any other backward step a gap far above the longest.
  static double clockGap(double now, double last);
  // The score text: "%d", "0"-padded to 4 characters, then " x2".
  static std::string scoreText(int score);
  // The HUD's shadow offset: (0.4, -0.4) on an iPad, else (1, -0.5).
  static kite::Size hudShadowOffset();

  // A new scene with a gravity-free physics world holding a new layer, to
  // which the world is handed; null (logged) when it cannot be made.
  static kite::Scene* createScene();
  static NomGameScene* create();

  NomGameScene() = default;
  ~NomGameScene() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  // Steering: every touch is taken; a drag moves the hero (1.7 ×) and
  // shifts the wave rocks the other way.
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;

  // --- the five property pairs ---
  virtual kite::PhysicsWorld* getWorld() const { return world; }
  virtual void setWorld(kite::PhysicsWorld* physicsWorld) { world = physicsWorld; }
  virtual kite::RefVector<NomObject> getMovingObjs() const { return movingObjs; }
  virtual void setMovingObjs(const kite::RefVector<NomObject>& objs) {
    if (&objs != &movingObjs) movingObjs = objs;
  }
  virtual const kite::RefVector<NomCutLine>& getCutLines() const { return cutLines; }
  virtual void setCutLines(const kite::RefVector<NomCutLine>& lines) {
    if (&lines != &cutLines) cutLines = lines;
  }
  virtual kite::Node* getGamePlayNode() const { return gamePlayNode; }
  virtual void setGamePlayNode(kite::Node* node) { gamePlayNode = node; }
  virtual NomHero* getMainCharObj() const { return mainCharObj; }
  virtual void setMainCharObj(NomHero* hero) { mainCharObj = hero; }

  // --- build step, per-frame play, background (NomGameScene.cpp) ---
  void initData();
  // Makes the hero.
  void testCode();
  void updateBgWithNumbersBeingAbsorb(int n);

  // --- contacts, steering, end of the run (NomGamePhysics.cpp) ---
  bool onContactBegin(kite::PhysicsContact& contact);
  void onContactSeparate(kite::PhysicsContact& contact);
  void startGameOver();

  // --- music phases and the inverted phase (NomGameMusic.cpp) ---
  void updateBgmState();
  void letUsDoInverse(bool on);
  void changeBGM();

  // --- liner groups and cut lines (NomGameLiners.cpp) ---
  std::vector<LinerGroup> getAllLinerGroups() const;
  void updateCutLinesWithDelta(const LinerGroup& group, float dt);
  bool isCutLineExist(const NomObject* a, const NomObject* b) const;
  void createCutLineFor(NomObject* a, NomObject* b);
  bool isCutLineValid(const NomCutLine* line) const;

  // --- rocks and rock warnings (NomGameRocks.cpp) ---
  void setupScreenEdgeRocks();
  NomRock* addRock(const Polygon& points, int tag);
  std::vector<NomRock*> getRockWithTag(int tag) const;
  void showRocks(const Polygons& left, const Polygons& right, const Polygons& top,
                 const Polygons& bottom, float delay);
  float furthestDistanceToLine(const Polygon& points, const kite::Vec2& a,
                               const kite::Vec2& b) const;
  void showAlertDashLines(const Polygons& left, const Polygons& right, const Polygons& top,
                          const Polygons& bottom);
  void drawDashLinesInShape(const Polygons& polygons);

  // --- waves (NomGameWaves.cpp) ---
  void nextWave();
  void loadWaveFromFile(const std::string& name);
  Polygons convertToShapePos(kite::Node* group) const;

  // --- home screen, settings, about (NomGameHome.cpp) ---
  void setupBeforeGameUIs();
  void moveHomeLayers();
  void startGame();
  void showHomeLayerSettings(kite::Object* sender, kite::Control::EventType event);
  void updateHomeSettings();
  void homeLayerMusicTapped(kite::Object* sender, kite::Control::EventType event);
  void homeLayerSoundTapped(kite::Object* sender, kite::Control::EventType event);
  void showHint(kite::Object* sender, kite::Control::EventType event);
  void aboutButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void fbButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void weiboButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void ourAppsButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // --- tutorial (NomGameTutorial.cpp) ---
  void loadTut();
  void changeTutLabelTo(const std::string& text, const kite::Vec2& position,
                        const kite::Color3B& colour);
  void skipTut(kite::Object* sender, kite::Control::EventType event);

  // --- game over and the restarts (NomGameOver.cpp) ---
  void showGameOver();
  void updateGameOverButtonsPosition();
  void shareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rankButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rateButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void replayButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void backToHomeTapped(kite::Object* sender, kite::Control::EventType event);

  // --- pause menu (NomGamePause.cpp) ---
  void pauseButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void musicButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void soundButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void continueButtonTapped(kite::Object* sender, kite::Control::EventType event);

  // --- state read by the other parts of the game and by the tests ---
  bool getGameOverShown() const { return gameOverShown; }
  float getGameOverTimer() const { return gameOverTimer; }
  bool getIsInversed() const { return isInversed; }
  const std::string& getLevelWord() const { return levelWord; }
  bool getWaveSpawned() const { return waveSpawned; }
  void setWaveSpawned(bool spawned) { waveSpawned = spawned; }
  bool getTouchActive() const { return touchActive; }
  int getBgmLoopCount() const { return bgmLoopCount; }
  double getLastBgmTime() const { return lastBgmTime; }
  int getBgmPhase() const { return bgmPhase; }
  float getBgmPhaseTime() const { return bgmPhaseTime; }
  bool getIsPlaying() const { return isPlaying; }
  void setIsPlaying(bool playing) { isPlaying = playing; }
  int getLinerGroupCounter() const { return linerGroupCounter; }
  kite::Label* getLevelLabel() const { return levelLabel; }
  kite::Label* getScoreLabel() const { return scoreLabel; }
  QFButton* getPauseButton() const { return pauseButton; }
  kite::Node* getHudNode() const { return hudNode; }
  kite::DrawNode* getAlertDashNode() const { return alertDashNode; }
  float getWaveTimer() const { return waveTimer; }
  void setWaveTimer(float seconds) { waveTimer = seconds; }
  float getWaveDuration() const { return waveDuration; }
  void setWaveDuration(float seconds) { waveDuration = seconds; }
  int getScore() const { return score; }
  int getWaveNumber() const { return waveNumber; }
  bool getIsGameOver() const { return isGameOver; }
  const kite::RefVector<NomRock>& getRocks() const { return rocks; }
  kite::Node* getBgNode() const { return bgNode; }
  const std::string& getCurrentBgImage() const { return currentBgImage; }
  kite::Sprite* getHomeBackground(int index) const;
  kite::Node* getHomeLayer() const { return homeLayer; }
  QFAlertView* getSettingsAlert() const { return settingsAlert; }
  QFAlertView* getAboutAlert() const { return aboutAlert; }

 private:
  // Steps 3, 6, 8 and 12 of the per-frame call.
  void stepWaveTiming(float dt);
  void stepEnemies(float dt, int absorbed);
  void stepCutLines(float dt);
  void refreshLabels();
  // The tutorial's crash warning under the hero's start.
  void showTutorialWarning();
  // Every rock but the edge walls, in the inverted or normal colours.
  void redrawRocks(bool inversed);
  // The tap to play of the home screen's touch layer.
  bool homeTouchBegan(kite::Touch* touch);
  // isPlaying, hero depth, HUD, startGame(), home layer fade-out.
  void beginPlay();

  // --- fields of the scene and per-frame play, contacts, music, liners,
  // rocks, in declaration order ---
  bool gameOverShown = false;
  float gameOverTimer = 0;
  bool isInversed = false;
  std::string levelWord;
  bool waveSpawned = false;
  bool touchActive = false;
  int bgmLoopCount = 0;
  double lastBgmTime = 0;
  int bgmPhase = 0;
  float bgmPhaseTime = 0;
  bool isPlaying = false;
  int linerGroupCounter = kFirstLinerGroup;
  kite::Label* levelLabel = nullptr;
  kite::Label* scoreLabel = nullptr;
  QFButton* pauseButton = nullptr;
  kite::Node* hudNode = nullptr;
  kite::DrawNode* alertDashNode = nullptr;
  float waveTimer = 0;
  float waveDuration = 0;
  int score = 0;
  int waveNumber = 0;
  bool isGameOver = false;
  kite::RefVector<NomRock> rocks;
  kite::PhysicsWorld* world = nullptr;
  kite::RefVector<NomObject> movingObjs;
  kite::RefVector<NomCutLine> cutLines;
  kite::Node* gamePlayNode = nullptr;
  NomHero* mainCharObj = nullptr;
  kite::Node* bgNode = nullptr;
  std::string currentBgImage;
  // What ended the run, for the log line: "enemy", "rock" or "cut line".
  std::string endCause = "contact";

  // --- home screen ---
  kite::Sprite* homeBackground1 = nullptr;
  kite::Sprite* homeBackground2 = nullptr;
  kite::Sprite* homeBackground3 = nullptr;
  kite::Node* homeLayer = nullptr;
  QFAlertView* settingsAlert = nullptr;
  QFAlertView* aboutAlert = nullptr;

  // --- tutorial: read by startGame() too ---
  kite::Label* tutLabel = nullptr;
  int tutStep = 0;
  kite::Label* tutTitleLabel = nullptr;
  kite::ControlButton* skipButton = nullptr;

  // --- game over, the restarts, the pause menu and the tutorial's steps
  // (NomGameOver.cpp, NomGamePause.cpp, NomGameTutorial.cpp) ---
 public:
  static constexpr int kGameOverDimDepth = 100;
  static constexpr int kGameOverPanelDepth = 300;
  static constexpr int kGameOverTitleDepth = 3;
  static constexpr int kTapToTryAgainDepth = 9;
  static constexpr float kRestartFade = 0.3f;
  static constexpr float kGameOverAdsDelay = 0.4f;
  // A touch on the game-over dim layer below this y replays.
  static constexpr float kReplayAreaTop = 120.0f;
  static constexpr float kPauseEffectsVolume = 0.4f;
  static constexpr int kTutLabelDepth = 10;
  static constexpr int kTutStepCount = 5;
  static constexpr const char* kGameTitle = "Nomvale";
  static constexpr const char* kShareTextKey = "I get %d pts in #%s# Download NOW:%s";
  // Settings: the Chinese title and the store pages of the share text.
  static constexpr const char* kChineseTitleSetting = "nomvale.chineseTitle";
  static constexpr const char* kStorePageSetting = "nomvale.storePage.android";
  static constexpr const char* kStorePageOtherSetting = "nomvale.storePage.other";
  static constexpr const char* kTutWaveFiles[4] = {"tut_1", "tut_2", "tut_3", "tut_4"};

  // The in-tutorial branch of startGame(): the prelude, the title, the
  // skip button in the pause button's place, and step 0.
  void startTut();
  // The share text for the run's score, the title and the store page of
  // the current language and target.
  std::string shareText() const;
  QFButton* getRateButton() const { return rateButton; }
  QFButton* getRankButton() const { return rankButton; }
  QFButton* getShareButton() const { return shareButton; }
  kite::LayerColor* getPauseDim() const { return pauseDim; }
  kite::Node* getPauseMenu() const { return pauseMenu; }
  kite::Label* getTutLabel() const { return tutLabel; }
  int getTutStep() const { return tutStep; }
  kite::Label* getTutTitleLabel() const { return tutTitleLabel; }
  kite::ControlButton* getSkipButton() const { return skipButton; }

 private:
  // Replaces the running scene by a new one on its home screen.
  void restart() const;
  // The end of the tutorial (the last call-back of its last step).
  void finishTut();
  // Shows the translation of a tutorial line at the running step's place.
  void showTutLine(const std::string& key, const kite::Vec2& position);
  // Tests reach the fields through this (defined by the tests).
  friend struct NomMenusAccess;

  QFButton* rateButton = nullptr;
  QFButton* rankButton = nullptr;
  QFButton* shareButton = nullptr;
  kite::LayerColor* pauseDim = nullptr;
  kite::Node* pauseMenu = nullptr;
  // The shared pause menu (a PauseMenu), made by the first pause and kept
  // while the scene lives.
  kite::RefPtr<kite::Object> pauseControl;

  // --- liners, rocks and waves (NomGameLiners.cpp, NomGameRocks.cpp,
  // NomGameWaves.cpp) ---
 public:
  // Rocks: edge walls 80 thick; a wave's old rocks slide out in 0.5 s, the
  // new ones in over 0.8 s, 0.1 s apart, after the given delay (0.8 s while
  // old ones leave), from their side, 50 beyond their furthest corner.
  static constexpr float kEdgeWallThickness = 80.0f;
  static constexpr float kRockSlideOutTime = 0.5f;
  static constexpr float kRockSlideInTime = 0.8f;
  static constexpr float kRockSlideInAfterOld = 0.8f;
  static constexpr float kRockSlideInStagger = 0.1f;
  static constexpr float kRockOutMargin = 50.0f;
  // Rock warnings: a dash every 10 units, half of it drawn.
  static constexpr float kWarningDashStep = 10.0f;
  static constexpr float kWarningAlpha = 0.2f;
  static constexpr float kWarningLineRadius = 1.0f;
  static constexpr uint8_t kWarningOpacity = 150;
  static constexpr float kWarningBlinkTime = 1.2f;
  static constexpr int kWarningBlinks = 5;
  // Waves: the length given to a layout that cannot be read (1000 when the
  // tutorial loaded it, so that the tutorial moves on).
  static constexpr float kFailedWaveLength = 0;
  static constexpr float kFailedTutorialWaveLength = 1000;

  // The spawn call-back of a layout: its enemies join the play node.
  void spawnWave(kite::Node* layout);
  // The warning dashes of the polygons, as drawn: from the start of each
  // 10-unit step to its middle, leaving out those wholly off screen.
  struct Dash {
    kite::Vec2 from, to;
  };
  static std::vector<Dash> dashSegments(const Polygons& polygons);

 private:
  // Where a layout was read: kite::log plus one debug line for the host runs.
  void failWave(const std::string& name, const char* why);
};
