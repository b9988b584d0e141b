// The level select: its overlay layout, pages of 18 with their page buttons
// and gauge, locks and the one-time unlock burst, record marks from the
// stored counters (odd values clamped), paging, the home button and level
// entry from the play layer's home page, and the debug handlers.
#include "EWLevelSelect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "EWGame.h"
#include "EWOpenAnimationLayer.h"
#include "QFButton.h"
#include "QFLoadingNode.h"
#include "VisibleRect.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using play_test::childOfType;
using play_test::PlayEnv;

kite::SceneManager& scenes() { return kite::SceneManager::shared(); }
kite::Scene* running() { return scenes().getRunningScene(); }
QFHelper* helper() { return QFHelper::getInstance(); }

// The level button art is 40 x 40 design units.
const kite::Size kButtonSize(40, 40);

// The level count is set in the constructor, before any select exists, because the select works
// out its pages from it when it is opened.
struct SelectEnv : PlayEnv {
  explicit SelectEnv(int levels,
                     testing_support::HarnessOptions options = testing_support::HarnessOptions())
      : PlayEnv(options) {
    useLevelCount(levels);
  }
  // Counters are seeded through the shared helper before open(), since the select reads them while
  // it builds its page; a value stored afterwards would not change the buttons already made.
  static void store(const std::string& key, int value) { helper()->setCountOfThings(key, value); }
  static int stored(const std::string& key) { return helper()->getCountOfThings(key); }
  // A level select as a scene of its own, opened with this current level.
  EWLevelSelect* open(int current = 0) {
    // The current level has to be set before the scene is created, as it decides the page the
    // select opens on. The pointer returned is not owned here: a further open() replaces the
    // running scene, so tests take the new pointer and look up the buttons again.
    setLevel(current);
    h.runScene(EWLevelSelect::createScene());
    return childOfType<EWLevelSelect>(running());
  }
};

// Images are compared by texture pointer, which relies on the shared cache giving back the same
// texture for the same image name.
kite::Texture2D* texture(const char* image) { return kite::TextureCache::shared().addImage(image); }

// The sprite children of node showing image, in child order.
std::vector<kite::Sprite*> spritesOf(const kite::Node* node, const char* image) {
  // Only direct children are searched, and their order is kept, so a caller can compare the result
  // with a list of expected positions from left to right.
  std::vector<kite::Sprite*> found;
  for (kite::Node* child : node->getChildren())
    if (auto* sprite = dynamic_cast<kite::Sprite*>(child))
      if (sprite->getTexture() == texture(image)) found.push_back(sprite);
  return found;
}

// The labels of a level button other than its title and number.
std::vector<kite::Label*> markLabels(const QFButton* button) {
  // Marks are found by exclusion rather than by a tag of their own. An unexpected extra label on a
  // button therefore counts as a mark and fails the tests that expect none or exactly one.
  std::vector<kite::Label*> found;
  for (kite::Node* child : button->getChildren())
    if (auto* label = dynamic_cast<kite::Label*>(child))
      if (label->getTag() != EWLevelSelect::kTagNumber && label != button->getTitleLabel())
        found.push_back(label);
  return found;
}

kite::Label* numberOf(const QFButton* button) {
  return button->getChildByTag<kite::Label>(EWLevelSelect::kTagNumber);
}

// The tags of the level buttons on the page shown, in child order.
std::vector<int> levelsShown(const EWLevelSelect* select) {
  // Each level button's tag is its level index, counted from 0. The page node is expected to hold
  // nothing but level buttons, so a stray child would show up here as an extra tag.
  std::vector<int> tags;
  for (kite::Node* child : select->getPageNode()->getChildren()) tags.push_back(child->getTag());
  return tags;
}

