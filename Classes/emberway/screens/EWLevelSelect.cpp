#include "EWLevelSelect.h"

#include <string>

#include "EWGame.h"
#include "EWOpenAnimationLayer.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/EventDispatcher.h"
#include "kite/Log.h"
#include "kite/SceneManager.h"

namespace {
const kite::Color4B kCoverColor(0, 0, 0, 160);
const char* const kHomeImage = "wisp_button_stop.png";
const char* const kLevelImage = "wisp_cube_start.png";
const char* const kFont = "kk.ttf";
constexpr float kLevelFontSize = 16;
constexpr float kHomeInset = 20;
// The grid: first row under the home button, columns centred on the view.
constexpr float kFirstRowInset = 70;
constexpr float kColumnStep = 56;
constexpr float kRowStep = 46;
}  // namespace

EWLevelSelect* EWLevelSelect::create() { return kite::create<EWLevelSelect>(); }

bool EWLevelSelect::init() {
  if (!kite::Layer::init()) return false;
  addCover();
  addHomeButton();
  addLevelButtons();
  return true;
}

// Nothing under the level select may react while it is open: the cover
// claims and swallows every touch the buttons above it leave.
void EWLevelSelect::addCover() {
  const kite::Rect view = VisibleRect::getVisibleRect();
  kite::LayerColor* cover =
      kite::LayerColor::create(kCoverColor, view.size.width, view.size.height);
  if (!cover) {
    kite::log("EWLevelSelect: the dark cover could not be made");
    return;
  }
  cover->setPosition(view.origin);
  addChild(cover, 0);
  if (kite::TouchListener* listener = kite::TouchListener::create()) {
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](kite::Touch*, kite::Event*) { return true; };
    kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, cover);
  }
}

void EWLevelSelect::addHomeButton() {
  homeButton = QFButton::create(kHomeImage, "", kFont, 0);
  if (!homeButton) return;
  homeButton->setPosition(kite::Vec2(kHomeInset, VisibleRect::top().y - kHomeInset));
  homeButton->addTargetWithActionForControlEvents(this, &EWLevelSelect::goBackHome,
                                                  kite::Control::EventType::TouchUpInside);
  addChild(homeButton, kButtonDepth);
}

void EWLevelSelect::addLevelButtons() {
  levelNode = kite::Node::create();
  if (!levelNode) return;
  addChild(levelNode, kButtonDepth);
  const int count = QFHelper::getInstance()->levelCount();
  for (int level = 0; level < count; ++level) {
    QFButton* button =
        QFButton::create(kLevelImage, std::to_string(level + 1), kFont, kLevelFontSize);
    if (!button) continue;
    button->setTag(level);
    button->setPosition(levelButtonPosition(level));
    button->addTargetWithActionForControlEvents(this, &EWLevelSelect::levelButtonTapped,
                                                kite::Control::EventType::TouchUpInside);
    levelNode->addChild(button);
  }
}

kite::Vec2 EWLevelSelect::levelButtonPosition(int level) {
  const int column = level % kColumns;
  const int row = level / kColumns;
  const float x = VisibleRect::center().x + (column - (kColumns - 1) / 2.0f) * kColumnStep;
  const float y = VisibleRect::top().y - kFirstRowInset - row * kRowStep;
  return kite::Vec2(x, y);
}

QFButton* EWLevelSelect::getLevelButton(int level) const {
  if (!levelNode) return nullptr;
  return dynamic_cast<QFButton*>(levelNode->getChildByTag(level));
}

void EWLevelSelect::goBackHome(kite::Object* /*sender*/, kite::Control::EventType /*event*/) {
  if (levelChosen) return;
  EWGame* game = EWGame::getGame();
  if (!game) {
    kite::log("EWLevelSelect: goBackHome: no play layer to return to");
    return;
  }
  game->exitLevelSelect();
}

void EWLevelSelect::levelButtonTapped(kite::Object* sender, kite::Control::EventType /*event*/) {
  kite::Node* button = dynamic_cast<kite::Node*>(sender);
  if (!button || levelChosen) return;
  const int level = button->getTag();
  if (level != 0) {
    levelChosen = true;
    EWGame::enterLevel(level, false);
    return;
  }
  kite::Scene* story = EWOpenAnimationLayer::createScene();
  if (!story) {
    kite::log("EWLevelSelect: the opening story could not be made; level %d not entered", level);
    return;
  }
  levelChosen = true;
  kite::SceneManager::shared().replaceSceneWithFade(story, kStoryFade, kite::Color3B::black());
}
