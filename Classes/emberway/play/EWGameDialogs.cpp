// The play layer's story dialogs, tutorial words and hints, the search for
// the level's node nearest to a point and the HP-bar trigger steps. None of
// them pauses play: they are children of the layer, not of the game node.
#include <memory>
#include <string>
#include <vector>

#include "EWGame.h"
#include "EWOverAnimationLayer.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Ease.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

namespace {

// The tag of the debug lines that scripted runs read.
const char* const kLogTag = "EWDialogs";
const char* const kDialogFont = "ws.ttf";
constexpr float kDialogFontSize = 20.0f;
constexpr float kTutFontSize = 14.0f;
const char* const kDialogMarkerImage = "wisp_dialog.png";
const char* const kHintBackImage = "wisp_back.png";

// Slides: a line or word comes in from 30 units left and leaves 30 units
// right, each in 0.3 s.
constexpr float kSlide = 30.0f;
constexpr float kSlideTime = 0.3f;
// A later line waits 0.6 s. The old one needs 0.3 s to slide out, so the panel stands empty for
// another 0.3 s before the new line comes in.
constexpr float kLaterLineDelay = 0.6f;
constexpr float kMarkerDelay = 1.0f;
constexpr float kMarkerPulse = 1.0f;
constexpr uint8_t kMarkerPulseLow = 150;
constexpr float kDialogFadeOut = 0.4f;
constexpr float kControlsFadeIn = 0.3f;
constexpr float kOverStoryFade = 0.2f;
// The hide sequence of the panel, so that a later line can stop it.
constexpr int kTagDialogHide = 99224;

constexpr float kTutBelowMiddle = 15.0f;
constexpr float kFirstTutDelay = 1.0f;
// Must stay longer than kSlideTime. The label's text is swapped after this delay, and at 0.33 s
// the old word has just finished its 0.3 s fade.
constexpr float kNextTutDelay = 0.33f;
constexpr float kTutAfterDeathDelay = 1.0f;
constexpr float kTutPlaceTime = 0.01f;

constexpr uint8_t kHintDimOpacity = 100;
constexpr float kHintMoveTime = 0.7f;
constexpr float kHintScaleTime = 0.9f;
constexpr float kHintScale = 1.3f;
constexpr float kBackBelowMiddle = 40.0f;
// By then the hinted node has finished its 0.7 s move and 0.9 s scaling. With the 0.8 s pop-in the
// back image comes to rest 2.4 s after the hint starts.
constexpr float kBackDelay = 1.6f;
constexpr float kBackPopIn = 0.8f;
constexpr float kBackPopOut = 0.3f;
constexpr float kHintReturnDelay = 0.3f;
constexpr float kHintReturnScale = 0.5f;
constexpr float kHintReturnMove = 0.4f;
// Must cover the node's way home, 0.3 s of waiting and 0.5 s of scaling, because the node is
// handed back to the level when this runs out. 1.2 s leaves 0.4 s to spare.
constexpr float kHintCloseDelay = 1.2f;

constexpr float kNearestNodeRange = 30.0f;

// The dialog line's resting place, and the tutorial word's.
kite::Vec2 dialogLinePos() {
  const kite::Vec2 center = VisibleRect::center();
  return kite::Vec2(center.x, center.y / 2);
}

kite::Vec2 tutWordPos() {
  const kite::Vec2 center = VisibleRect::center();
  // With the screen's centre at y 160 the word rests at y 65, just under the dialog line's 80.
  return kite::Vec2(center.x, center.y / 2 - kTutBelowMiddle);
}

// Whole units, as the label boxes are given.
kite::Size wholeUnits(float width, float height) {
  // The casts cut the fraction off instead of rounding: a width of 287.9 becomes 287.
  return kite::Size(static_cast<float>(static_cast<int>(width)),
                    static_cast<float>(static_cast<int>(height)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Story dialog

void EWGame::showDialog(const std::string& text, bool last) {
  // A retry does not tell the level's first story again.
  if (shouldHideFirstDialog && !last) {
    // The skip uses the flag up, so the next call shows its line. A call with last set goes past
    // this test and leaves the flag as it was.
    shouldHideFirstDialog = false;
    return;
  }
  // The controls stay hidden through all the lines of a story; the end of hideDialog's fade brings
  // them back.
  if (inGameUI) inGameUI->setVisible(false);
  float delay = 0;
  if (!dialogNode) {
    buildDialogPanel();
    if (!dialogNode) return;
  } else {
    // A line asked for while the panel fades away keeps the panel.
    if (dialogNode->getActionByTag(kTagDialogHide)) {
      // The stop comes before the opacity reset. Left running, the sequence would go on fading the
      // panel and then remove it together with the new line.
      dialogNode->stopActionByTag(kTagDialogHide);
      dialogNode->setOpacity(255);
    }
    // The tag marks the line now on show. One that is already sliding out has lost it and causes
    // no further delay.
    if (dialogNode->getChildByTag(kTagDialogLine)) {
      slideOutDialogLine();
      delay = kLaterLineDelay;
    }
  }

  const std::string shown = QFHelper::getInstance()->localizedString(text);
  const kite::Vec2 right = VisibleRect::right();
  const kite::Vec2 center = VisibleRect::center();
  // The box is a share of the screen: with right.x 480 and center.y 160 it is 288 wide and 128
  // high, and the text is centred in it both ways.
  kite::Label* line = kite::Label::createWithTTF(
      shown, kDialogFont, kDialogFontSize, wholeUnits(right.x * 0.6f, center.y * 0.8f),
      kite::TextHAlignment::Center, kite::TextVAlignment::Center);
  if (line) {
    line->setPosition(dialogLinePos() - kite::Vec2(kSlide, 0));
    // Transparent from the start, so that the line is not seen waiting at its starting point
    // during the delay.
    line->setOpacity(0);
    dialogNode->addChild(line, kDialogDepth, kTagDialogLine);
    // The move and the fade run together after the delay, so a first line is in place after 0.3 s
    // and a later one after 0.9 s.
    line->runAction(kite::Sequence::create(
        kite::DelayTime::create(delay),
        kite::Spawn::create(
            kite::EaseIn::create(kite::MoveTo::create(kSlideTime, dialogLinePos()), 1),
            kite::EaseIn::create(kite::FadeIn::create(kSlideTime), 1))));
  }
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "dialog line %d: \"%s\"", dialogIndex,
                  shown.c_str());

  // Taps count only once the marker shows.
  if (dialogMarker) {
    // The marker may still be running the actions of the line before. Hiding it also shuts off
    // taps, since the touch handler asks whether it is visible; the new sequence shows it again.
    dialogMarker->stopAllActions();
    dialogMarker->setVisible(false);
    dialogMarker->setOpacity(0);
    dialogMarker->runAction(
        kite::Sequence::create(kite::DelayTime::create(delay + kMarkerDelay), kite::Show::create(),
                               kite::FadeIn::create(kSlideTime),
                               kite::RepeatForever::create(kite::Sequence::create(
                                   kite::FadeTo::create(kMarkerPulse, kMarkerPulseLow),
                                   kite::FadeIn::create(kMarkerPulse)))));
  }
}

// The panel swallows every touch while it exists, its fade-out included.
void EWGame::buildDialogPanel() {
  // Failure is reported through dialogNode staying null, which showDialog tests right after the
  // call.
  dialogNode = kite::Node::create();
  if (!dialogNode) {
    kite::log("EWGame: showDialog: the dialog panel could not be made");
    return;
  }
  // Lets the single fade in hideDialog take the line and the marker along with the panel.
  dialogNode->setCascadeOpacityEnabled(true);
  addChild(dialogNode, kDialogDepth);

  dialogMarker = kite::Sprite::create(kDialogMarkerImage);
  if (dialogMarker) {
    // The negative x scale mirrors the image left to right.
    dialogMarker->setScale(-1, 1);
    dialogMarker->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    dialogMarker->setPosition(VisibleRect::right().x - 40, 40);
    dialogMarker->setCascadeOpacityEnabled(true);
    dialogNode->addChild(dialogMarker);
  }

  kite::TouchListener* listener = kite::TouchListener::create();
  if (!listener) return;
  listener->setSwallowTouches(true);
  // Returning true claims the touch, which is what makes the swallowing work and brings the end of
  // the touch to onTouchEnded.
  listener->onTouchBegan = [](kite::Touch*, kite::Event*) {
    kite::log("touch dialog");
    return true;
  };
  // The handler compares this pointer with the member, so a touch that ends after the panel was
  // let go or replaced does not advance the story.
  kite::Node* panel = dialogNode;
  listener->onTouchEnded = [this, panel](kite::Touch*, kite::Event*) {
    if (panel == dialogNode && dialogMarker && dialogMarker->isVisible()) dialogTapped();
  };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dialogNode);
}

// Expects a panel with a tagged line on it; neither is tested here, so the caller has to check
// first, as showDialog does.
void EWGame::slideOutDialogLine() {
  kite::Node* shown = dialogNode->getChildByTag(kTagDialogLine);
  // Gives up the tag at once. The old line is still a child for 0.3 s, and the new line takes the
  // same tag in the meantime.
  shown->setTag(0);
  shown->runAction(kite::Sequence::create(
      kite::Spawn::create(kite::MoveBy::create(kSlideTime, kite::Vec2(kSlide, 0)),
                          kite::FadeOut::create(kSlideTime)),
      kite::RemoveSelf::create()));
}

void EWGame::dialogTapped() {
  ++dialogIndex;
  QFHelper* helper = QFHelper::getInstance();
  // On the last level any dialog tap leads to the ending story.
  if (helper->getCurrentLevel() == helper->levelCount() - 1) {
    if (kite::Scene* story = EWOverAnimationLayer::createScene())
      kite::SceneManager::shared().replaceSceneWithFade(story, kOverStoryFade);
    return;
  }
  if (dialogIndex < static_cast<int>(dialogs.size())) {
    showDialog(dialogs[static_cast<size_t>(dialogIndex)], false);
    return;
  }
  // With the list empty, a tap that still lands on the fading panel fails the size test above and
  // comes here again instead of showing a line.
  dialogs.clear();
  hideDialog();
  showTutWord(helper->localizedString(kTutAfterDialog));
}

// A tap during the fade-out hides again: the fade starts over from where it
// is, and the controls come back once.
void EWGame::hideDialog() {
  if (!dialogNode) return;
  // Two hide sequences must not run side by side, or both would run the callbacks that follow the
  // fade.
  dialogNode->stopActionByTag(kTagDialogHide);
  kite::Node* panel = dialogNode;
  kite::Action* hide =
      kite::Sequence::create(kite::FadeOut::create(kDialogFadeOut), kite::CallFunc::create([this] {
                               if (!inGameUI) return;
                               // Made visible at opacity 0 first, so that the controls fade in
                               // rather than flash up at full strength.
                               inGameUI->setVisible(true);
                               inGameUI->setOpacity(0);
                               inGameUI->runAction(kite::FadeIn::create(kControlsFadeIn));
                             }),
                             kite::CallFunc::create([this, panel] {
                               // The members are cleared before the panel is removed, so they do
                               // not go on pointing at it, and only if they still belong to this
                               // panel.
                               if (dialogNode == panel) {
                                 dialogNode = nullptr;
                                 dialogMarker = nullptr;
                               }
                               panel->removeFromParent();
                             }));
  if (!hide) return;
  // Without the tag neither a repeated hide nor a new line in showDialog could find this sequence
  // to stop it.
  hide->setTag(kTagDialogHide);
  dialogNode->runAction(hide);
}

// ---------------------------------------------------------------------------
// Tutorial word

void EWGame::showTutWord(const std::string& text) {
  const kite::Vec2 rest = tutWordPos();
  const kite::Vec2 start = rest - kite::Vec2(kSlide, 0);
  float delay = 0;
  // One label serves for all words: it is made on the first call and reused afterwards with a new
  // text.
  if (!tutWordLabel) {
    const kite::Vec2 right = VisibleRect::right();
    const kite::Vec2 center = VisibleRect::center();
    tutWordLabel = kite::Label::createWithTTF(
        QFHelper::getInstance()->localizedString(text), kDialogFont, kTutFontSize,
        wholeUnits(right.x * 0.7f, center.y * 0.7f), kite::TextHAlignment::Center);
    if (!tutWordLabel) {
      kite::log("EWGame: showTutWord(\"%s\"): the label could not be made", text.c_str());
      return;
    }
    tutWordLabel->setOpacity(0);
    tutWordLabel->setPosition(start);
    addChild(tutWordLabel, kTutWordDepth);
    delay = kFirstTutDelay;
  } else {
    // Also drops a word that is still waiting for its turn: its text swap has not run yet, so it
    // is never shown.
    tutWordLabel->stopAllActions();
    tutWordLabel->runAction(
        kite::Spawn::create(kite::MoveBy::create(kSlideTime, kite::Vec2(kSlide, 0)),
                            kite::FadeOut::create(kSlideTime)));
    delay = kNextTutDelay;
  }
  // After a death the word waits for the level to be placed again.
  if (QFHelper::getInstance()->getSkipLevelOpen()) delay += kTutAfterDeathDelay;

  kite::Label* label = tutWordLabel;
  // Runs beside the slide-out started above. After the delay the invisible label jumps back to the
  // left, takes its new text and slides in to its resting place.
  tutWordLabel->runAction(kite::Sequence::create(
      kite::DelayTime::create(delay), kite::MoveTo::create(kTutPlaceTime, start),
      kite::CallFunc::create([label, text] {
        const std::string shown = QFHelper::getInstance()->localizedString(text);
        label->setString(shown);
        kite::logTagged(kite::LogLevel::Debug, kLogTag, "tutorial word: \"%s\"", shown.c_str());
      }),
      kite::Spawn::create(kite::MoveTo::create(kSlideTime, rest),
                          kite::FadeIn::create(kSlideTime))));
}

// ---------------------------------------------------------------------------
// Hint

void EWGame::hintNode(int tag) {
  // Looks among the level's direct children. When none has the tag, the method returns before it
  // has changed anything.
  kite::Node* node = levelNode ? levelNode->getChildByTag(tag) : nullptr;
  if (!node) {
    kite::log("EWGame: hintNode(%d): no child of the level has that tag", tag);
    return;
  }
  tapSeq.clear();
  // Place and depth are noted in the level's terms before the node leaves it; closeHint needs both
  // to put it back.
  const kite::Vec2 pos = node->getPosition();
  const int depth = node->getLocalZOrder();
  canInteractGame = false;

  kite::Node* overlay = kite::Node::create();
  const kite::Size screen = VisibleRect::getVisibleRect().size;
  kite::LayerColor* dim =
      kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), screen.width, screen.height);
  kite::Sprite* back = kite::Sprite::create(kHintBackImage);
  if (!overlay || !dim || !back) {
    kite::log("EWGame: hintNode(%d): the hint overlay could not be made", tag);
    // Undoes the lock set above, since without an overlay there is no closeHint to lift it.
    canInteractGame = true;
    return;
  }
  addChild(overlay, kHintDepth);
  hintOverlay = overlay;
  dim->setOpacity(kHintDimOpacity);
  overlay->addChild(dim, 0);