// Both ends are included, and a last below first gives an empty list. The case with no levels uses
// this: range(0, -1) matches a page without buttons.
std::vector<int> range(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

// Where the grid puts slot i, worked out from the visible area: columns of
// 60 units centred on 480, rows of 50 centred on the visible height, every
// button 10 units in from its cell's corner.
kite::Vec2 slotCentre(int slot, float topY) {
  // Slots run left to right and then down, while y grows upwards, hence 2 - row. Slot 8 with topY
  // 320 is column 2, row 1; left is 60 and bottom is 85, so its centre is (20 + 120 + 60 + 10, 20
  // + 50 + 85 + 10) = (210, 165). The leading 20 is half of the 40-unit button.
  const int column = slot % 6;
  const int row = slot / 6;
  const float left = (480 - 6 * 60) / 2.0f;
  const float bottom = (topY - 3 * 50) / 2.0f;
  return kite::Vec2(20 + column * 60 + left + 10, 20 + (2 - row) * 50 + bottom + 10);
}

// The page count is the level count divided by 18, rounded up, and the page is the current level
// divided by 18: 40 levels make 3 pages, and level 20 is on page 1. A current level outside the
// list is clamped to the first or last page and logged. With no levels there are 0 pages, yet the
// page index is 0 and nothing is logged.
TEST(EWLevelSelectTest, PagesOfEighteenOpenOnThePageOfTheCurrentLevel) {
  const struct {
    int levels, current;
    int pages, page;
    bool previous, next;
    bool logsClamp;
  } cases[] = {
      {40, 0, 3, 0, false, true, false},  {40, 17, 3, 0, false, true, false},
      {40, 20, 3, 1, true, true, false},  {40, 39, 3, 2, true, false, false},
      {36, 35, 2, 1, true, false, false}, {18, 5, 1, 0, false, false, false},
      {19, 18, 2, 1, true, false, false}, {1, 0, 1, 0, false, false, false},
      {0, 0, 0, 0, false, false, false},  {40, 500, 3, 2, true, false, true},
      {40, -20, 3, 0, false, true, true}, {40, INT_MAX, 3, 2, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, current " << c.current);
    // Every row gets a fresh environment, so the log searched below is that row's own and an
    // earlier clamp cannot satisfy it.
    SelectEnv env(c.levels);
    EWLevelSelect* select = env.open(c.current);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->getMaxPageCount(), c.pages);
    EXPECT_EQ(select->getPageIndex(), c.page);
    EXPECT_EQ(select->getPreviousButton()->isVisible(), c.previous);
    EXPECT_EQ(select->getNextButton()->isVisible(), c.next);
    EXPECT_EQ(env.h.log().contains("EWLevelSelect: page index"), c.logsClamp);
    const int first = c.page * 18;
    // The last page may be partly filled: with 40 levels, page 2 starts at 36 and ends at min(54,
    // 40) - 1 = 39.
    const int last = std::min(first + 18, c.levels) - 1;
    EXPECT_EQ(levelsShown(select), range(first, last));
  }
}

// The overlay's parts, on two visible heights: everything hangs from the
// top and right edges and the centre.
TEST(EWLevelSelectTest, OverlayLayout) {
  for (const float frameHeight : {640.0f, 720.0f}) {
    SCOPED_TRACE(frameHeight);
    testing_support::HarnessOptions options;
    options.frame = kite::Size(960, frameHeight);
    SelectEnv env(40, options);
    EWLevelSelect* select = env.open();
    ASSERT_TRUE(select);
    // The view is 480 units wide on a 960 frame, two pixels to a unit, so the visible heights are
    // 320 and 360. The next check confirms this first, because every expected position below is
    // derived from it.
    const float top = frameHeight / 2;
    ASSERT_FLOAT_EQ(VisibleRect::top().y, top);

    // The dim layer: black at alpha 160 over the whole view, at the bottom.
    auto* dim = childOfType<kite::LayerColor>(select);
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->getLocalZOrder(), 0);
    EXPECT_EQ(dim->getColor(), kite::Color3B::black());
    EXPECT_EQ(dim->getOpacity(), 160);
    EXPECT_EQ(dim->getContentSize(), kite::Size(480, top));

    const struct {
      QFButton* button;
      const char* image;
      kite::Vec2 at;
    } buttons[] = {
        {select->getHomeButton(), "wisp_button_home.png", kite::Vec2(20, top - 20)},
        {select->getNextButton(), "wisp_button_next_page.png", kite::Vec2(450, top / 2)},
        {select->getPreviousButton(), "wisp_button_pre.png", kite::Vec2(30, top / 2)},
    };
    for (const auto& b : buttons) {
      SCOPED_TRACE(b.image);
      ASSERT_TRUE(b.button);
      EXPECT_EQ(b.button->getParent(), select);
      // The buttons sit at order 7, above the page at 4 and the dim layer at 0, so neither can
      // cover them.
      EXPECT_EQ(b.button->getLocalZOrder(), 7);
      EXPECT_EQ(b.button->getPosition(), b.at);
      EXPECT_EQ(b.button->getBackgroundSprite()->getTexture(), texture(b.image));
      EXPECT_TRUE(b.button->isCascadeOpacityEnabled());
    }

    kite::Node* page = select->getPageNode();
    EXPECT_EQ(page->getLocalZOrder(), 4);
    EXPECT_FLOAT_EQ(page->getScale(), 1.0f);
    EXPECT_TRUE(page->isCascadeOpacityEnabled());

    kite::Label* title = select->getTitleLabel();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getString(), "DREAMS");
    EXPECT_EQ(title->getTTFConfig().fontFilePath, "kk.ttf");
    EXPECT_FLOAT_EQ(title->getTTFConfig().fontSize, 20);
    EXPECT_EQ(title->getPosition(), kite::Vec2(240, top - 30));
    EXPECT_EQ(title->getLocalZOrder(), 0);

    kite::Sprite* gauge = select->getGauge();
    ASSERT_TRUE(gauge);
    EXPECT_EQ(gauge->getTexture(), texture("wisp_level_guage_01.png"));
    EXPECT_EQ(gauge->getPosition(), kite::Vec2(240, 50));
    EXPECT_EQ(gauge->getLocalZOrder(), 0);
    EXPECT_TRUE(gauge->isCascadeOpacityEnabled());
    auto* knob = gauge->getChildByTag<kite::Sprite>(12);
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->getTexture(), texture("wisp_level_guage_02.png"));
    EXPECT_EQ(knob->getPosition(), kite::Vec2(9.5f, 9.5f));
    // The gauge has room for the five knob places.
    EXPECT_GE(gauge->getContentSize().width, 95 + 9.5f - 0.01f);

    // The grid of the first page.
    ASSERT_EQ(levelsShown(select), range(0, 17));
    for (int slot = 0; slot < 18; ++slot) {
      SCOPED_TRACE(slot);
      // getLevelButton takes a level index; on the first page this equals the slot, which the
      // check before the loop has established.
      QFButton* button = select->getLevelButton(slot);
      ASSERT_TRUE(button);
      EXPECT_EQ(button->getContentSize(), kButtonSize);
      EXPECT_EQ(button->getPosition(), slotCentre(slot, top));
      EXPECT_EQ(button->getBackgroundSprite()->getTexture(), texture("wisp_button_level_01.png"));
    }
  }
}

