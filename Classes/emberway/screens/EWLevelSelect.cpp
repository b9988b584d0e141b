/*
 * Builds a paged grid of level buttons from stored progress and turns taps into a page change, a
 * level start or a return to the home page. initData() builds the lasting parts once and ends in
 * updatePage(), which throws away the level buttons and makes those of pageIndex anew; the page
 * buttons only change the index and call it again. Each level button carries its 0-based level as
 * its tag, and the tap handler and getLevelButton() both rely on that. levelChosen is the shared
 * latch that stops further level and home taps once a level start is under way.
 */
#include "EWLevelSelect.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "EWGame.h"
#include "EWOpenAnimationLayer.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

namespace {

// The page grid: column width as a share of the visible width, row height,
// and the inset of every button from its cell's corner.
constexpr float kColumnShare = 60.0f / 480.0f;
constexpr float kRowHeight = 50;
constexpr float kCellInset = 10;

constexpr float kHomeInset = 20;
constexpr float kPageButtonInset = 30;
constexpr float kTitleInset = 30;
constexpr float kGaugeY = 50;

// The knob's places in the gauge, by page index; any other page uses the first.
constexpr float kKnobX[] = {9.5f, 31, 52.5f, 73.5f, 95};
constexpr float kKnobY = 9.5f;

// Record marks, in a level button's own space: below its bottom edge.
constexpr float kMarkY = -5;
constexpr float kStarSpacing = 10;
constexpr int kMaxRating = 3;
constexpr int kMaxProgress = 100;

const kite::Color4B kWhite(255, 255, 255, 255);
const char* const kLogTag = "EWLevelSelect";

int levelCount() { return QFHelper::getInstance()->levelCount(); }

// A stored counter of one level, clamped to lo .. hi with a log line naming
// the key and the value when it was outside.
int storedCounter(const std::string& key, int lo, int hi) {
  // Only the returned value is clamped. The store keeps the odd one, so the log line comes back
  // with each read.
  const int value = QFHelper::getInstance()->getCountOfThings(key);
  if (value >= lo && value <= hi) return value;
  const int clamped = std::clamp(value, lo, hi);
  kite::log("EWLevelSelect: stored \"%s\" is %d; read as %d", key.c_str(), value, clamped);
  return clamped;
}

// The position is in the parent's space. A missing image is logged and gives null, so a caller
// that uses the sprite must test it.
kite::Sprite* addImage(kite::Node* parent, const char* image, const kite::Vec2& position) {
  kite::Sprite* sprite = kite::Sprite::create(image);
  if (!sprite) {
    kite::log("EWLevelSelect: image \"%s\" could not be made", image);
    return nullptr;
  }
  sprite->setPosition(position);
  parent->addChild(sprite);
  return sprite;
}

}  // namespace

std::string EWLevelSelect::levelUnlockKey(int level) {
  // The prefix takes 10 characters, an int at most 11 and the terminator 1, so 32 leaves room to
  // spare.
  char key[32];
  std::snprintf(key, sizeof key, kKeyLevelUnlock, level);
  return key;
}

EWLevelSelect* EWLevelSelect::create() { return kite::create<EWLevelSelect>(); }

kite::Scene* EWLevelSelect::createScene() {
  kite::Scene* scene = kite::Scene::create();
  EWLevelSelect* select = create();
  if (!scene || !select) {
    kite::log("EWLevelSelect: createScene: the scene or the level select could not be made");
    return nullptr;
  }
  scene->addChild(select);
  return scene;
}

bool EWLevelSelect::init() {
  if (!kite::Layer::init()) return false;
  initData();
  return true;
}

void EWLevelSelect::setPageIndex(int index) {
  // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
  // allow; max keeps it at 0.
  const int last = std::max(maxPageCount - 1, 0);
  const int clamped = std::clamp(index, 0, last);
  if (clamped != index)
    kite::log("EWLevelSelect: page index %d is outside the %d pages; showing page %d", index,
              maxPageCount, clamped);
  pageIndex = clamped;
}

