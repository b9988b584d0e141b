// EWGame: the Emberway play layer, one per play scene. It holds everything of
// one attempt at one level: the scrolling backdrop, the game node with the
// level and the heroine, the scene light, the home page and in-game controls,
// and the state of the attempt. enterLevel() is the one way into a level from
// outside a play scene. Main thread only. The class is one, its code split
// by concern: EWGame.cpp (scene, entry, backdrop), EWGameStep.cpp (the
// per-frame step and darkness), EWGameLevelLoad.cpp, EWGameHomePage.cpp,
// EWGameTaps.cpp (taps and hazards spawned at run time), EWGameDialogs.cpp
// (story dialogs, tutorial words, hints), EWGameComplete.cpp (completion,
// revive offer, complete page) and EWGamePages.cpp (settings, how-to-play,
// about and share).
#pragma once

#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWCrashingBoom.h"
#include "EWGroundStab.h"
#include "EWHero.h"
#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Scene.h"

namespace kite {
class ControlButton;
class Dictionary;
class Event;
class Label;
class Sprite;
class Touch;
}  // namespace kite

class EWLevelSelect;
class QFButton;
class QFAlertView;
class QFLoadingNode;

class EWGame : public kite::Layer {
 public:
  // Depth of the loading overlay laid over a running scene.
  static constexpr int kLoadingOverlayDepth = 99;
  // The backdrop is drawn for a visible area this many units high.
  static constexpr float kBackdropDesignHeight = 271.0f;
  // Marker children of a level file's root: a node with this tag makes the
  // heroine follow the blocks in file order; one with the other carries the
  // collapse interval of the darkness in its x position.
  static constexpr int kTagOrderedPath = 11864;
  static constexpr int kTagCollapseInterval = 10010;
  // Tags of the play layer's own nodes and actions: the fall art a
  // collapsing block gets, the HP bar's warning tint, and the layer's own
  // tag while paused or resumed by pauseSwitchGame.
  static constexpr int kTagFallArt = 943;
  static constexpr int kTagHpWarning = 114;
  static constexpr int kTagPausedBySwitch = 111;
  static constexpr int kTagRunningBySwitch = 112;
  // Depth of the level-select overlay on the play layer.
  static constexpr int kLevelSelectDepth = 999;
  // Stored settings and counters of the play; the "%d" keys take the
  // 0-based level index (see the key functions below).
  static constexpr const char* kKeyAttempts = "atps";
  static constexpr const char* kKeyLevelAttempts = "attempt_lv_%d";
  static constexpr const char* kKeyLevelRate = "lv_rate:%d";
  static constexpr const char* kKeySoulTimes = "soulTimes";
  static std::string levelAttemptsKey(int level);
  static std::string levelRateKey(int level);
  // Seconds between two collapses when the level file sets none.
  static constexpr float kDefaultCollapseInterval = 1.0f;
  // The game node's action that places the heroine when the intro ends.
  static constexpr int kTagLevelIntro = 1021;

  // A new scene with a physics world (gravity (0, -98)) holding a new play
  // layer, which becomes the process-wide play layer; null (logged) when the
  // scene cannot be made.
  static kite::Scene* createScene();
  static EWGame* create();
  // Runs only the layer's own initialisation (no initData: nothing is built
  // and no per-frame step is scheduled); the name is ignored.
  static EWGame* create(const std::string& name);
  // The play layer most recently made by createScene(), or null once that
  // layer has gone.
  static EWGame* getGame();
  // A point of from's space in to's space, through world space; a null
  // node stands for world space.
  static kite::Vec2 convertBetween(const kite::Node* from, const kite::Node* to,
                                   const kite::Vec2& point);

  // Sets the current level and shows the loading overlay that preloads the
  // level's art set and then fades to a new play scene: as the first scene
  // when nothing runs yet, over the running scene (withFade false), or in a
  // new scene reached through a 0.1 s fade (withFade true).
  static void enterLevel(int level, bool withFade);
  // The loading overlay's completion: a 0.3 s fade to a new play scene.
  static void onLevelFilesLoaded(QFLoadingNode* sender);
  // The pictures the loading overlay preloads for an art set (0 forest,
  // 1 temple, anything else the lake).
  static std::vector<std::string> getImageFilesRequireForSceneIndex(int index);
  // The art set of the current level: its index / (level count / 3), the
  // divisor never below 1 so that short level lists use the first sets.
  static int artSetOfCurrentLevel();