TEST(EWLevelSelectTest, LevelButtonsCarryTheirNumber) {
  SelectEnv env(40);
  // Level index 38 is on page 38 / 18 = 2, the short last page, so this also covers a grid that is
  // not full.
  EWLevelSelect* select = env.open(38);
  ASSERT_TRUE(select);
  // The third page: levels 37 to 40 in the first four places of the top row.
  ASSERT_EQ(levelsShown(select), range(36, 39));
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    // The index carries on across pages while the position starts again at slot 0, so level 36
    // stands where level 0 stood. The number shown is the index plus one.
    QFButton* button = select->getLevelButton(36 + slot);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getPosition(), slotCentre(slot, 320));
    EXPECT_TRUE(button->isCascadeOpacityEnabled());
    kite::Label* number = numberOf(button);
    ASSERT_TRUE(number);
    EXPECT_EQ(number->getString(), std::to_string(37 + slot));
    EXPECT_EQ(number->getTTFConfig().fontFilePath, "ws.ttf");
    EXPECT_FLOAT_EQ(number->getTTFConfig().fontSize, 18);
    EXPECT_EQ(number->getTextColor(), kite::Color4B(255, 255, 255, 255));
    EXPECT_EQ(number->getPosition(), kite::Vec2(21, 20));
  }
}

// With "latestLevelIndex" 5 the first six levels are open; the first time
// each is shown its lock bursts and its number fades in, once.
TEST(EWLevelSelectTest, LocksAndTheUnlockBurstOnce) {
  SelectEnv env(40);
  SelectEnv::store(EWGame::kKeyLatestLevel, 5);
  // Levels 0 to 4 are marked as already shown, which leaves level 5 as the only open level whose
  // burst is still due.
  for (int n = 0; n < 5; ++n) SelectEnv::store(EWLevelSelect::levelUnlockKey(n), 1);
  EWLevelSelect* select = env.open();
  ASSERT_TRUE(select);
  for (int n = 0; n < 18; ++n) {
    SCOPED_TRACE(n);
    QFButton* button = select->getLevelButton(n);
    ASSERT_TRUE(button);
    const std::vector<kite::Sprite*> locks = spritesOf(button, "wisp_button_level_lock.png");
    if (n > 5) {
      EXPECT_FALSE(button->isEnabled());
      ASSERT_EQ(locks.size(), 1u);
      EXPECT_EQ(locks[0]->getPosition(), kite::Vec2(20, 20));
      EXPECT_FALSE(numberOf(button)->isVisible());
      EXPECT_TRUE(markLabels(button).empty());
      // A level that is still locked must not be marked as shown, or its burst would be lost on
      // the day it opens.
      EXPECT_EQ(SelectEnv::stored(EWLevelSelect::levelUnlockKey(n)), 0);
    } else {
      EXPECT_TRUE(button->isEnabled());
      EXPECT_TRUE(numberOf(button)->isVisible());
      // The sixth level is open but still carries a lock sprite, because the burst is played on
      // that sprite.
      EXPECT_EQ(locks.size(), n == 5 ? 1u : 0u);
    }
  }
  // The literal key pins the spelling that levelUnlockKey(5) has to produce; with another
  // spelling, stored marks would no longer be found and old bursts would play again. The mark is
  // already set here, before the burst has run, so leaving early does not repeat it.
  EXPECT_EQ(SelectEnv::stored("lv_unlock_5"), 1);

  QFButton* sixth = select->getLevelButton(5);
  kite::Sprite* lock = spritesOf(sixth, "wisp_button_level_lock.png").at(0);
  kite::Label* number = numberOf(sixth);
  EXPECT_EQ(lock->getPosition(), kite::Vec2(20, 20));
  EXPECT_EQ(number->getOpacity(), 0);
  // The steps add up, so each check below is at a total time since opening. At 0.45 s the lock
  // must still be untouched; it then fades from 255 to 0 while growing from scale 1 to 2, and the
  // number starts to appear later than the lock's burst.
  env.h.stepSeconds(0.45);
  EXPECT_EQ(lock->getOpacity(), 255);
  EXPECT_FLOAT_EQ(lock->getScale(), 1);
  env.h.stepSeconds(0.1);  // 0.55 s: the burst has begun, the number waits
  EXPECT_LT(lock->getOpacity(), 255);
  EXPECT_GT(lock->getScale(), 1);
  EXPECT_EQ(number->getOpacity(), 0);
  env.h.stepSeconds(0.3);  // 0.85 s
  EXPECT_GT(number->getOpacity(), 0);
  env.h.stepSeconds(0.1);  // 0.95 s: both done; the faded lock stays
  EXPECT_EQ(lock->getOpacity(), 0);
  EXPECT_FLOAT_EQ(lock->getScale(), 2);
  EXPECT_EQ(lock->getParent(), sixth);
  EXPECT_EQ(number->getOpacity(), 255);

  // Shown again: no burst.
  select = env.open();
  ASSERT_TRUE(select);
  // The earlier button, lock and number belong to the previous scene, so the button is fetched
  // again from the new select.
  sixth = select->getLevelButton(5);
  EXPECT_TRUE(spritesOf(sixth, "wisp_button_level_lock.png").empty());
  EXPECT_EQ(numberOf(sixth)->getOpacity(), 255);
}

