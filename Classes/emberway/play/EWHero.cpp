/*
 * Builds the heroine, turns her figure and carries her through death. The hidden body sprite
 * exists from creation, but the visible figure is loaded on the first onEnter, so a direction set
 * earlier is stored and applied then. die() shuts off input, hides her and saves a position for
 * the level, then leaves a delayed call to afterDeath(), which either offers a revive in the
 * running scene or replaces the scene. The isDead flag lets only one such chain run per death.
 */
#include "EWHero.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "EWBlock.h"
#include "EWGame.h"
#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"

namespace {

constexpr int kPuffDepth = 8;
constexpr float kAfterDeathDelay = 0.4f;

// With standard set, the file is read with a new default library instead of the shared one.
kite::Node* readScene(const std::string& name, kite::Object* owner, bool standard) {
  kite::RefPtr<kite::NodeLoaderLibrary> library(standard ? kite::NodeLoaderLibrary::newDefault()
                                                         : kite::NodeLoaderLibrary::shared());
  kite::RefPtr<kite::SceneReader> reader = kite::SceneReader::create(library.get());
  kite::Node* node = reader ? reader->read(name, owner) : nullptr;
  if (!node) kite::log("EWHero: scene file \"%s\" could not be read", name.c_str());
  return node;
}

// Two decimals rounded as the C library rounds them, with no locale's
// decimal mark; "nan" or "inf" for a value that is not finite.
std::string twoDecimals(float value) {
  // Large enough for any float: the biggest has 39 digits before the point, and sign, point and
  // two decimals make 43.
  char text[64];
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("0.00");
}

// The whole range must be one number: "1.5x", a leading blank or a leading plus fails. out is
// written only on success.
bool parseNumber(const char* first, const char* last, float& out) {
  if (first == last) return false;
  float value = 0;
  const std::from_chars_result r = std::from_chars(first, last, value);
  if (r.ec != std::errc() || r.ptr != last) return false;
  out = value;
  return true;
}

}  // namespace

std::string EWHero::lastPosKey(int level) {
  char key[64];
  std::snprintf(key, sizeof key, kKeyLastPos, level);
  return key;
}

// (12.5, -3) becomes "12.50,-3.00". Since no locale can turn the decimal mark into a comma, the
// only comma is the separator.
std::string EWHero::formatLastPos(const kite::Vec2& pos) {
  return twoDecimals(pos.x) + "," + twoDecimals(pos.y);
}

// Splits at the first comma; a second one makes the y part fail. pos keeps its old value when the
// text is refused.
bool EWHero::parseLastPos(const std::string& text, kite::Vec2& pos) {
  const size_t comma = text.find(',');
  float x = 0;
  float y = 0;
  if (comma == std::string::npos || !parseNumber(text.data(), text.data() + comma, x) ||
      !parseNumber(text.data() + comma + 1, text.data() + text.size(), y)) {
    kite::log("EWHero: parseLastPos: \"%s\" is not \"x,y\"", text.c_str());
    return false;
  }
  pos = kite::Vec2(x, y);
  return true;
}

EWHero* EWHero::create() {
  EWHero* hero = new EWHero();
  // The new object holds one reference: autorelease passes it on after success, release frees the
  // object after a failure.
  if (hero->init() && hero->initData()) {
    hero->autorelease();
    return hero;
  }
  kite::log("EWHero: create() failed");
  hero->release();
  return nullptr;
}

EWHero* EWHero::create(const std::string& name) {
  EWHero* hero = new EWHero();
  if (hero->init(name) && hero->initData()) {
    hero->autorelease();
    return hero;
  }
  kite::log("EWHero: create(\"%s\") failed", name.c_str());
  hero->release();
  return nullptr;
}

bool EWHero::init() { return kite::Node::init(); }
bool EWHero::init(const std::string&) { return kite::Node::init(); }

bool EWHero::initData() {
  spriteBody = kite::Sprite::create("wisp_wisp.png");
  if (!spriteBody) {
    kite::log("EWHero: initData: \"wisp_wisp.png\" missing; the body box is empty");
    spriteBody = kite::Sprite::create();
  }
  addChild(spriteBody);
  spriteBody->setVisible(false);
  return true;
}

