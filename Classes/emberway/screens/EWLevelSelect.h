// EWLevelSelect: the Emberway level select, laid over the play layer's home
// page by EWGame::enterLevelSelect (depth 999, faded in) and taken away by
// EWGame::exitLevelSelect.
//
// The levels show in pages of 18 (6 columns, 3 rows) with buttons for the
// next and the previous page, a page gauge whose knob marks the page, and a
// home button that closes the overlay. A level button shows the level's
// number and its record: a lock past the stored "latestLevelIndex", a lock
// that bursts the first time a newly reached level is shown (stored as
// "lv_unlock_%d"), one to three stars from "lv_rate:%d", or the best
// progress from "lv_pc_count:%d" on the highest open level. An open button
// enters its level through EWGame::enterLevel(level, false); the first
// level's button plays the opening story first. A dim layer under the
// buttons swallows every touch they leave.
//
// Stored values are read afresh on every page change and clamped to their
// meaning (a level index to the level list, a rating to 0..3, a progress to
// 0..100) with a log line, so odd stored values never reach a look-up. The
// page index stays within the pages. After one level button has acted,
// further level and home taps do nothing. Main thread only.
#pragma once

#include <string>

#include "kite/Control.h"
#include "kite/Geometry.h"
#include "kite/Scene.h"

namespace kite {
class Label;
class Sprite;
}  // namespace kite

class QFButton;

class EWLevelSelect : public kite::Layer {
 public:
  static constexpr int kLevelsPerPage = 18;
  static constexpr int kColumns = 6;
  static constexpr int kRows = 3;
  // The page count before initData sets it.
  static constexpr int kInitialPageCount = 4;

  // Tags: a level button's number label; the gauge's knob.
  static constexpr int kTagNumber = 12;
  static constexpr int kTagKnob = 12;

  // Depths in the overlay.
  static constexpr int kDimDepth = 0;
  static constexpr int kPageNodeDepth = 4;
  static constexpr int kButtonDepth = 7;
  static constexpr int kTitleDepth = 0;
  static constexpr int kGaugeDepth = 0;

  // Stored once the unlock animation of a level has played; "%d" is the
  // 0-based level index.
  static constexpr const char* kKeyLevelUnlock = "lv_unlock_%d";
  static std::string levelUnlockKey(int level);

  static constexpr const char* kHomeImage = "wisp_button_home.png";
  static constexpr const char* kNextImage = "wisp_button_next_page.png";
  static constexpr const char* kPreviousImage = "wisp_button_pre.png";
  static constexpr const char* kLevelImage = "wisp_button_level_01.png";
  static constexpr const char* kLockImage = "wisp_button_level_lock.png";
  static constexpr const char* kStarImage = "wisp_time_star_02.png";
  static constexpr const char* kGaugeImage = "wisp_level_guage_01.png";
  static constexpr const char* kKnobImage = "wisp_level_guage_02.png";
  static constexpr const char* kButtonFont = "ws.ttf";
  static constexpr const char* kTitleFont = "kk.ttf";
  static constexpr const char* kTitleKey = "DREAMS";
  static constexpr const char* kFirstTitle = "PAGE 1";
  static constexpr const char* kTouchLog = "touch lv select";

  static constexpr float kTitleSize = 20;
  static constexpr float kNumberSize = 18;
  static constexpr float kProgressSize = 10;
  static constexpr uint8_t kDimAlpha = 160;

  // Durations (seconds) and the burst's end scale.
  static constexpr float kStoryFade = 0.6f;
  static constexpr float kDebugFade = 0.3f;
  static constexpr float kKnobStep = 0.1f;
  static constexpr float kLockDelay = 0.5f;
  static constexpr float kLockBurst = 0.4f;
  static constexpr float kLockBurstScale = 2.0f;
  static constexpr float kNumberDelay = 0.6f;
  static constexpr float kNumberFade = 0.2f;

  // Released at the end of the frame unless kept; null when the layer's
  // initialisation fails.
  static EWLevelSelect* create();
  // A new scene whose only child is a new level select (the debug handlers'
  // way back); null (logged) when either cannot be made.
  static kite::Scene* createScene();
  bool init() override;

  virtual int getPageIndex() const { return pageIndex; }
  // Clamped to 0 .. maxPageCount - 1 (0 without pages), logged when it is
  // not already there.
  virtual void setPageIndex(int index);
  virtual int getMaxPageCount() const { return maxPageCount; }
  // Never below 0.
  virtual void setMaxPageCount(int count);

  // The build step: page count and first page, dim layer, buttons, title,
  // gauge, then the page.
  void initData();
  // Rebuilds the page shown from the stored values.
  void updatePage();

  // Bound to touch-up-inside.
  void levelButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void nextButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void previousButtonTapped(kite::Object* sender, kite::Control::EventType event);
  void goBackHome(kite::Object* sender, kite::Control::EventType event);
  // Bound to nothing: open one more level, or lock all but the first, then
  // show a new level select in place of the running scene.
  void debug_unlockNext(kite::Object* sender, kite::Control::EventType event);
  void debug_resetAll(kite::Object* sender, kite::Control::EventType event);

  kite::Label* getTitleLabel() const { return titleLabel; }
  kite::Node* getPageNode() const { return pageNode; }
  QFButton* getNextButton() const { return nextButton; }
  QFButton* getPreviousButton() const { return previousButton; }
  QFButton* getHomeButton() const { return homeButton; }
  kite::Sprite* getGauge() const { return gauge; }
  kite::Node* getKnob() const;
  // The button of a level on the page shown; null for any other level.
  QFButton* getLevelButton(int level) const;

  // Pages for a number of levels: 18 to a page, the last one partly filled.
  static int pageCountFor(int levels);
  // Where the button of slot (0 to 17) of a page sits in the page node.
  static kite::Vec2 levelButtonPosition(int slot, const kite::Size& buttonSize);
  // The knob's place in the gauge for a page index.
  static kite::Vec2 knobPosition(int pageIndex);

 private:
  void addDim();
  QFButton* addPageButton(const char* image, const kite::Vec2& position,
                          void (EWLevelSelect::*handler)(kite::Object*, kite::Control::EventType));
  void addGauge();
  void moveKnob();
  void addLevelButton(int slot, int level, int latest);
  void playUnlock(QFButton* button, kite::Node* number);
  void addRecordMark(QFButton* button, int level, int latest);
  // The stored "latestLevelIndex", within 0 .. the number of levels.
  int latestLevel() const;
  void replaceWithNewSelect();

  kite::Label* titleLabel = nullptr;
  int pageIndex = 0;
  int maxPageCount = kInitialPageCount;
  kite::Node* pageNode = nullptr;
  QFButton* nextButton = nullptr;
  QFButton* previousButton = nullptr;
  kite::Sprite* gauge = nullptr;
  QFButton* homeButton = nullptr;
  bool levelChosen = false;
};