// A new player sees level 1 open (its lock bursts once) and every other
// level locked.
TEST(EWLevelSelectTest, NewPlayerHasTheFirstLevelOpen) {
  // Nothing is stored here, and a missing counter reads as 0. That makes index 0 the highest open
  // level and leaves its unlock mark unset, which is why the lock is still present for its burst.
  SelectEnv env(40);
  EWLevelSelect* select = env.open();
  ASSERT_TRUE(select);
  EXPECT_TRUE(select->getLevelButton(0)->isEnabled());
  EXPECT_EQ(spritesOf(select->getLevelButton(0), "wisp_button_level_lock.png").size(), 1u);
  EXPECT_EQ(SelectEnv::stored("lv_unlock_0"), 1);
  for (int n = 1; n < 18; ++n) EXPECT_FALSE(select->getLevelButton(n)->isEnabled()) << n;
}

// One row of stored counters and the mark expected for level index 4. That level counts as passed
// when latest is above 4 and as the highest open one when latest is exactly 4.
struct MarkCase {
  const char* what;
  int latest, rate, progress;
  bool studio;                // the studio-edition flag
  std::vector<float> starXs;  // offsets from the button's middle
  const char* label;          // the progress mark, or null
  bool logsClamp;
};

// The record mark of level index 4, below its button.
TEST(EWLevelSelectTest, RecordMarksFromTheStoredCounters) {
  // A rating from 1 to 3 gives that many stars and wins over progress. Without one, a passed level
  // shows a single star and the highest level shows its progress, if above 0. Counters are clamped
  // first: a rating of 7 reads as 3, INT_MIN as 0, and progress of 250 as 100. So INT_MIN with
  // progress 30 on the highest level ends as "30%".
  const MarkCase cases[] = {
      {"three stars", 9, 3, 0, false, {-10, 0, 10}, nullptr, false},
      {"two stars", 9, 2, 80, false, {-10, 10}, nullptr, false},
      {"one star", 9, 1, 0, false, {0}, nullptr, false},
      {"one star also on the highest", 4, 1, 50, false, {0}, nullptr, false},
      {"passed without a rating", 9, 0, 0, false, {0}, nullptr, false},
      {"highest with progress", 4, 0, 45, false, {}, "45%", false},
      {"highest without progress", 4, 0, 0, false, {}, nullptr, false},
      {"studio edition shows none", 9, 3, 0, true, {}, nullptr, false},
      {"rating above 3", 9, 7, 0, false, {-10, 0, 10}, nullptr, true},
      {"negative rating on a passed level", 9, -2, 0, false, {0}, nullptr, true},
      {"negative rating on the highest", 4, INT_MIN, 30, false, {}, "30%", true},
      {"progress above 100", 4, 0, 250, false, {}, "100%", true},
      {"negative progress", 4, 0, -4, false, {}, nullptr, true},
      {"huge latest opens all", INT_MAX, 0, 0, false, {0}, nullptr, true},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.what);
    SelectEnv env(40);
    SelectEnv::store(EWGame::kKeyLatestLevel, c.latest);
    SelectEnv::store(EWGame::levelRateKey(4), c.rate);
    SelectEnv::store(EWGame::levelBestKey(4), c.progress);
    // The flag is assigned in every row, false as well as true, because the helper is shared and
    // could otherwise carry the value of an earlier row.
    helper()->setQuillfenVersion(c.studio);
    EWLevelSelect* select = env.open();
    ASSERT_TRUE(select);
    QFButton* button = select->getLevelButton(4);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    std::vector<float> xs;
    for (kite::Sprite* star : spritesOf(button, "wisp_time_star_02.png")) {
      EXPECT_FLOAT_EQ(star->getPosition().y, -5);
      // Star positions are relative to the button's corner; taking off 20, half its width, turns
      // them into the offsets from the middle used in the table.
      xs.push_back(star->getPosition().x - 20);
    }
    EXPECT_EQ(xs, c.starXs);
    const std::vector<kite::Label*> labels = markLabels(button);
    if (c.label) {
      ASSERT_EQ(labels.size(), 1u);
      EXPECT_EQ(labels[0]->getString(), c.label);
      EXPECT_EQ(labels[0]->getTTFConfig().fontFilePath, "ws.ttf");
      EXPECT_FLOAT_EQ(labels[0]->getTTFConfig().fontSize, 10);
      EXPECT_EQ(labels[0]->getTextColor(), kite::Color4B(255, 255, 255, 255));
      EXPECT_EQ(labels[0]->getPosition(), kite::Vec2(20, -5));
    } else {
      EXPECT_TRUE(labels.empty());
    }
    // Only the common start of the message is matched, so a clamp of the latest level, the rating
    // or the progress each counts. Rows with values in range must log none of them.
    EXPECT_EQ(env.h.log().contains("EWLevelSelect: stored \""), c.logsClamp);
  }
}