  EWGame() = default;
  ~EWGame() override;
  bool init() override;
  virtual bool init(const std::string& name);
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  // The layer's touch handling stays off: nothing calls these.
  bool onTouchBegan(kite::Touch* touch, kite::Event* event) override;
  void onTouchMoved(kite::Touch* touch, kite::Event* event) override;
  void onTouchEnded(kite::Touch* touch, kite::Event* event) override;

  // --- the seventeen accessor pairs: plain reads and writes ---
  virtual kite::Vec2 getHeroLastPos() const { return heroLastPos; }
  virtual void setHeroLastPos(const kite::Vec2& pos) { heroLastPos = pos; }
  virtual EWBlock* getLastDropAndDieBlock() const { return lastDropAndDieBlock; }
  virtual void setLastDropAndDieBlock(EWBlock* block) { lastDropAndDieBlock = block; }
  virtual bool getShouldEnterHomeFirst() const { return shouldEnterHomeFirst; }
  virtual void setShouldEnterHomeFirst(bool on) { shouldEnterHomeFirst = on; }
  virtual bool getShouldHideFirstDialog() const { return shouldHideFirstDialog; }
  virtual void setShouldHideFirstDialog(bool on) { shouldHideFirstDialog = on; }
  virtual int getDialogIndex() const { return dialogIndex; }
  virtual void setDialogIndex(int index) { dialogIndex = index; }
  virtual std::vector<std::string> getDialogs() const { return dialogs; }
  virtual void setDialogs(const std::vector<std::string>& lines) {
    if (&lines != &dialogs) dialogs = lines;
  }
  virtual float getRotateTarget() const { return rotateTarget; }
  virtual void setRotateTarget(float degrees) { rotateTarget = degrees; }
  virtual bool getIsGameOver() const { return isGameOver; }
  virtual void setIsGameOver(bool over) { isGameOver = over; }
  virtual kite::RefVector<EWBlock> getHeroHasBeenOnBlocks() const { return heroHasBeenOnBlocks; }
  virtual void setHeroHasBeenOnBlocks(const kite::RefVector<EWBlock>& blocks) {
    if (&blocks != &heroHasBeenOnBlocks) heroHasBeenOnBlocks = blocks;
  }
  virtual EWBlock* getSaveBlock() const { return saveBlock; }
  virtual void setSaveBlock(EWBlock* block) { saveBlock = block; }
  virtual float getPusDisTime() const { return pusDisTime; }
  virtual void setPusDisTime(float seconds) { pusDisTime = seconds; }
  virtual int getWrongInputTimes() const { return wrongInputTimes; }
  virtual void setWrongInputTimes(int times) { wrongInputTimes = times; }
  virtual std::string getTapSeq() const { return tapSeq; }
  virtual void setTapSeq(const std::string& seq) { tapSeq = seq; }
  virtual bool getIsCameraFollowingHero() const { return isCameraFollowingHero; }
  virtual void setIsCameraFollowingHero(bool on) { isCameraFollowingHero = on; }
  virtual EWHero* getHero() const { return hero; }
  virtual void setHero(EWHero* heroine) { hero = heroine; }
  virtual bool getCanInteractGame() const { return canInteractGame; }
  virtual void setCanInteractGame(bool on) { canInteractGame = on; }
  virtual kite::Node* getGameNode() const { return gameNode; }
  virtual void setGameNode(kite::Node* node) { gameNode = node; }

  // Read-only views of state that the complete page and the per-frame step
  // read, and the tests check.
  float getStarTime1() const { return starTime1; }
  float getStarTime2() const { return starTime2; }
  float getHp() const { return hp; }
  bool getHasEntered() const { return hasEntered; }
  kite::Node* getBackgroundNode() const { return backgroundNode; }
  kite::Sprite* getSceneLight() const { return sceneLight; }

  // --- backdrop ---
  void setupGame();
  void setupBackground();
  // Moves every strip with a positive parallax factor (tag / 100) by
  // dx x factor; the fog strips (negative tags) only drift by themselves.
  void updateBackground(float dx);

