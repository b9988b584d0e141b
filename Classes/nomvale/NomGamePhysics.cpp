// Contacts, steering and the end of the run.
#include "NomGameScene.h"
#include "NomObjectNinja.h"
#include "QFHelper.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/ParticleSystem.h"
#include "kite/Physics.h"
#include "kite/Platform.h"

namespace {

// Turns physics contacts and drags into movement, wall handling and the end of a run.
// onContactBegin decides whether an enemy meets a rock and sends any contact of the hero to
// startGameOver, while onContactSeparate makes walls count for an enemy once it has come in. Drags
// move the hero and shift the rocks until a crash clears touchActive. startGameOver then either
// resets the field, in the tutorial, or sets isGameOver and stops the world.
constexpr float kWarningSize = 15;
constexpr float kWarningY = 80;
constexpr uint8_t kWarningShadowAlpha = 150;
constexpr float kWarningHold = 1.4f;
constexpr float kWarningFade = 0.3f;

// A shape without a body gives null. The dynamic_casts in the callers turn null into null, so such
// contacts match no enemy or rock.
kite::Node* nodeOf(kite::PhysicsShape* shape) {
  return shape && shape->getBody() ? shape->getBody()->getNode() : nullptr;
}

// The rocks of the play node that have a body, the edge walls only when
// withWalls is set.
std::vector<NomRock*> rocksWithBodies(kite::Node* playNode, bool withWalls) {
  std::vector<NomRock*> found;
  for (kite::Node* child : playNode->getChildren()) {
    NomRock* rock = dynamic_cast<NomRock*>(child);
    if (!rock || !rock->getPhysicsBody()) continue;
    if (!withWalls && rock->getTag() == NomGameScene::kTagEdgeRock) continue;
    found.push_back(rock);
  }
  return found;
}

}  // namespace

bool NomGameScene::onContactBegin(kite::PhysicsContact& contact) {
  kite::Node* a = nodeOf(contact.getShapeA());
  kite::Node* b = nodeOf(contact.getShapeB());
  NomObject* enemyA = dynamic_cast<NomObject*>(a);
  NomObject* enemyB = dynamic_cast<NomObject*>(b);
  // An enemy whose wall flag is still off has its rock contact refused here, which lets it come in
  // through the wall. onContactSeparate switches the flag on later.
  if (dynamic_cast<NomRock*>(a) && enemyB) return enemyB->getshouldContactWall();
  if (dynamic_cast<NomRock*>(b) && enemyA) return enemyA->getshouldContactWall();
  if (mainCharObj && (a == mainCharObj || b == mainCharObj)) {
    kite::Node* other = a == mainCharObj ? b : a;
    // Set before startGameOver, which writes the cause to the log.
    endCause = dynamic_cast<NomRock*>(other) ? "rock" : "enemy";
    startGameOver();
  }
  return true;
}

void NomGameScene::onContactSeparate(kite::PhysicsContact& contact) {
  NomObject* enemy = dynamic_cast<NomObject*>(nodeOf(contact.getShapeB()));
  if (!enemy) enemy = dynamic_cast<NomObject*>(nodeOf(contact.getShapeA()));
  if (!enemy) return;
  // Enemies still this far above the visible top have not come in yet, so their wall flag is left
  // alone.
  if (enemy->getPositionY() >= VisibleRect::top().y + kWallEntryAbove) return;
  if (!enemy->getshouldContactWall()) {
    if (NomObjectNinja* ninja = dynamic_cast<NomObjectNinja*>(enemy)) {
      ninja->revealNinjaForDur(kNinjaRevealTime);
    }
    enemy->setshouldContactWall(true);
    return;
  }
  kite::PhysicsBody* body = enemy->getPhysicsBody();
  if (!body) return;
  kite::Vec2 v = body->getVelocity();
  // A zero component would leave the enemy moving along one axis only, back and forth on the same
  // line, so it gets a small random push.
  if (v.x == 0) v.x += QFHelper::random(-kVelocityNudge, kVelocityNudge);
  if (v.y == 0) v.y += QFHelper::random(-kVelocityNudge, kVelocityNudge);
  body->setVelocity(v);
}

bool NomGameScene::onTouchBegan(kite::Touch*, kite::Event*) {
  touchActive = true;
  return true;
}