// A stored "latestLevelIndex" below 0 reads as 0: the first level stays open.
TEST(EWLevelSelectTest, NegativeLatestLevelKeepsTheFirstLevelOpen) {
  SelectEnv env(40);
  SelectEnv::store(EWGame::kKeyLatestLevel, -3);
  EWLevelSelect* select = env.open();
  ASSERT_TRUE(select);
  EXPECT_TRUE(select->getLevelButton(0)->isEnabled());
  EXPECT_FALSE(select->getLevelButton(1)->isEnabled());
  // The message has to name the key, the raw value and the value used instead, so that a damaged
  // counter can be traced from the log.
  EXPECT_TRUE(env.h.log().contains("EWLevelSelect: stored \"latestLevelIndex\" is -3; read as 0"));
}

// Next and previous rebuild the page; the knob shrinks, jumps and grows.
TEST(EWLevelSelectTest, PagingMovesTheKnobAndRebuildsThePage) {
  SelectEnv env(40);
  // With 40 levels the last index is 39, so a latest level of 40 leaves no level locked on any
  // page.
  SelectEnv::store(EWGame::kKeyLatestLevel, 40);
  EWLevelSelect* select = env.open();
  ASSERT_TRUE(select);
  kite::Node* knob = select->getKnob();
  ASSERT_TRUE(knob);
  // Anything the knob does on opening gets time to finish, so the timings after the tap start from
  // rest.
  env.h.stepSeconds(0.3);

  // Positions inside the select are passed directly as touch points, which works while the overlay
  // stands unscaled at the scene's origin.
  env.h.tap(select->getNextButton()->getPosition());
  EXPECT_EQ(select->getPageIndex(), 1);
  // The page index and buttons change at once with the tap; only the knob takes time to follow.
  EXPECT_EQ(levelsShown(select), range(18, 35));
  EXPECT_TRUE(select->getPreviousButton()->isVisible());
  EXPECT_TRUE(select->getNextButton()->isVisible());
  EXPECT_EQ(select->getTitleLabel()->getString(), "DREAMS");
  // 0.1 s shrinking, the jump, 0.1 s growing.
  env.h.stepSeconds(0.05);
  // At 0.05 s the knob is halfway through shrinking and must still be at the old place, with a
  // scale near one half.
  EXPECT_EQ(knob->getPosition(), kite::Vec2(9.5f, 9.5f));
  EXPECT_GT(knob->getScale(), 0.3f);
  EXPECT_LT(knob->getScale(), 0.7f);
  env.h.stepSeconds(0.1);
  // At 0.15 s in all, the knob has jumped and is halfway through growing. Moving it while it is
  // small is what hides the jump.
  EXPECT_EQ(knob->getPosition(), kite::Vec2(31, 9.5f));
  EXPECT_LT(knob->getScale(), 0.7f);
  env.h.stepSeconds(0.1);
  EXPECT_FLOAT_EQ(knob->getScale(), 1);

  env.h.tap(select->getNextButton()->getPosition());
  EXPECT_EQ(select->getPageIndex(), 2);
  EXPECT_FALSE(select->getNextButton()->isVisible());
  EXPECT_EQ(levelsShown(select), range(36, 39));
  env.h.stepSeconds(0.3);
  EXPECT_EQ(knob->getPosition(), kite::Vec2(52.5f, 9.5f));

  // A call past the last page stays on it.
  select->nextButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(select->getPageIndex(), 2);
  EXPECT_TRUE(env.h.log().contains("EWLevelSelect: page index 3 is outside the 3 pages"));

  env.h.tap(select->getPreviousButton()->getPosition());
  // The second tap comes without waiting for the knob's first move to finish. The index must still
  // drop by one for each tap, and the knob must end at the place of the last page chosen.
  env.h.tap(select->getPreviousButton()->getPosition());
  EXPECT_EQ(select->getPageIndex(), 0);
  EXPECT_FALSE(select->getPreviousButton()->isVisible());
  EXPECT_EQ(levelsShown(select), range(0, 17));
  select->previousButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(select->getPageIndex(), 0);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(knob->getPosition(), kite::Vec2(9.5f, 9.5f));
}

TEST(EWLevelSelectTest, KnobPlaces) {
  // The places are not evenly spaced: the steps are 21.5, 21.5, 21 and 21.5. A formula with a
  // fixed step of 21.5 would put page 3 at 74 instead of 73.5. Pages outside 0 to 4 fall back to
  // the first place.
  const struct {
    int page;
    float x;
  } cases[] = {{0, 9.5f}, {1, 31},   {2, 52.5f}, {3, 73.5f},
               {4, 95},   {5, 9.5f}, {9, 9.5f},  {-1, 9.5f}};
  for (const auto& c : cases)
    EXPECT_EQ(EWLevelSelect::knobPosition(c.page), kite::Vec2(c.x, 9.5f)) << c.page;

  // On a sixth page the knob stands at the first place.
  SelectEnv env(100);
  // 100 levels make six pages, one more than the gauge has places, and level 95 is on page 95 / 18
  // = 5.
  EWLevelSelect* select = env.open(95);
  ASSERT_TRUE(select);
  EXPECT_EQ(select->getPageIndex(), 5);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(select->getKnob()->getPosition(), kite::Vec2(9.5f, 9.5f));
  EXPECT_EQ(levelsShown(select), range(90, 99));
}