  // --- level loading ---
  // Shows the level title for 1.8 s, then loads the level.
  void showLevelOpen();
  // Reads the current level's file (the level list's entry at the current
  // index, "level_1" past its end; name is only logged) and sets it up. A
  // missing file or one without an active block leaves the level unloaded,
  // input off, and opens the home page.
  void loadLevelFile(const std::string& name);
  // Ground spikes / crashing stones among the level's children near point,
  // in child order.
  std::vector<EWGroundStab*> findNearbyAvailableStabs(const kite::Vec2& point) const;
  std::vector<EWCrashingBoom*> findNearbyAvailableCrashBoom(const kite::Vec2& point) const;
  // The active blocks among the level's children, in child order.
  std::vector<EWBlock*> getAllBlocksInCurrentLevel() const;
  void placeHeroToFirstBlock();
  // Shows the marker of the last death in a level not yet passed.
  void placeHeroSoul();
  kite::Node* getLevelNode() const { return levelNode; }
  const kite::RefVector<EWBlock>& getOrderedBlocks() const { return orderedBlocks; }
  float getCollapseInterval() const { return collapseInterval; }
  float getWrongTapPenalty() const { return wrongTapPenalty; }
  int getLevelBlockCount() const { return levelBlockCount; }
  kite::Sprite* getLastDeathMarker() const { return lastDeathMarker; }
  // State of the attempt that the tests and the complete page read.
  float getElapsedTime() const { return elapsedTime; }
  void setElapsedTime(float seconds) { elapsedTime = seconds; }
  float getCollapseTimer() const { return collapseTimer; }
  bool getDarknessStarted() const { return darknessStarted; }
  bool getCollapseRunning() const { return collapseRunning; }
  int getJumpCount() const { return jumpCount; }
  EWBlock* getTargetBlock() const { return targetBlock; }
  kite::Label* getTimeLabel() const { return timeLabel; }
  bool getCameraMovingX() const { return cameraMovingX; }
  bool getCameraMovingY() const { return cameraMovingY; }
  // --- home page, pause and in-game controls ---
  // The handlers take the sending control and its event, as the push
  // buttons' target-action binding gives them, and ignore both.
  // The home page: a dimmed overlay with the menu buttons and the level
  // title, built hidden at depth 99.
  void setupBeforeGameUIs();
  // The shape buttons, the pause button, the hidden HP bar and time label,
  // at depth 10.
  void setupInGameUIs();
  // Pauses the level, swaps the controls for the home page and asks the
  // platform for a full-screen ad.
  void openBeforeGameUI(kite::Object* sender = nullptr,
                        kite::Control::EventType event = kite::Control::EventType::TouchUpInside);
  // Hides the home page, shows the controls and resumes the level.
  void closeBeforeGameUI(kite::Object* sender = nullptr,
                         kite::Control::EventType event = kite::Control::EventType::TouchUpInside);
  // Stops the per-frame step and pauses the game node and four levels of
  // nodes below it; resumeGame undoes both.
  void pauseGame();
  void resumeGame();
  // Tag 111 marks the layer paused by this toggle.
  void pauseSwitchGame(kite::Object* sender = nullptr,
                       kite::Control::EventType event = kite::Control::EventType::TouchUpInside);
  void enterLevelSelect(kite::Object* sender = nullptr,
                        kite::Control::EventType event = kite::Control::EventType::TouchUpInside);
  // Nothing happens when no level select is open.
  void exitLevelSelect();
  // The pages the home page opens.
  void showSettingsPage(kite::Object* sender, kite::Control::EventType event);
  void showAboutUs(kite::Object* sender, kite::Control::EventType event);
  void showGameCenter(kite::Object* sender, kite::Control::EventType event);
  void moreAppsButtonTapped(kite::Object* sender, kite::Control::EventType event);
  // --- shape taps and the next-block search ---
  // The shape buttons' handler: touch down plays or queues a tap of the
  // button's shape (0 and 3 the hidden buttons, 2 star, 1 moon) and punishes
  // a wrong one; every event starts the play clock.
  void colorButtonTapped(kite::Object* sender, kite::Control::EventType event);
  // Plays one tap now: true when a jump to a matching block has started.
  virtual bool colorButtonTappedAsType(int shape);
  // The candidate next blocks (at most two) for the heroine facing right or
  // left: the next block of an ordered path, else the geometric search.
  std::vector<EWBlock*> findNextBlockWithHeroDirection(bool right) const;
  // The geometric search from point (level-node space) in direction dir
  // (+1 or -1) over blocks, in their order: the first block just ahead and
  // about level, else the nearest level block ahead followed by the nearest
  // lower one. limited: blocks more than three block sizes ahead are skipped.
  static std::vector<EWBlock*> searchNextBlocks(const std::vector<EWBlock*>& blocks,
                                                const kite::Vec2& point, float dir, bool limited);
  // An older HP-bar step; nothing calls it.
  void updateProgressBar(float dt);

