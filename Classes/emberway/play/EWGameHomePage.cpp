// The play layer's home page, in-game controls, pause and level select.
#include <string>

#include "EWGame.h"
#include "EWLevelSelect.h"
#include "PlatformBridge.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

// ---------------------------------------------------------------------------
// Home page

namespace {

// Far above the in-game controls' 10, so that the page and its dim layer cover them and the level.
constexpr int kHomeUIDepth = 99;
constexpr int kInGameUIDepth = 10;
constexpr int kLevelTitleDepth = 5;
constexpr uint8_t kDimOpacity = 100;
// Of 255, so the row buttons show at about 70 percent and the shape buttons below at about 59.
constexpr uint8_t kMenuButtonOpacity = 178;
constexpr uint8_t kShapeButtonOpacity = 150;
constexpr float kMenuRowInset = 20.0f;
constexpr float kButtonLabelX = 60.0f;
constexpr float kLevelLabelXChinese = 65.0f;
constexpr float kLevelSelectFade = 0.3f;
constexpr float kLevelSelectLinger = 0.1f;
// Levels below the game node that pause and resume with it.
constexpr int kPauseDepth = 4;
const char* const kRateTitle = "\xE7\xBB\x99\xE4\xB8\xAA\xE5\xA5\xBD\xE8\xAF\x84!!";

bool isLanguage(kite::LanguageType language) {
  return kite::Platform::currentLanguage() == language;
}

// The size of every home-page button label.
float menuLabelSize() {
  // The test covers both languages before the choice is made: French or Spanish gives 12, any
  // other language 15.
  return isLanguage(kite::LanguageType::French) || isLanguage(kite::LanguageType::Spanish) ? 12.0f
                                                                                           : 15.0f;
}

// Bottom-up: every node is paused or resumed after all of its own children.
void applyToSubtree(kite::Node* node, int levelsLeft, bool pause) {
  // The starting node itself is not touched, so callers treat it separately. With 4 levels its
  // children down to their great-grandchildren are reached; anything deeper is left as it is.
  if (levelsLeft <= 0) return;
  for (kite::Node* child : node->getChildren()) {
    applyToSubtree(child, levelsLeft - 1, pause);
    if (pause) {
      child->pause();
    } else {
      child->resume();
    }
  }
}

// Turns left and right for 0.8 s, then rests 6 s, for ever.
kite::Action* wiggleForEver() {
  // The angle is -10 at 0.1 s, 10 at 0.3 s, -10 at 0.5 s, 10 at 0.7 s and 0 at 0.8 s. Ending
  // upright lets each 6.8 s round join the next without a jump.
  return kite::RepeatForever::create(
      kite::Sequence::create(kite::RotateTo::create(0.1f, -10), kite::RotateTo::create(0.2f, 10),
                             kite::RotateTo::create(0.2f, -10), kite::RotateTo::create(0.2f, 10),
                             kite::RotateTo::create(0.1f, 0), kite::DelayTime::create(6.0f)));
}

}  // namespace

// Needs homeUI to exist already. Returns null when the button could not be made, which callers
// test before they add a label or a target.
QFButton* EWGame::addMenuButton(const std::string& image, const kite::Vec2& position,
                                uint8_t opacity) {
  QFButton* button = QFButton::createWithImage(image);
  if (!button) return nullptr;
  button->setPosition(position);
  // The label added later then shares the button's opacity and follows the fades of the whole
  // page.
  button->setCascadeOpacityEnabled(true);
  button->setOpacity(opacity);
  homeUI->addChild(button);
  return button;
}

// The height comes from the caller and places the label halfway up the button; x is counted from
// the button's left edge.
void EWGame::addMenuLabel(kite::Node* button, const std::string& key, float x, float height) {
  if (!button) return;
  kite::Label* label = kite::Label::createWithTTF(QFHelper::getInstance()->localizedString(key),
                                                  "kk.ttf", menuLabelSize());
  if (!label) return;
  label->setPosition(x, height / 2);
  button->addChild(label);
}