// Touches that miss the buttons stop at the dim layer.
TEST(EWLevelSelectTest, DimLayerSwallowsOtherTouches) {
  SelectEnv env(40);
  kite::Scene* scene = env.h.runScene(kite::Scene::create());
  int below = 0;
  kite::Node* probe = kite::Node::create();
  // The probe joins the scene before the select, so it lies underneath and would receive a touch
  // that the overlay let through.
  scene->addChild(probe);
  kite::TouchListener* listener = kite::TouchListener::create();
  listener->onTouchBegan = [&below](kite::Touch*, kite::Event*) {
    ++below;
    return true;
  };
  scenes().getEventDispatcher().addTouchListener(listener, probe);
  scene->addChild(EWLevelSelect::create());
  env.h.step();
  // This point is clear of the home button at the top, the page buttons at mid height and the
  // grid, whose lowest row is centred at y 115.
  env.h.tap(kite::Vec2(240, 20));
  EXPECT_EQ(below, 0);
  // A count of zero below would also result from a tap that reached nothing. The single log line
  // shows that the dim layer really took it.
  EXPECT_EQ(env.h.log().count("touch lv select"), 1u);
}

TEST(EWLevelSelectTest, EmptyLevelListShowsNoButtons) {
  SelectEnv env(0);
  EWLevelSelect* select = env.open();
  ASSERT_TRUE(select);
  EXPECT_EQ(select->getMaxPageCount(), 0);
  // The page node exists even with no levels; it is just empty.
  EXPECT_EQ(select->getPageNode()->getChildrenCount(), 0u);
  EXPECT_FALSE(select->getNextButton()->isVisible());
  EXPECT_FALSE(select->getPreviousButton()->isVisible());
}

// ---------------------------------------------------------------------------
// Over the play layer's home page

// A play layer on its home page with the level select over it, the
// select's fade-in done.
kite::RefPtr<EWLevelSelect> openOverHomePage(PlayEnv& env, kite::RefPtr<EWGame>* game,
                                             int latest = 5) {
  // The counters must be in place before the scene is created and the select opened. With the
  // default latest of 5, all six levels are open.
  env.useLevelCount(6);
  PlayEnv::setLevel(1);
  helper()->setCountOfThings(EWGame::kKeyLatestLevel, latest);
  kite::Scene* scene = EWGame::createScene();
  *game = kite::RefPtr<EWGame>(EWGame::getGame());
  // A failed setup returns an empty reference, so callers check the result before using it or the
  // game.
  if (!scene || !*game) return kite::RefPtr<EWLevelSelect>();
  (*game)->setShouldEnterHomeFirst(true);
  env.h.runScene(scene);
  (*game)->enterLevelSelect();
  // The fade-in is complete after 0.35 s, so 0.4 s leaves the overlay fully shown and at rest.
  env.h.stepSeconds(0.4);
  // The reference lets a test go on inspecting the select after the play layer has let go of it.
  return kite::RefPtr<EWLevelSelect>((*game)->getLevelSelect());
}

// Steps until the running fade ends; the number of frames it took.
int stepThroughFade(PlayEnv& env) {
  int frames = 0;
  // The limit of 600 frames makes a fade that never ends fail the caller's frame count instead of
  // hanging the test. With no fade running the result is 0.
  while (scenes().isInTransition() && frames < 600) {
    env.h.step();
    ++frames;
  }
  return frames;
}

// Steps until a play layer other than `previous` exists and its scene has
// taken over.
EWGame* stepUntilPlayScene(PlayEnv& env, const EWGame* previous) {
  for (int frames = 0; frames < 2000; ++frames) {
    EWGame* game = EWGame::getGame();
    // A new play layer can exist before its scene is shown, so its existence alone is not enough:
    // the fade must be over and the running scene must hold that same layer. Comparing with the
    // previous pointer is reliable because the caller keeps the old game referenced, so its
    // address cannot be reused.
    if (game && game != previous && !scenes().isInTransition() &&
        childOfType<EWGame>(running()) == game)
      return game;
    env.h.step();
  }
  return nullptr;
}