  // --- the per-frame step ---
  void updateProgressTime(float dt);
  // "<seconds>'<hundredths>", no minutes: 75.4 reads 75'40; not positive
  // reads 0'00.
  static std::string convertSecondsToTimeString(float seconds);
  // Correct jumps over the blocks after the start block, at most 0.97; 0
  // for a level without such blocks.
  float calculateCurrentProgress() const;

  // --- hazards spawned at run time ---
  // A flying stone of kind at height y (level-node space), entering at the
  // level-node x of the world point (580, 0).
  void createFlyingBoomAtY(float y, const std::string& kind);
  // A falling stone of kind that falls onto point (level-node space).
  void createFallingBoomAtPoint(const kite::Vec2& point, const std::string& kind);
  // --- story dialogs, tutorial words and hints (EWGameDialogs.cpp) ---
  // Depths on the play layer and the tag of the dialog line shown.
  static constexpr int kTutWordDepth = 30;
  static constexpr int kDialogDepth = 80;
  static constexpr int kHintDepth = 108;
  static constexpr int kTagDialogLine = 99223;
  // The tutorial word that follows the last line of a dialog.
  static constexpr const char* kTutAfterDialog =
      "Tap and match the shape of next step to guide her.";
  // One dialog line, sliding in; the panel is built on the first line.
  // last: the final line of the last level, which a retry never hides.
  void showDialog(const std::string& text, bool last);
  // The panel's tap once its marker shows: the next line, or the end.
  void dialogTapped();
  // Fades the panel away, removes it and brings the controls back.
  void hideDialog();
  // Slides the tutorial word out and the new text in; "" leaves it empty.
  void showTutWord(const std::string& text);
  // Lifts the level's child with tag out under a dim overlay until its
  // back button is tapped; nothing (logged) when no child has the tag.
  void hintNode(int tag);
  // The level's child nearest to point (level-node space) when nearer
  // than 30, else null.
  kite::Node* findNodeByPos(const kite::Vec2& point) const;
  void showHPBar();
  void hideHPBar();
  kite::Node* getDialogNode() const { return dialogNode; }
  kite::Sprite* getDialogMarker() const { return dialogMarker; }
  kite::Label* getTutWordLabel() const { return tutWordLabel; }
  kite::Node* getHintOverlay() const { return hintOverlay; }
  kite::Sprite* getHpBar() const { return hpBar; }

  kite::Node* getHomeUI() const { return homeUI; }
  kite::Node* getInGameUI() const { return inGameUI; }
  kite::ControlButton* getStarButton() const { return starButton; }
  kite::ControlButton* getMoonButton() const { return moonButton; }
  kite::ControlButton* getShapeButton0() const { return shapeButton0; }
  kite::ControlButton* getShapeButton3() const { return shapeButton3; }
  EWLevelSelect* getLevelSelect() const { return levelSelect; }