  // The node keeps its actions and listeners while it visits the overlay.
  const kite::Vec2 world = levelNode->convertToWorldSpace(pos);
  // Holds the node between the two parents; without this reference the removal could free it
  // before the overlay takes it.
  kite::RefPtr<kite::Node> keep(node);
  node->removeFromParentAndCleanup(false);
  overlay->addChild(node);
  node->setPosition(overlay->convertToNodeSpace(world));
  node->runAction(kite::Spawn::create(
      kite::MoveTo::create(kHintMoveTime, overlay->convertToNodeSpace(VisibleRect::center())),
      kite::EaseBackOut::create(kite::ScaleTo::create(kHintScaleTime, kHintScale))));

  const kite::Vec2 center = VisibleRect::center();
  // Starts at nothing and grows to a scale of -1 by 1, so the image ends up mirrored. It stands on
  // its bottom edge, 40 units below the centre.
  back->setScale(0);
  back->setAnchorPoint(kite::Vec2(0.5f, 0));
  back->setPosition(center.x, center.y - kBackBelowMiddle);
  overlay->addChild(back);
  back->runAction(
      kite::Sequence::create(kite::DelayTime::create(kBackDelay),
                             kite::EaseBackOut::create(kite::ScaleTo::create(kBackPopIn, -1, 1))));
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "hint of the node tagged %d", tag);

  kite::TouchListener* listener = kite::TouchListener::create();
  if (!listener) return;
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [](kite::Touch*, kite::Event*) { return true; };
  // The handler keeps its own reference to the level, because closeHint converts through it and
  // adds the node to it later.
  kite::RefPtr<kite::Node> level(levelNode);
  // Shared by all copies of the handler, so that a second tap on the back image cannot start the
  // return twice.
  auto closing = std::make_shared<bool>(false);
  listener->onTouchEnded = [this, node, level, pos, depth, back, overlay, closing](
                               kite::Touch* touch, kite::Event*) {
    // A running action means the back image is still waiting or popping in, so the hint cannot be
    // closed in its first 2.4 s.
    if (*closing || back->getNumberOfRunningActions() > 0) return;
    // The image is a child of the overlay and its box is in overlay coordinates, so the touch has
    // to be converted to them first.
    if (!back->getBoundingBox().containsPoint(overlay->convertToNodeSpace(touch->getLocation())))
      return;
    *closing = true;
    closeHint(node, level.get(), pos, depth, back);
  };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim);
}