void EWLevelSelect::setMaxPageCount(int count) { maxPageCount = std::max(count, 0); }

int EWLevelSelect::pageCountFor(int levels) {
  if (levels <= 0) return 0;
  // 18 levels give 1 page, 19 give 2 and 40 give 3. Adding the remainder's page separately avoids
  // the overflow that rounding up by levels + 17 could cause.
  return levels / kLevelsPerPage + (levels % kLevelsPerPage == 0 ? 0 : 1);
}

// Centres the 6 by 3 grid and places each button by its middle, hence the half sizes. With a right
// edge of 480 and a top of 320, columns are 60 wide, left is 60 and bottom is 85. Slot 7 is column
// 1, row 1, so a 40 by 40 button lands at (20 + 60 + 60 + 10, 20 + 50 + 85 + 10) = (150, 165).
kite::Vec2 EWLevelSelect::levelButtonPosition(int slot, const kite::Size& buttonSize) {
  const float right = VisibleRect::right().x;
  const float top = VisibleRect::top().y;
  const float columnWidth = right * kColumnShare;
  const float left = (right - kColumns * columnWidth) / 2;
  const float bottom = (top - kRows * kRowHeight) / 2;
  const int column = slot % kColumns;
  const int row = slot / kColumns;  // row 0 is the top row
  return kite::Vec2(buttonSize.width / 2 + column * columnWidth + left + kCellInset,
                    buttonSize.height / 2 + (kRows - 1 - row) * kRowHeight + bottom + kCellInset);
}

kite::Vec2 EWLevelSelect::knobPosition(int page) {
  // Counted from the table, so a longer gauge needs only more entries there.
  const int places = static_cast<int>(sizeof kKnobX / sizeof kKnobX[0]);
  const float x = page >= 0 && page < places ? kKnobX[page] : kKnobX[0];
  return kite::Vec2(x, kKnobY);
}

void EWLevelSelect::initData() {
  // The count must come first, because setPageIndex() clamps against it; in the other order the
  // index would be held to the initial 4 pages. With 40 levels, current level 37 opens page index
  // 2.
  setMaxPageCount(pageCountFor(levelCount()));
  setPageIndex(QFHelper::getInstance()->getCurrentLevel() / kLevelsPerPage);

  addDim();

  const kite::Vec2 top = VisibleRect::top();
  const kite::Vec2 right = VisibleRect::right();
  const kite::Vec2 center = VisibleRect::center();
  homeButton = addPageButton(kHomeImage, kite::Vec2(kHomeInset, top.y - kHomeInset),
                             &EWLevelSelect::goBackHome);
  nextButton = addPageButton(kNextImage, kite::Vec2(right.x - kPageButtonInset, center.y),
                             &EWLevelSelect::nextButtonTapped);
  previousButton = addPageButton(kPreviousImage, kite::Vec2(kPageButtonInset, center.y),
                                 &EWLevelSelect::previousButtonTapped);

  pageNode = kite::Node::create();
  if (pageNode) {
    // Lets a fade of the overlay reach the level buttons, which hang under this node and not under
    // the layer itself.
    pageNode->setCascadeOpacityEnabled(true);
    pageNode->setScale(1.0f);
    addChild(pageNode, kPageNodeDepth);
  }

  // The text is a placeholder; updatePage() replaces it with the localized title before initData()
  // returns.
  titleLabel = kite::Label::createWithTTF(kFirstTitle, kTitleFont, kTitleSize);
  if (titleLabel) {
    titleLabel->setPosition(center.x, top.y - kTitleInset);
    addChild(titleLabel, kTitleDepth);
  }

  addGauge();
  // Must stay last: it sets the visibility, title, knob and page content of the parts made above,
  // and skips those that are null.
  updatePage();
}