  // --- level completion, revive offer, complete page (EWGameComplete.cpp) ---
  // Tags of the nodes of the completion and the complete page: the jar's
  // light slots and its front child, the page's dim and page, its buttons
  // (home, retry, next, share) and its placed node.
  static constexpr int kTagLightSlot = 15;
  static constexpr int kTagJarFront = 1189;
  static constexpr int kTagPageDim = 10;
  static constexpr int kTagPage = 11;
  static constexpr int kTagPageHome = 1;
  static constexpr int kTagPageRetry = 2;
  static constexpr int kTagPageNext = 3;
  static constexpr int kTagPageShare = 4;
  static constexpr int kTagPagePlaced = 664;
  static constexpr int kCompleteOverlayDepth = 101;
  static constexpr int kCompletePageDepth = 102;
  static constexpr const char* kJarScene = "wisp_endpoint_jar";
  static constexpr const char* kPageScene = "gameComplete";
  static constexpr const char* kKeyLatestLevel = "latestLevelIndex";
  static constexpr const char* kKeyLevelBest = "lv_pc_count:%d";
  static constexpr const char* kVideoGroup = "showVideoAd";
  static constexpr const char* kVideoMessage = "showVideoAd";
  // The configuration switch of the revive offer; absent reads false.
  static constexpr const char* kVideoReviveSetting = "emberway.videoRevive";
  // Level number 15 (index 14) never offers a revive.
  static constexpr int kNoReviveLevelNumber = 15;
  static std::string levelBestKey(int level);
  static bool videoReviveSetting();
  // 3 at or under t1, 2 at or under t2, else 1 (also for a time that is
  // not a number).
  static int timeRating(float elapsed, float t1, float t2);
  // Lights flown into the jar after level index level of count levels: 0 to 5.
  static int flyingLightCount(int level, int count);

  // The completion sequence; the complete page or the final line follows.
  virtual void showGameCompleteDelay(float delay);
  // After a death: the revive offer or the failed complete page.
  virtual void showPreGameCompleteRelife();
  // The complete page, at most once per play layer.
  void showGameComplete(bool passed);
  // Each acts once: a second tap before the scene changes does nothing.
  void completePageHomeButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void completePageRetryButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void completePageNextButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void reviveTappedYes(kite::Object* sender, kite::Control::EventType event);
  void reviveTappedNo(kite::Object* sender);
  // The video reply: data is null when the video was not watched. A reply
  // after the offer has closed is dropped with a log line.
  void videoWatchDone(kite::Node* node, kite::Dictionary* data);
  kite::Node* getCompletePage() const { return completePage; }
  kite::Node* getTimeStarNode() const { return timeStarNode; }
  QFAlertView* getReviveAlert() const { return reviveAlert; }
  bool getReviveUsed() const { return reviveUsed; }
  bool getVideoReviveEnabled() const { return videoReviveEnabled; }
  void setVideoReviveEnabled(bool on) { videoReviveEnabled = on; }
  bool getLevelNotPassed() const { return levelNotPassed; }

  // --- settings, how-to-play, about and share pages (EWGamePages.cpp) ---
  static constexpr int kTagMusicOn = 111;
  static constexpr int kTagMusicOff = 112;
  static constexpr int kTagSoundOn = 113;
  static constexpr int kTagSoundOff = 114;
  static constexpr int kTagHowToPlay = 115;
  // The store pages the share text links to.
  static constexpr const char* kShareAddressSetting = "emberway.shareAddress.android";
  static constexpr const char* kShareAddressOtherSetting = "emberway.shareAddress.other";
  // The share text of an attempt at level number n with progress p (0 to 1).
  static std::string shareText(bool passed, bool chinese, int number, float progress,
                               const std::string& address);
  static std::string shareAddress();
  void settingsButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void updateSettingsPage();
  void howtoplayButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void fbButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void weiboButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void ourAppsButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void rateButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void shareResultButtonTapped(kite::Object* sender, kite::Control::EventType event);
  QFAlertView* getSettingsPage() const { return settingsPage; }

 private:
  void runJarStep(kite::Node* overlay);
  void flyLightsInto(kite::Node* jar, int count);
  void runNextLevelStep();
  void buildStarLegend(kite::Node* page);
  void layOutPassedPage(kite::Node* page, kite::Label* progress);
  void layOutFailedPage(kite::Node* page, kite::Label* progress, int progressPercent);
  void bindPageButtons(kite::Node* page);
  // True the first time a page button may act once its dim has faded in.
  bool takePageTap(bool waitForDim);
  bool reviveHero();
  void switchOffHazardsAround(const kite::Vec2& h, EWBlock** nearest);
  bool completePageButtonActed = false;

 protected:
  // The level checker derives a probe that lends a level graph the play
  // layer's searches without building the layer.
  kite::Node* levelNode = nullptr;