// The node goes back where it was in the level, at its old depth; the
// overlay stays 1.2 s to take the touches of the return.
void EWGame::closeHint(kite::Node* node, kite::Node* level, const kite::Vec2& pos, int depth,
                       kite::Sprite* back) {
  kite::Node* overlay = node->getParent();
  if (!overlay) return;
  // Input comes back only for a living hero in a running game; a death during the hint leaves it
  // locked.
  if (hero && !hero->getIsDead() && !isGameOver) canInteractGame = true;
  back->runAction(kite::EaseBackIn::create(kite::ScaleTo::create(kBackPopOut, 0)));
  // Worked out now rather than when the hint opened, so a level that has moved since still gets
  // the node at the right spot.
  const kite::Vec2 home = overlay->convertToNodeSpace(level->convertToWorldSpace(pos));
  node->runAction(kite::Sequence::create(
      kite::DelayTime::create(kHintReturnDelay),
      kite::Spawn::create(kite::EaseBackIn::create(kite::ScaleTo::create(kHintReturnScale, 1)),
                          kite::MoveTo::create(kHintReturnMove, home))));
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "hint closed");

  // The callback runs 1.2 s later; these references keep the node and the level alive until then.
  kite::RefPtr<kite::Node> keepNode(node);
  kite::RefPtr<kite::Node> keepLevel(level);
  overlay->runAction(kite::Sequence::create(
      kite::DelayTime::create(kHintCloseDelay),
      kite::CallFunc::create([this, keepNode, keepLevel, pos, depth, overlay] {
        // The node leaves the overlay before it joins the level, as it can have one parent at a
        // time. Passing false keeps its actions and listeners.
        keepNode->removeFromParentAndCleanup(false);
        keepLevel->addChild(keepNode.get(), depth);
        // The position last set was in overlay coordinates; this restores the exact one in the
        // level's.
        keepNode->setPosition(pos);
        // Leaves the member alone if it has come to point at another hint's overlay.
        if (hintOverlay == overlay) hintOverlay = nullptr;
        overlay->removeFromParent();
      })));
}

// ---------------------------------------------------------------------------
// Nearest node and the HP-bar steps

kite::Node* EWGame::findNodeByPos(const kite::Vec2& point) const {
  if (!levelNode) return nullptr;
  kite::Node* best = nullptr;
  float bestDistance = 0;
  for (kite::Node* child : levelNode->getChildren()) {
    // Child positions are in the level's coordinates, so the point must be given in them too.
    const float d = child->getPosition().distance(point);
    // The first child is taken whatever its distance; after that only a strictly nearer one wins,
    // so of two equally near the earlier stays.
    if (!best || d < bestDistance) {
      best = child;
      bestDistance = d;
    }
  }
  // The limit is exclusive: a child 29.9 units away is returned, one at exactly 30 is not. A level
  // without children also gives null.
  return best && bestDistance < kNearestNodeRange ? best : nullptr;
}

// The HP bar is an empty group that stays hidden: showing it changes nothing.
void EWGame::showHPBar() {}

void EWGame::hideHPBar() {
  if (hpBar) hpBar->setVisible(false);
}