// Nothing under the level select may react while it is open: the dim layer
// claims and swallows every touch the buttons above it leave.
void EWLevelSelect::addDim() {
  const kite::Rect view = VisibleRect::getVisibleRect();
  kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, kDimAlpha),
                                                   view.size.width, view.size.height);
  if (!dim) {
    kite::log("EWLevelSelect: the dim layer could not be made");
    return;
  }
  addChild(dim, kDimDepth);
  kite::TouchListener* listener = kite::TouchListener::create();
  if (!listener) return;
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](kite::Touch*, kite::Event*) {
    kite::log("%s", kTouchLog);
    return true;
  };
  // Tied to the dim layer rather than to the whole overlay, so the buttons at higher depths get
  // their touches first.
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim);
}

QFButton* EWLevelSelect::addPageButton(const char* image, const kite::Vec2& position,
                                       void (EWLevelSelect::*handler)(kite::Object*,
                                                                      kite::Control::EventType)) {
  // Empty text and size 0 make a button of the image alone.
  QFButton* button = QFButton::create(image, "", kButtonFont, 0);
  if (!button) return nullptr;
  button->setCascadeOpacityEnabled(true);
  button->setPosition(position);
  button->addTargetWithActionForControlEvents(this, handler,
                                              kite::Control::EventType::TouchUpInside);
  addChild(button, kButtonDepth);
  return button;
}

void EWLevelSelect::addGauge() {
  gauge = kite::Sprite::create(kGaugeImage);
  if (!gauge) {
    kite::log("EWLevelSelect: image \"%s\" could not be made", kGaugeImage);
    return;
  }
  gauge->setCascadeOpacityEnabled(true);
  gauge->setPosition(VisibleRect::center().x, kGaugeY);
  addChild(gauge, kGaugeDepth);
  // The knob starts at the first place; the first updatePage() then sends it to the page really
  // shown. Its tag equals that of the number labels, which does no harm because each is looked up
  // under its own parent.
  if (kite::Sprite* knob = addImage(gauge, kKnobImage, knobPosition(0))) knob->setTag(kTagKnob);
}

kite::Node* EWLevelSelect::getKnob() const {
  return gauge ? gauge->getChildByTag(kTagKnob) : nullptr;
}

QFButton* EWLevelSelect::getLevelButton(int level) const {
  if (!pageNode) return nullptr;
  // The cast also turns a missing tag into null, so a level on another page needs no separate
  // test.
  return dynamic_cast<QFButton*>(pageNode->getChildByTag(level));
}

int EWLevelSelect::latestLevel() const {
  // The upper bound is the count itself, not the last index: with 40 levels a stored 40 means that
  // even level 39 has been passed.
  return storedCounter(EWGame::kKeyLatestLevel, 0, levelCount());
}

void EWLevelSelect::updatePage() {
  // Clamps again, since setMaxPageCount() may have lowered the count without touching the index.
  setPageIndex(pageIndex);
  // With 3 pages, index 0 hides the previous button and index 2 the next one; with a single page
  // both are hidden.
  if (previousButton) previousButton->setVisible(pageIndex >= 1);
  if (nextButton) nextButton->setVisible(pageIndex < maxPageCount - 1);
  moveKnob();
  if (titleLabel) titleLabel->setString(QFHelper::getInstance()->localizedString(kTitleKey));
  if (!pageNode) return;
  // Drops the old level buttons, so a pointer from getLevelButton() must not be kept across a page
  // change. The page buttons are children of the layer, not of this node, and so survive their own
  // tap.
  pageNode->removeAllChildren();
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "page index %d of %d pages", pageIndex,
                  maxPageCount);

  const int count = levelCount();
  // Read once for the whole page, so all its buttons are judged by the same value.
  const int latest = latestLevel();
  for (int slot = 0; slot < kLevelsPerPage; ++slot) {
    const int level = pageIndex * kLevelsPerPage + slot;
    // The last page may be short: 40 levels leave 36 to 39 for page index 2, and the loop stops at
    // slot 4.
    if (level >= count) break;
    addLevelButton(slot, level, latest);
  }
}

// The knob shrinks away, jumps to its place and grows back.
void EWLevelSelect::moveKnob() {
  kite::Node* knob = getKnob();
  if (!knob) return;
  // A quick second page change would otherwise leave two sequences pulling at the same knob. The
  // new one starts from the present scale and still ends at 1.
  knob->stopAllActions();
  knob->runAction(kite::Sequence::create(kite::ScaleTo::create(kKnobStep, 0),
                                         kite::MoveTo::create(0, knobPosition(pageIndex)),
                                         kite::ScaleTo::create(kKnobStep, 1)));
}