void EWGame::setupBeforeGameUIs() {
  homeUI = kite::Node::create();
  if (!homeUI) return;
  // enterLevelSelect and exitLevelSelect fade this one node; without the cascade its buttons and
  // title would stay as they are.
  homeUI->setCascadeOpacityEnabled(true);
  addChild(homeUI, kHomeUIDepth);

  const kite::Vec2 right = VisibleRect::right();
  const kite::Vec2 top = VisibleRect::top();
  const kite::Vec2 center = VisibleRect::center();
  const kite::Size screen = VisibleRect::getVisibleRect().size;

  // While the page shows, nothing below it gets a touch; its buttons,
  // above the dim layer, get theirs first.
  if (kite::LayerColor* dim =
          kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), screen.width, screen.height)) {
    dim->setOpacity(kDimOpacity);
    homeUI->addChild(dim, 0);
    if (kite::TouchListener* listener = kite::TouchListener::create()) {
      listener->setSwallowTouches(true);
      // The handler holds the page itself, not the member, and asks it at every touch.
      kite::Node* page = homeUI;
      // A hidden page refuses the touch, which then goes on to the game. Claiming it regardless
      // would block play, as the dim layer exists even while the page is closed.
      listener->onTouchBegan = [page](kite::Touch*, kite::Event*) { return page->isVisible(); };
      kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, dim);
    }
  }

  const float rowY = top.y - kMenuRowInset;
  // The row is laid out in eighths of the width: with right.x 480 the buttons stand at x 60, 240,
  // 300 and 420.
  QFButton* settings = addMenuButton("wisp_button_setting.png", kite::Vec2(right.x * 0.125f, rowY),
                                     kMenuButtonOpacity);
  // Measured once on this button and used for the labels of the whole row, which therefore sit at
  // one height. Without the button it is 0 and labels fall to the bottom edge.
  const float labelHeight = settings ? settings->getContentSize().height : 0;
  if (settings) {
    addMenuLabel(settings, "SETTINGS", kButtonLabelX, labelHeight);
    settings->addTargetWithActionForControlEvents(this, &EWGame::showSettingsPage,
                                                  kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* level =
          addMenuButton("wisp_button_level.png", kite::Vec2(center.x, rowY), kMenuButtonOpacity)) {
    const bool chinese = isLanguage(kite::LanguageType::Chinese);
    addMenuLabel(level, "DREAMS", chinese ? kLevelLabelXChinese : kButtonLabelX, labelHeight);
    level->addTargetWithActionForControlEvents(this, &EWGame::enterLevelSelect,
                                               kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* about = addMenuButton("wisp_button_info.png", kite::Vec2(right.x * 0.875f, rowY),
                                      kMenuButtonOpacity)) {
    addMenuLabel(about, "ABOUT", kButtonLabelX, labelHeight);
    about->addTargetWithActionForControlEvents(this, &EWGame::showAboutUs,
                                               kite::Control::EventType::TouchUpInside);
  }
  if (QFButton* rank = addMenuButton("wisp_button_gamecenter.png",
                                     kite::Vec2(right.x * 0.625f, rowY), kMenuButtonOpacity)) {
    rank->setVisible(false);
    addMenuLabel(rank, "RANK", kButtonLabelX, labelHeight);
    rank->addTargetWithActionForControlEvents(this, &EWGame::showGameCenter,
                                              kite::Control::EventType::TouchUpInside);
  }
  // The one image button of the page at full opacity. It closes the page and resumes the level.
  if (QFButton* play =
          addMenuButton("wisp_button_play.png", kite::Vec2(center.x, center.y - 30), 255)) {
    play->addTargetWithActionForControlEvents(this, &EWGame::closeBeforeGameUI,
                                              kite::Control::EventType::TouchUpInside);
  }

  // Both must hold: an Android device and Chinese as its current language.
  if (kite::Platform::targetPlatform() == kite::TargetPlatform::Android &&
      isLanguage(kite::LanguageType::Chinese)) {
    if (kite::ControlButton* rate = kite::ControlButton::create(kRateTitle, "kk.ttf", 20)) {
      rate->setPosition(right.x - 50, 20);
      rate->setCascadeOpacityEnabled(true);
      homeUI->addChild(rate);
      rate->addTargetWithActionForControlEvents(this, &EWGame::moreAppsButtonTapped,
                                                kite::Control::EventType::TouchUpInside);
      rate->runAction(wiggleForEver());
    }
  }

  // Levels count from 0 and are shown from 1, so level 0 reads as 1. The text is built here once
  // and does not follow a later change of level.
  const std::string title = QFHelper::getInstance()->localizedString("DREAM") + " " +
                            std::to_string(QFHelper::getInstance()->getCurrentLevel() + 1);
  if (kite::Label* levelTitle = kite::Label::createWithTTF(title, "kk.ttf", 20)) {
    levelTitle->setPosition(center.x, center.y + 40);
    homeUI->addChild(levelTitle, kLevelTitleDepth);
  }

  // Shown only while open.
  homeUI->setVisible(false);
}

// ---------------------------------------------------------------------------
// In-game controls

void EWGame::setupInGameUIs() {
  inGameUI = kite::Node::create();
  if (!inGameUI) return;
  // The end of a story dialog fades the controls in through this node, so its opacity has to reach
  // the buttons.
  inGameUI->setCascadeOpacityEnabled(true);
  addChild(inGameUI, kInGameUIDepth);

  const kite::Vec2 right = VisibleRect::right();
  const kite::Vec2 top = VisibleRect::top();
  const kite::Vec2 center = VisibleRect::center();

  // The bar starts hidden, and its frame, fill and colour layer hang below it, so hiding this one
  // node hides them all.
  hpBar = kite::Sprite::create();
  if (hpBar) {
    hpBar->setPosition(center.x, top.y - 20);
    hpBar->setVisible(false);
    inGameUI->addChild(hpBar, 5);
    // The frame and the fill are placed from the bar's own size: the frame on its middle, the fill
    // from its left edge.
    const kite::Size bar = hpBar->getContentSize();
    hpBarFrame = kite::Sprite::create();
    if (hpBarFrame) {
      hpBarFrame->setPosition(bar.width / 2, bar.height / 2);
      // Depth 7 puts the frame over the fill at 6, whichever is added first.
      hpBar->addChild(hpBarFrame, 7);
    }
    hpBarFill = kite::Sprite::create();
    if (hpBarFill) {
      // Anchored at the middle of its left side, so the fill's left edge lies on the bar's.
      hpBarFill->setAnchorPoint(kite::Vec2(0, 0.5f));
      hpBarFill->setPosition(0, bar.height / 2);
      hpBar->addChild(hpBarFill, 6);
      const kite::Size fill = hpBarFill->getContentSize();
      // Lies over the fill at the fill's size, but at opacity 0 it does not show.
      hpBarColor =
          kite::LayerColor::create(kite::Color4B(255, 255, 255, 255), fill.width, fill.height);
      if (hpBarColor) {
        hpBarColor->setOpacity(0);
        hpBarFill->addChild(hpBarColor);
      }
    }
  }

  // The star button's size places the moon button and the hidden right one.
  starButton = QFButton::createWithImage("wisp_button_star.png");
  // Without the star button the size is 0, and the buttons placed from it move to 10 units from
  // the screen's edges.
  const kite::Size star = starButton ? starButton->getContentSize() : kite::Size();

  shapeButton0 = QFButton::createWithImage("");
  if (shapeButton0) {
    // Placed from its own size, unlike the other three shape buttons, which use the star's.
    const kite::Size own = shapeButton0->getContentSize();
    addShapeButton(shapeButton0, kite::Vec2(own.width / 2 + 10, own.height * 1.6f + 10));
    shapeButton0->setVisible(false);
  }
  shapeButton3 = QFButton::createWithImage("");
  if (shapeButton3) {
    // This makes an upper row: with a star 60 units high the centre is at y 106, against 40 for
    // the star itself, which leaves 6 units between buttons of that height.
    addShapeButton(shapeButton3,
                   kite::Vec2(right.x - star.width / 2 - 10, star.height * 1.6f + 10));
    shapeButton3->setVisible(false);
  }
  // Added after the hidden buttons although it was made before them, since its size was needed
  // first. A null button is turned away inside addShapeButton.
  addShapeButton(starButton, kite::Vec2(right.x - star.width / 2 - 10, star.height / 2 + 10));
  moonButton = QFButton::createWithImage("wisp_button_moon.png");
  // Mirrors the star's place: with a star 60 units wide the moon is centred 40 units from the left
  // edge and the star 40 from the right.
  addShapeButton(moonButton, kite::Vec2(star.width / 2 + 10, star.height / 2 + 10));

  if (QFButton* pause = QFButton::createWithImage("wisp_button_stop.png")) {
    pause->setPosition(right.x - 30, top.y - 20);
    inGameUI->addChild(pause);
    // This button does not just stop the level: its handler also swaps the controls for the home
    // page.
    pause->addTargetWithActionForControlEvents(this, &EWGame::openBeforeGameUI,
                                               kite::Control::EventType::TouchUpInside);
  }

  timeLabel = kite::Label::createWithTTF(
      QFHelper::getInstance()->localizedString("TIME") + " 00:00", "ws.ttf", 30);
  if (timeLabel) {
    timeLabel->setTextColor(kite::Color4B(255, 255, 255, 255));
    timeLabel->setPosition(center.x, top.y - 25);
    timeLabel->setVisible(false);
    inGameUI->addChild(timeLabel);
  }
}

// The shape taps must be silent: they come fast and the heroine's own
// sounds answer them.
void EWGame::addShapeButton(kite::ControlButton* button, const kite::Vec2& position) {
  // Lets setupInGameUIs pass on whatever the button factory returned. inGameUI must exist by now.
  if (!button) return;
  button->setPosition(position);
  button->setOpacity(kShapeButtonOpacity);
  QFButton::setTouchDownActiveSound(button, false);
  inGameUI->addChild(button);
  // One handler gets the press and both kinds of release. Without TouchUpOutside, a finger that
  // slides off the button before lifting would leave a press with no release reported.
  button->addTargetWithActionForControlEvents(this, &EWGame::colorButtonTapped,
                                              kite::Control::EventType::TouchUpInside);
  button->addTargetWithActionForControlEvents(this, &EWGame::colorButtonTapped,
                                              kite::Control::EventType::TouchDown);
  button->addTargetWithActionForControlEvents(this, &EWGame::colorButtonTapped,
                                              kite::Control::EventType::TouchUpOutside);
}

// ---------------------------------------------------------------------------
// Opening and closing the home page; pause

void EWGame::openBeforeGameUI(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  // Pauses first, then swaps the controls for the page. closeBeforeGameUI undoes both steps.
  pauseGame();
  if (inGameUI) inGameUI->setVisible(false);
  if (homeUI) homeUI->setVisible(true);
  sendBridgeMessage("ShowFullScreenAd");
}

void EWGame::closeBeforeGameUI(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  resumeGame();
  if (inGameUI) inGameUI->setVisible(true);
  if (homeUI) homeUI->setVisible(false);
}

// The dialogs, tutorial words and hints are children of the layer, not of
// the game node, so they keep running while the level is paused.
void EWGame::pauseGame() {
  // Stops the layer's own frame update, which pausing the game node does not reach. It comes
  // before the null test, so it happens without a game node too.
  unscheduleUpdate();
  if (!gameNode) return;
  // The helper leaves its starting node out, so the game node is paused by a call of its own,
  // after everything below it.
  applyToSubtree(gameNode, kPauseDepth, true);
  gameNode->pause();
}

void EWGame::resumeGame() {
  scheduleUpdate();
  if (!gameNode) return;
  // Must use the same depth as pauseGame, or some nodes would stay paused. It resumes every node
  // it reaches, including one that was paused for another reason.
  applyToSubtree(gameNode, kPauseDepth, false);
  gameNode->resume();
}

void EWGame::pauseSwitchGame(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  // The layer's own tag holds the state. Any value other than kTagPausedBySwitch counts as
  // running, so the first use pauses.
  if (getTag() == kTagPausedBySwitch) {
    resumeGame();
    setTag(kTagRunningBySwitch);
  } else {
    pauseGame();
    setTag(kTagPausedBySwitch);
  }
}

// ---------------------------------------------------------------------------
// Level select

// The home page only fades: it stays visible so that its dim layer still
// takes whatever the level select lets through.
void EWGame::enterLevelSelect(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  levelSelect = EWLevelSelect::create();
  // On failure the method leaves before the home page has begun to fade, so the player still has
  // the page to use.
  if (!levelSelect) {
    kite::log("EWGame: enterLevelSelect: the level select could not be made");
    return;
  }
  addChild(levelSelect, kLevelSelectDepth);
  levelSelect->setCascadeOpacityEnabled(true);
  // Set before the fade-in so that the first frame does not show the level select at full
  // strength.
  levelSelect->setOpacity(0);
  levelSelect->runAction(kite::FadeIn::create(kLevelSelectFade));
  // Runs at the same time as the fade-in above, so the two pages cross over within 0.3 s.
  if (homeUI) homeUI->runAction(kite::FadeOut::create(kLevelSelectFade));
}

void EWGame::exitLevelSelect() {
  // Makes a second call harmless: the member is cleared below as soon as the first one has started
  // the fade.
  if (!levelSelect) return;
  // The removal step keeps the layer alive until it has run.
  levelSelect->runAction(kite::Sequence::create(kite::FadeOut::create(kLevelSelectFade),
                                                kite::DelayTime::create(kLevelSelectLinger),
                                                kite::RemoveSelf::create()));
  // Cleared at once, though the layer stays on screen for up to 0.4 s more. A new level select can
  // be opened meanwhile without touching the one that is leaving.
  levelSelect = nullptr;
  // Starts together with the level select's fade-out. The page was not hidden, so raising its
  // opacity is enough to bring it back.
  if (homeUI) homeUI->runAction(kite::FadeIn::create(kLevelSelectFade));
}