// The play layer fades the overlay in: its opacity reaches the level
// buttons' numbers and marks.
TEST(EWLevelSelectTest, FadeInReachesTheButtons) {
  // The setup is written out here because openOverHomePage steps past the fade-in that this test
  // has to observe.
  PlayEnv env;
  env.useLevelCount(6);
  PlayEnv::setLevel(1);
  helper()->setCountOfThings(EWGame::kKeyLatestLevel, 3);
  helper()->setCountOfThings(EWGame::levelRateKey(1), 3);
  // The unlock marks are stored in advance so that no burst plays. A burst keeps the number's own
  // opacity at 0 for most of a second and would hide the effect of the overlay's fade.
  for (int n = 0; n <= 3; ++n) helper()->setCountOfThings(EWLevelSelect::levelUnlockKey(n), 1);
  kite::Scene* scene = EWGame::createScene();
  kite::RefPtr<EWGame> game(EWGame::getGame());
  ASSERT_TRUE(scene && game);
  game->setShouldEnterHomeFirst(true);
  env.h.runScene(scene);
  game->enterLevelSelect();
  EWLevelSelect* select = game->getLevelSelect();
  ASSERT_TRUE(select);
  kite::Label* number = numberOf(select->getLevelButton(1));
  kite::Sprite* star = spritesOf(select->getLevelButton(1), "wisp_time_star_02.png").at(0);
  kite::Node* knob = select->getKnob();
  // Displayed opacity includes what is passed down from the parents, which is how the overlay's
  // fade arrives at these nested nodes. Each link between them must have cascading switched on.
  EXPECT_EQ(number->getDisplayedOpacity(), 0);
  EXPECT_EQ(star->getDisplayedOpacity(), 0);
  EXPECT_EQ(knob->getDisplayedOpacity(), 0);
  env.h.stepSeconds(0.15);
  EXPECT_GT(number->getDisplayedOpacity(), 0);
  EXPECT_LT(number->getDisplayedOpacity(), 255);
  env.h.stepSeconds(0.2);
  EXPECT_EQ(number->getDisplayedOpacity(), 255);
  EXPECT_EQ(star->getDisplayedOpacity(), 255);
  EXPECT_EQ(knob->getDisplayedOpacity(), 255);
}

TEST(EWLevelSelectTest, HomeButtonClosesTheSelect) {
  PlayEnv env;
  kite::RefPtr<EWGame> game;
  kite::RefPtr<EWLevelSelect> select = openOverHomePage(env, &game);
  ASSERT_TRUE(select);
  env.h.tap(select->getHomeButton()->getPosition());
  // The play layer drops its hold at once, while the node itself leaves the scene only later; the
  // wait below covers that time. The test's own reference keeps the select valid for the parent
  // check.
  EXPECT_FALSE(game->getLevelSelect());
  env.h.stepSeconds(0.6);
  EXPECT_EQ(select->getParent(), nullptr);
  EXPECT_EQ(EWGame::getGame(), game.get());
}

TEST(EWLevelSelectTest, HomeButtonWithoutAPlayLayerOnlyLogs) {
  PlayEnv env;
  env.useLevelCount(6);
  kite::Scene* scene = env.h.runScene(kite::Scene::create());
  kite::RefPtr<EWLevelSelect> select(EWLevelSelect::create());
  ASSERT_TRUE(select);
  scene->addChild(select.get());
  env.h.step();
  // This is the condition under test: if a play layer were left over, the home button would take
  // another path.
  ASSERT_EQ(EWGame::getGame(), nullptr);
  env.h.tap(select->getHomeButton()->getPosition());
  EXPECT_TRUE(env.h.log().contains("no play layer"));
  EXPECT_EQ(select->getParent(), scene);
}

// A level select the play layer does not hold (a debug one laid over the
// same scene) leaves the play layer's own open.
TEST(EWLevelSelectTest, HomeButtonOfAnotherSelectLeavesThePlayLayersOwn) {
  PlayEnv env;
  kite::RefPtr<EWGame> game;
  kite::RefPtr<EWLevelSelect> own = openOverHomePage(env, &game);
  ASSERT_TRUE(own);
  kite::RefPtr<EWLevelSelect> other(EWLevelSelect::create());
  ASSERT_TRUE(other);
  // One level higher than the play layer's own select, so that the tap lands on this one although
  // both home buttons are at the same point.
  game->addChild(other.get(), EWGame::kLevelSelectDepth + 1);
  env.h.step();
  env.h.tap(other->getHomeButton()->getPosition());
  EXPECT_TRUE(env.h.log().contains("the play layer does not hold this level select"));
  EXPECT_EQ(game->getLevelSelect(), own.get());
  // The same wait after which a closing select has left its parent, so a wrongly started close
  // would be visible by now, either as a missing parent or as reduced opacity.
  env.h.stepSeconds(0.6);
  EXPECT_EQ(own->getParent(), game.get());
  EXPECT_EQ(own->getOpacity(), 255);
}

// An open level's button loads that level over the play scene; a second
// button tapped meanwhile changes nothing.
TEST(EWLevelSelectTest, LevelButtonEntersItsLevel) {
  PlayEnv env;
  kite::RefPtr<EWGame> game;
  kite::RefPtr<EWLevelSelect> select = openOverHomePage(env, &game);
  ASSERT_TRUE(select);
  // The scene is fetched before the tap because the loading node is laid over this one, ahead of
  // any scene change.
  kite::Scene* scene = running();
  env.h.tap(select->getLevelButton(4)->getPosition());
  EXPECT_EQ(helper()->getCurrentLevel(), 4);
  QFLoadingNode* loading = childOfType<QFLoadingNode>(scene);
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->getLocalZOrder(), EWGame::kLoadingOverlayDepth);
  EXPECT_TRUE(env.h.log().contains("EWLevelSelect: entering level 4"));
  env.h.tap(select->getLevelButton(2)->getPosition());
  // The tap above might be stopped by the loading node before it reaches the button. Calling the
  // handler directly shows that the select itself ignores a second entry.
  select->levelButtonTapped(select->getLevelButton(2), kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(helper()->getCurrentLevel(), 4);

  EWGame* next = stepUntilPlayScene(env, game.get());
  ASSERT_TRUE(next);
  EXPECT_EQ(helper()->getCurrentLevel(), 4);
}