void NomGameScene::onTouchMoved(kite::Touch* touch, kite::Event*) {
  // After a crash touchActive stays off until a new touch begins, so the rest of the old drag
  // cannot pull the hero away.
  if (!touchActive || isGameOver || !mainCharObj) return;
  const kite::Vec2 d = (touch->getLocation() - touch->getPreviousLocation()) * kDragGain;
  kite::Vec2 p = mainCharObj->getPosition() + d;
  const kite::Size own = mainCharObj->getContentSize();
  const kite::Size field = gamePlayNode->getContentSize();
  // Keeps the whole hero inside the field, not just its centre: with a width of 40 in a field 320
  // wide, x stays between 20 and 300.
  p.x = std::max(own.width / 2, std::min(p.x, field.width - own.width / 2));
  p.y = std::max(own.height / 2, std::min(p.y, field.height - own.height / 2));
  // The rocks shift by the full drag even when the hero is held at an edge. The edge walls are
  // left out and stay in place.
  for (NomRock* rock : rocksWithBodies(gamePlayNode, false)) {
    rock->setPosition(rock->getPosition() + d * kRockShift);
  }
  mainCharObj->setPosition(p);
}

void NomGameScene::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomGameScene::startGameOver() {
  // Several contacts can report the same crash. Once isGameOver is set, the later ones end here.
  if (isGameOver || !mainCharObj) return;
  if (kite::ParticleSystem* crash = kite::ParticleSystem::create(kCrashParticles)) {
    crash->setPosition(mainCharObj->getPosition());
    gamePlayNode->addChild(crash, kCrashDepth);
  } else {
    kite::log("NomGameScene: no crash particles %s", kCrashParticles);
  }
  mainCharObj->setVisible(false);
  // The loop walks a copy, so it holds up even if an update changes movingObjs.
  const kite::RefVector<NomObject> enemies = movingObjs;
  for (NomObject* enemy : enemies) enemy->updateMoveWithAbsorbingObj(mainCharObj, 0, 0);
  kite::Audio& audio = kite::Audio::shared();
  audio.stopAllEffects();
  audio.playEffect(kCrashSound, false, 1, 0, 1);
  audio.playBackgroundMusic(kPreludeMusic, false);
  touchActive = false;

  // A tutorial crash never sets isGameOver: the hero returns to the centre, the rocks and edge
  // walls go back to their original places, and play continues.
  if (QFHelper::getInstance()->getIsInTut()) {
    showTutorialWarning();
    mainCharObj->setPosition(VisibleRect::center());
    mainCharObj->setVisible(true);
    for (NomRock* rock : rocksWithBodies(gamePlayNode, true)) {
      rock->setPosition(rock->getOriginalPos());
      rock->stopAllActions();
    }
    kite::logTagged(kite::LogLevel::Debug, kLogTag,
                    "tutorial crash, the hero is back at the centre");
    return;
  }
  isGameOver = true;
  if (world) world->setSpeed(0);
  gameOverTimer = 0;
  gameOverShown = false;
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "run ended by %s at (%.1f, %.1f), score %d",
                  endCause.c_str(), mainCharObj->getPositionX(), mainCharObj->getPositionY(),
                  score);
}

void NomGameScene::showTutorialWarning() {
  const bool chinese = kite::Platform::currentLanguage() == kite::LanguageType::Chinese;
  kite::Label* warning =
      kite::Label::createWithTTF(chinese ? kTutWarningChinese : kTutWarning, kFont, kWarningSize,
                                 kite::Size::zero(), kite::TextHAlignment::Center);
  if (!warning) return;
  warning->setPosition(kite::Vec2(VisibleRect::center().x, kWarningY));
  warning->enableShadow(kite::Color4B(0, 0, 0, kWarningShadowAlpha), hudShadowOffset(), 0);
  addChild(warning, kWarningDepth);
  // The label removes itself after 1.4 s of display and a 0.3 s fade, 1.7 s in all, so nothing has
  // to keep track of it.
  warning->runAction(kite::Sequence::create(kite::DelayTime::create(kWarningHold),
                                            kite::FadeOut::create(kWarningFade),
                                            kite::RemoveSelf::create()));
}