// Needs a page node, which updatePage() has checked. The lock decision comes after the number and
// tag are in place, so locked buttons can still be found by level.
void EWLevelSelect::addLevelButton(int slot, int level, int latest) {
  QFButton* button = QFButton::create(kLevelImage, "", kButtonFont, 0);
  if (!button) return;
  button->setCascadeOpacityEnabled(true);
  pageNode->addChild(button);
  const kite::Size size = button->getContentSize();
  button->setPosition(levelButtonPosition(slot, size));

  kite::Label* number =
      kite::Label::createWithTTF(std::to_string(level + 1), kButtonFont, kNumberSize);
  if (number) {
    number->setTextColor(kWhite);
    number->setTag(kTagNumber);
    number->setPosition(size.width / 2 + 1, size.height / 2);
    button->addChild(number);
  }
  button->setTag(level);
  button->addTargetWithActionForControlEvents(this, &EWLevelSelect::levelButtonTapped,
                                              kite::Control::EventType::TouchUpInside);

  const kite::Vec2 centre(size.width / 2, size.height / 2);
  // The latest level itself is open: with latest 3, levels 0 to 3 can be tapped and 4 is locked.
  // Returning here also keeps a locked level from using up its one unlock animation.
  if (level > latest) {
    button->setEnabled(false);
    addImage(button, kLockImage, centre);
    if (number) number->setVisible(false);
    return;
  }
  if (QFHelper::getInstance()->triggerOnce(levelUnlockKey(level))) {
    kite::logTagged(kite::LogLevel::Debug, kLogTag, "unlock animation of level %d", level);
    playUnlock(button, number);
  }
  if (!QFHelper::getInstance()->getQuillfenVersion()) addRecordMark(button, level, latest);
}

// The lock bursts and fades, then the number fades in; the faded lock stays.
void EWLevelSelect::playUnlock(QFButton* button, kite::Node* number) {
  // The two sequences overlap: the lock waits 0.5 s and is gone at 0.9 s, while the number starts
  // at 0.6 s and is full at 0.8 s, showing through the fading lock.
  const kite::Size size = button->getContentSize();
  if (kite::Sprite* lock =
          addImage(button, kLockImage, kite::Vec2(size.width / 2, size.height / 2)))
    lock->runAction(kite::Sequence::create(
        kite::DelayTime::create(kLockDelay),
        kite::Spawn::create(kite::FadeOut::create(kLockBurst),
                            kite::ScaleTo::create(kLockBurst, kLockBurstScale))));
  if (!number) return;
  // Made transparent at once, or the number would show beneath the lock during the delay.
  number->setOpacity(0);
  number->runAction(kite::Sequence::create(kite::DelayTime::create(kNumberDelay),
                                           kite::FadeIn::create(kNumberFade)));
}

// Stars for a passed level (at least one), else the progress of the level
// being worked on.
void EWLevelSelect::addRecordMark(QFButton* button, int level, int latest) {
  const float middle = button->getContentSize().width / 2;
  const int rating = storedCounter(EWGame::levelRateKey(level), 0, kMaxRating);
  std::vector<float> stars;
  if (rating == 3) {
    stars = {middle - kStarSpacing, middle, middle + kStarSpacing};
  } else if (rating == 2) {
    // The middle place stays empty for two stars: on a button 40 wide they sit at 10 and 30, while
    // three sit at 10, 20 and 30.
    stars = {middle - kStarSpacing, middle + kStarSpacing};
  } else if (rating == 1 || level < latest) {
    // A level below the latest counts as passed even with no stored rating. The latest one with
    // rating 0 gets no star and goes on to the progress text.
    stars = {middle};
  }
  if (!stars.empty()) {
    for (float x : stars) addImage(button, kStarImage, kite::Vec2(x, kMarkY));
    return;
  }
  // Only the latest level gets this far: lower ones have a star, and higher ones were locked in
  // addLevelButton().
  const int progress = storedCounter(EWGame::levelBestKey(level), 0, kMaxProgress);
  if (progress <= 0) return;
  kite::Label* label =
      kite::Label::createWithTTF(std::to_string(progress) + "%", kButtonFont, kProgressSize);
  if (!label) return;
  label->setTextColor(kWhite);
  label->setPosition(middle, kMarkY);
  button->addChild(label);
}