// A locked button takes no tap; a sender that is no level's button enters
// nothing.
TEST(EWLevelSelectTest, LockedOrUnknownLevelsAreNotEntered) {
  PlayEnv env;
  kite::RefPtr<EWGame> game;
  // With latest at 2, levels 0 to 2 are open and level 4 is locked. The current level stays at 1,
  // as set by the helper, if nothing is entered.
  kite::RefPtr<EWLevelSelect> select = openOverHomePage(env, &game, 2);
  ASSERT_TRUE(select);
  kite::Scene* scene = running();
  env.h.tap(select->getLevelButton(4)->getPosition());
  EXPECT_EQ(helper()->getCurrentLevel(), 1);
  EXPECT_FALSE(childOfType<QFLoadingNode>(scene));

  kite::RefPtr<kite::Node> stray(kite::Node::create());
  // The handler reads the level from the sender's tag. The tag 6 is the nearest wrong value above,
  // as six levels end at index 5.
  for (int tag : {-1, 6, 1000}) {
    stray->setTag(tag);
    select->levelButtonTapped(stray.get(), kite::Control::EventType::TouchUpInside);
    EXPECT_TRUE(env.h.log().contains("EWLevelSelect: levelButtonTapped: level " +
                                     std::to_string(tag) + " is outside the 6 levels"));
  }
  // A null sender must be tolerated and enter nothing.
  select->levelButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(helper()->getCurrentLevel(), 1);
  EXPECT_FALSE(childOfType<QFLoadingNode>(scene));
  EXPECT_FALSE(scenes().isInTransition());
}

// The first level's button plays the opening story first, also for a
// player who has passed it.
TEST(EWLevelSelectTest, FirstLevelButtonPlaysTheOpeningStory) {
  PlayEnv env;
  kite::RefPtr<EWGame> game;
  kite::RefPtr<EWLevelSelect> select = openOverHomePage(env, &game);
  ASSERT_TRUE(select);
  env.h.tap(select->getLevelButton(0)->getPosition());
  ASSERT_TRUE(scenes().isInTransition());
  EXPECT_EQ(scenes().getTransitionColor(), kite::Color3B::black());
  EXPECT_NEAR(stepThroughFade(env), 36, 2);
  EXPECT_TRUE(childOfType<EWOpenAnimationLayer>(running()));
  // The current level is still the 1 from the setup; tapping the first level has not changed it by
  // the time the story is showing.
  EXPECT_EQ(helper()->getCurrentLevel(), 1);
}

// ---------------------------------------------------------------------------
// Debug handlers

TEST(EWLevelSelectTest, DebugHandlersStoreTheLatestLevelAndShowANewSelect) {
  // Unlock next makes the old latest level, clamped to the level count, the current one and stores
  // the next, also held to that count: 3 gives 3 and 4, while 40 stays 40. The INT_MAX row would
  // overflow if one were added before clamping. Reset all stores 0 and leaves the current level at
  // 7.
  const struct {
    const char* what;
    bool unlock;
    int latest;
    int current, stored;
  } cases[] = {
      {"unlock next", true, 3, 3, 4},
      {"unlock next past the list", true, 40, 40, 40},
      {"unlock next from a huge value", true, INT_MAX, 40, 40},
      {"reset all", false, 12, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectEnv env(40);
    SelectEnv::store(EWGame::kKeyLatestLevel, c.latest);
    EWLevelSelect* select = env.open(7);
    ASSERT_TRUE(select);
    // Kept only to be compared with the new scene; it must not be dereferenced once the fade has
    // replaced it.
    kite::Scene* before = running();
    if (c.unlock) {
      select->debug_unlockNext(nullptr, kite::Control::EventType::TouchUpInside);
    } else {
      select->debug_resetAll(nullptr, kite::Control::EventType::TouchUpInside);
    }
    EXPECT_EQ(helper()->getCurrentLevel(), c.current);
    EXPECT_EQ(SelectEnv::stored(EWGame::kKeyLatestLevel), c.stored);
    // The fade is looked for one frame after the handler call, not directly after it.
    env.h.step();
    ASSERT_TRUE(scenes().isInTransition());
    EXPECT_EQ(scenes().getTransitionColor(), kite::Color3B::black());
    EXPECT_NEAR(stepThroughFade(env), 18, 2);
    ASSERT_NE(running(), before);
    // Exactly one child shows that the new scene holds just the new select, with nothing carried
    // over from the old one.
    ASSERT_EQ(running()->getChildrenCount(), 1u);
    EXPECT_TRUE(childOfType<EWLevelSelect>(running()));
  }
}

}  // namespace