void EWHero::onEnter() {
  kite::Node::onEnter();
  // A second entry would add another figure and another trail.
  if (hasEntered) return;
  hasEntered = true;
  animateNode = readScene("wisp_character", this, true);
  if (animateNode) {
    animateNode->setPosition(0, -8);
    animateNode->setScale(0.6f);
    addChild(animateNode);
    // Applies a turn that was asked for before there was a figure to mirror.
    updateDirection();
  }
  if (kite::Node* trail = readScene("wisp_character_particle", this, true)) {
    trail->setPosition(0, 0);
    addChild(trail, -1);
  }
}

void EWHero::onExit() { kite::Node::onExit(); }
void EWHero::update(float) {}

bool EWHero::onTouchBegan(kite::Touch*, kite::Event*) { return false; }
void EWHero::onTouchMoved(kite::Touch*, kite::Event*) {}
void EWHero::onTouchEnded(kite::Touch*, kite::Event*) {}

void EWHero::turnRight(bool right) {
  dirIsRight = right;
  updateDirection();
}

void EWHero::updateDirection() {
  if (!animateNode) return;
  // Taking the absolute value first makes repeated calls harmless: 0.6 or -0.6 both give 0.6
  // facing right and -0.6 facing left.
  const float sx = std::fabs(animateNode->getScaleX());
  animateNode->setScale(dirIsRight ? sx : -sx, animateNode->getScaleY());
}

void EWHero::die() {
  kite::log("hero die");
  // Several causes can strike in one frame; without this test each would play the sound and queue
  // its own afterDeath().
  if (isDead) return;
  EWGame* game = EWGame::getGame();
  // Past the goal nothing kills her: a hazard still in reach would
  // otherwise turn the completed level into a death.
  if (game && game->getIsGameOver()) return;
  if (game && nextStandingBlock) {
    nextStandingBlock->stopActionByTag(EWBlock::kTagBlockDip);
    nextStandingBlock = nullptr;
  }
  kite::Audio::shared().playEffect("disappear.mp3", false, 1, 0, 1);
  deadPos = getPosition();
  if (game) game->setCanInteractGame(false);
  isDead = true;
  // Ends a fall or jump in progress. It has to come before the shrink below, which it would
  // otherwise stop as well.
  stopAllActions();
  setVisible(false);

  if (kite::Node* puff = readScene("wisp_boom_01", this, false)) {
    if (getParent()) {
      puff->setScale(1.5f);
      puff->setPosition(getPosition() + kite::Vec2(0, -25));
      // The puff hangs on her parent, because as a child of hers it would be hidden and shrunk
      // with her. It removes itself after a second.
      getParent()->addChild(puff, kPuffDepth);
      puff->runAction(
          kite::Sequence::create(kite::DelayTime::create(1.0f), kite::RemoveSelf::create()));
    }
  }
  QFHelper* helper = QFHelper::getInstance();
  helper->setSkipLevelOpen(true);
  // What is saved is the play layer's last position for her, not deadPos, under a key of the
  // current level.
  if (game)
    kite::Settings::shared().setStringForKey(lastPosKey(helper->getCurrentLevel()),
                                             formatLastPos(game->getHeroLastPos()));
  runAction(kite::EaseExponentialIn::create(kite::ScaleTo::create(0.1f, 0)));
  // The wait runs on the game node, so stopping her own actions does not cancel it, and the
  // captured reference keeps her alive until it ends. Without a game, afterDeath() is not called.
  if (game && game->getGameNode()) {
    kite::RefPtr<EWHero> self(this);
    game->getGameNode()->runAction(
        kite::Sequence::create(kite::DelayTime::create(kAfterDeathDelay),
                               kite::CallFunc::create([self] { self->afterDeath(); })));
  }
}

void EWHero::afterDeath() {
  QFHelper* helper = QFHelper::getInstance();
  // Here the running scene stays, and the play layer shows its revive offer over it.
  if (!helper->getQuillfenVersion()) {
    if (EWGame* game = EWGame::getGame()) game->showPreGameCompleteRelife();
    return;
  }
  kite::Scene* scene = EWGame::createScene();
  if (!scene) return;
  // The play layer is asked for again after createScene(), so that the settings reach the new
  // level before the fade starts.
  if (EWGame* next = EWGame::getGame()) {
    next->setShouldHideFirstDialog(true);
    // The first two levels remind the player how to play.
    if (helper->getCurrentLevel() <= 1) next->showTutWord(helper->localizedString(kTutAfterDeath));
  }
  kite::SceneManager::shared().replaceSceneWithFade(scene, 0.3f);
}