 private:
  bool initData();
  QFButton* addMenuButton(const std::string& image, const kite::Vec2& position, uint8_t opacity);
  void addMenuLabel(kite::Node* button, const std::string& key, float x, float height);
  void addShapeButton(kite::ControlButton* button, const kite::Vec2& position);
  void readStarTimes();
  void resetAttempt();
  // A finite decimal number in any locale, blanks around it allowed; false
  // (value unspecified) when the text is anything else.
  static bool parseDecimal(const std::string& text, float& value);
  // The level list's entry at the current level index; "level_1" past its
  // end.
  static std::string currentLevelFile();
  void startLevel();
  void buildBackdropStrips(int artSet);
  void followHeroWithCamera(float dt);
  // Runs the darkness; false when it is stopped this frame.
  bool stepDarkness(float dt);
  void collapseBlock(EWBlock* block);
  void fadeLastDeathMarker();
  void dropHeroOntoFirstBlock();
  // The height of the heroine's body box; 0 without a heroine.
  float heroBodyHeight() const;
  // In the heroine's parent's space: the point half the visible height
  // above block, and where she stands on top of it.
  void heroPointsOver(const EWBlock* block, kite::Vec2* above, kite::Vec2* landing) const;
  void showErrorCube(EWBlock* block);

  // --- story dialogs, tutorial words and hints ---
  void buildDialogPanel();
  void slideOutDialogLine();
  void closeHint(kite::Node* node, kite::Node* level, const kite::Vec2& pos, int depth,
                 kite::Sprite* back);
  kite::Node* hintOverlay = nullptr;

  // The state of the attempt, shared by every step of the play.
  kite::Label* timeLabel = nullptr;
  kite::Node* timeStarNode = nullptr;
  float starTime1 = 1.0f;
  float starTime2 = 3.0f;
  float elapsedTime = -1.0f;
  kite::Vec2 heroLastPos;
  kite::Sprite* lastDeathMarker = nullptr;
  QFAlertView* reviveAlert = nullptr;
  EWBlock* lastDropAndDieBlock = nullptr;
  kite::Vec2 lastDropBlockPos;
  kite::Vec2 lastDropHeroPos;
  bool reviveUsed = false;
  bool videoReviveEnabled = videoReviveSetting();
  bool cameraMovingX = false;
  bool cameraMovingY = false;
  bool levelNotPassed = true;
  bool shouldEnterHomeFirst = false;
  bool shouldHideFirstDialog = false;
  int dialogIndex = 0;
  std::vector<std::string> dialogs;
  kite::RefVector<EWBlock> orderedBlocks;
  kite::Sprite* sceneLight = nullptr;
  float collapseInterval = kDefaultCollapseInterval;
  kite::Vec2 heroPrevPos;
  int jumpCount = 0;
  int levelBlockCount = 0;
  kite::Node* backgroundNode = nullptr;
  EWLevelSelect* levelSelect = nullptr;
  float rotateTarget = 0;
  kite::Label* tutWordLabel = nullptr;
  kite::Node* dialogNode = nullptr;
  kite::Sprite* dialogMarker = nullptr;
  bool isGameOver = false;
  float wrongTapPenalty = 2.0f;
  bool collapseRunning = false;
  kite::RefVector<EWBlock> heroHasBeenOnBlocks;
  float collapseTimer = 0;
  bool darknessStarted = false;
  EWBlock* saveBlock = nullptr;
  EWBlock* targetBlock = nullptr;
  float pusDisTime = 0;
  int wrongInputTimes = 0;
  std::string tapSeq;
  bool hasEntered = false;
  bool isCameraFollowingHero = true;
  EWHero* hero = nullptr;
  bool canInteractGame = false;
  kite::Node* gameNode = nullptr;
  float hp = 0;
  kite::Sprite* hpBarFill = nullptr;
  kite::Sprite* hpBar = nullptr;
  kite::Sprite* hpBarFrame = nullptr;
  kite::LayerColor* hpBarColor = nullptr;
  kite::Node* completePage = nullptr;
  QFAlertView* settingsPage = nullptr;
  kite::ControlButton* shapeButton0 = nullptr;
  kite::ControlButton* shapeButton3 = nullptr;
  kite::ControlButton* starButton = nullptr;
  kite::ControlButton* moonButton = nullptr;
  kite::Node* inGameUI = nullptr;
  kite::Node* homeUI = nullptr;
};