void EWLevelSelect::levelButtonTapped(kite::Object* sender, kite::Control::EventType /*event*/) {
  // A scene change with a fade leaves time for more taps; without this latch a second one could
  // start another level.
  if (levelChosen) return;
  const kite::Node* button = dynamic_cast<kite::Node*>(sender);
  if (!button) {
    kite::log("EWLevelSelect: levelButtonTapped: the sender is not a button");
    return;
  }
  const int level = button->getTag();
  // The tag is checked against the list as it is now, before it is used as a level index.
  if (level < 0 || level >= levelCount()) {
    kite::log("EWLevelSelect: levelButtonTapped: level %d is outside the %d levels", level,
              levelCount());
    return;
  }
  kite::log("EWLevelSelect: entering level %d", level);
  if (level != 0) {
    levelChosen = true;
    EWGame::enterLevel(level, false);
    return;
  }
  // The first level always starts with the opening story, which ends in it.
  kite::Scene* story = EWOpenAnimationLayer::createScene();
  if (!story) {
    kite::log("EWLevelSelect: the opening story could not be made; level %d not entered", level);
    return;
  }
  // Set only once the story exists, so a failure above leaves the buttons working for another try.
  levelChosen = true;
  kite::SceneManager::shared().replaceSceneWithFade(story, kStoryFade, kite::Color3B::black());
}

void EWLevelSelect::nextButtonTapped(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  // Going past the last page is harmless: setPageIndex() clamps it, and the same page is built
  // again.
  setPageIndex(pageIndex + 1);
  updatePage();
}

void EWLevelSelect::previousButtonTapped(kite::Object* /*sender*/,
                                         kite::Control::EventType /*event*/) {
  setPageIndex(pageIndex - 1);
  updatePage();
}

// The debug handlers open a level select as a scene of its own, with no
// play layer holding it: then there is nothing to go back to.
void EWLevelSelect::goBackHome(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  // Once a level start is under way, closing the overlay would interfere with it.
  if (levelChosen) return;
  EWGame* game = EWGame::getGame();
  if (!game) {
    kite::log("EWLevelSelect: goBackHome: no play layer to return to");
    return;
  }
  // The play layer may hold a different level select, and that one must not be closed from here.
  if (game->getLevelSelect() != this) {
    kite::log("EWLevelSelect: goBackHome: the play layer does not hold this level select");
    return;
  }
  // Kept as the last step because it takes this overlay away; no member should be used after it.
  game->exitLevelSelect();
}

void EWLevelSelect::debug_unlockNext(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  const int latest = latestLevel();
  // The new select takes its first page from the current level, so it opens at the level that was
  // latest before this step.
  QFHelper::getInstance()->setCurrentLevel(latest);
  // Past the whole list nothing more opens.
  QFHelper::getInstance()->setCountOfThings(EWGame::kKeyLatestLevel,
                                            std::min(latest + 1, levelCount()));
  replaceWithNewSelect();
}

void EWLevelSelect::debug_resetAll(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  // Only the latest index goes back to 0; ratings, best progress and unlock keys stay stored.
  QFHelper::getInstance()->setCountOfThings(EWGame::kKeyLatestLevel, 0);
  replaceWithNewSelect();
}

// The new select reads the stored values while it is built, so callers must write them first. If
// the scene cannot be made, the running one stays.
void EWLevelSelect::replaceWithNewSelect() {
  if (kite::Scene* scene = createScene())
    kite::SceneManager::shared().replaceSceneWithFade(scene, kDebugFade, kite::Color3B::black());
}
