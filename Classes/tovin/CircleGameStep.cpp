// The per-frame play of the Tovin layer: the chunk stream, the turning of the
// circles, the dot's ride and flight with the contact search, landings and
// launchers, the camera, the deaths, chunk removal and the trail.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CircleGame.h"
#include "CircleType1.h"
#include "CircleType10.h"
#include "CircleType11.h"
#include "CircleType12.h"
#include "CircleType13.h"
#include "CircleType2.h"
#include "CircleType3.h"
#include "CircleType4.h"
#include "CircleType5.h"
#include "CircleType6.h"
#include "CircleType7.h"
#include "CircleType8.h"
#include "CircleType9.h"
#include "GameCircle.h"
#include "GameDot.h"
#include "QFHelper.h"
#include "Shake.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/Ease.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/ParticleSystem.h"
#include "kite/Random.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"

namespace {

constexpr float kLaunchHoldSpeed = 2999;
constexpr float kLauncherSquash = 0.8f;
// Undoes kLauncherSquash: 0.8 * 1.25 = 1, so the launcher ends at the scale it began with. Change
// the two together.
constexpr float kLauncherStretch = 1.25f;
constexpr float kLauncherSquashTime = 0.15f;
constexpr float kLauncherRest = 0.25f;
constexpr float kLauncherStretchTime = 0.3f;
constexpr float kLauncherPull = 0.1f;
constexpr float kLauncherHold = 0.4f;
constexpr float kChunkGap = 10;
constexpr double kViewRate = 1.5;
constexpr float kWallMargin = 10;
constexpr float kFallLimit = -10;
constexpr double kTrailInterval = 0.02;
constexpr float kTrailLife = 0.2f;
constexpr int kTrailDepth = 48;
constexpr int kDieEffectDepth = 20;
constexpr float kShakeTime = 0.25f;
constexpr float kShakeStrength = 10;
constexpr float kGameOverDelay = 0.5f;

// Tries the kinds in the order given and returns the one-based place of the first that fits, or 0
// for none. Once number is set, the test in front skips the remaining casts. A null circle also
// gives 0.
template <class... Kinds>
int kindNumber(const GameCircle* circle) {
  int number = 0;
  int i = 0;
  ((++i, number == 0 && dynamic_cast<const Kinds*>(circle) ? number = i : 0), ...);
  return number;
}

}  // namespace

// ---------------------------------------------------------------------------
// Walks over the chunks' circles

std::string CircleGame::kindName(const GameCircle* circle) {
  // The order of this list is the numbering, so a type out of place would log the wrong name.
  const int kind = kindNumber<CircleType1, CircleType2, CircleType3, CircleType4, CircleType5,
                              CircleType6, CircleType7, CircleType8, CircleType9, CircleType10,
                              CircleType11, CircleType12, CircleType13>(circle);
  if (kind == 0) return "GameCircle";
  return "CircleType" + std::to_string(kind);
}

// Goes through world space, so a node at any depth can be compared with the dot. A node without a
// parent has its position taken as a world position.
kite::Vec2 CircleGame::inWorldNode(const kite::Node* node) const {
  const kite::Node* parent = node->getParent();
  const kite::Vec2 world =
      parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  return worldNode->convertToNodeSpace(world);
}

std::vector<GameCircle*> CircleGame::allExistCircles() const {
  std::vector<GameCircle*> circles;
  // Returning false lets the walk go on to the next circle; stepDot returns true to end it early.
  visitCircles([&circles](GameCircle* c) {
    circles.push_back(c);
    return false;
  });
  return circles;
}

GameCircle* CircleGame::firstCircle() const {
  if (chunks.empty() || chunks.front()->getChildrenCount() == 0) return nullptr;
  // addChunk accepts only chunks whose first child is a circle, which is what makes this child
  // worth casting.
  return dynamic_cast<GameCircle*>(chunks.front()->getChildren().at(0));
}

// ---------------------------------------------------------------------------
// Per-frame call

void CircleGame::update(float dt) {
  // Runs before any scoring, so points earned in this frame show in the next one.
  updateLabels();
  streamChunks();
  // Must come before stepDot, which places a riding dot from its circle's angle; the other way
  // round, the dot would lag a frame behind.
  turnCircles(dt);
  Death death = Death::None;
  if (!isGameOver && dot) death = stepDot(dt);
  followDot(dt);
  if (death == Death::None) death = checkSideWalls();
  // runDeathSequence sets isGameOver, so this test lets a game die only once, even though the wall
  // and fall conditions may hold for many frames.
  if (dot && !isGameOver) {
    // Tested after followDot, so the height is measured with the camera where this frame leaves
    // it.
    if (death == Death::None && worldNode->convertToWorldSpace(dot->getPosition()).y < kFallLimit)
      death = Death::Fall;
    if (death != Death::None) runDeathSequence(death);
  }
  takePickups();
  removePassedChunks();
  stepInverseTimer(dt);
  stepTrail(dt);
}

// ---------------------------------------------------------------------------
// Chunk stream

void CircleGame::streamChunks() {
  // Keeps two chunks alive and adds at most one per call. A file that fails to load costs one
  // draw, and the loop tries others up to firstChunkDraws times before giving up until the next
  // call.
  if (chunks.size() > 1) return;
  bool added = false;
  for (int draw = 0; draw < firstChunkDraws && !added; ++draw) added = addChunk();
  if (!added) return;
  for (kite::Node* chunk : chunks) {
    for (kite::Node* child : chunk->getChildren()) {
      GameCircle* circle = dynamic_cast<GameCircle*>(child);
      if (!circle) continue;
      // A circle's tag in the scene file doubles as its turning speed, unless it is the value that
      // means the class's own speed.
      if (circle->getTag() != kTagDefaultSpeed)
        circle->setRotatingSpeed(static_cast<float>(circle->getTag()));
      if (isInverse) circle->inverseCircle(true);
    }
  }
}

bool CircleGame::addChunk() {
  // The first chunk starts at mid-screen; later ones sit 10 above the top of the last. After a
  // chunk at y 300 with height 500, the next goes to 810.
  const float y = chunks.empty() ? VisibleRect::center().y
                                 : chunks.back()->getPositionY() +
                                       chunks.back()->getContentSize().height + kChunkGap;
  // Dividing by 2^31 scales the random number to a fraction from 0 up to 1, and min keeps the
  // index inside the table even if the fraction reaches 1.
  const double r = static_cast<double>(kite::random::next31()) / 2147483648.0;
  const int index = std::min(static_cast<int>(kChunkFileCount * r), kChunkFileCount - 1);
  const char* file = kChunkFiles[index];
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  kite::Node* root = reader ? reader->read(file, this) : nullptr;
  if (!root) {
    kite::log("CircleGame: chunk file \"%s\" could not be read; another is drawn", file);
    return false;
  }
  if (root->getChildrenCount() == 0 || !dynamic_cast<GameCircle*>(root->getChildren().at(0))) {
    kite::log("CircleGame: chunk file \"%s\" does not start with a circle; another is drawn", file);
    return false;
  }
  worldNode->addChild(root, 0);
  chunks.pushBack(root);
  root->setPosition(0, y);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "chunk %s at y %.1f", file, y);
  return true;
}

void CircleGame::turnCircles(float dt) {
  const float bonus = speedBonus;
  visitCircles([dt, bonus](GameCircle* c) {
    c->doRotate(dt, bonus);
    return false;
  });
}

// ---------------------------------------------------------------------------
// The dot

CircleGame::Death CircleGame::stepDot(float dt) {
  Death death = Death::None;
  // The dot either rides a circle or flies. A rider takes its place from the circle and skips the
  // contact search altogether.
  if (GameCircle* circle = dot->getOnCircle()) {
    if (!circle->isVisible()) death = Death::FadedCircle;
    // The spot is stored in the circle's own coordinates, so converting it again each frame
    // carries the dot round as the circle turns.
    const kite::Vec2 p =
        worldNode->convertToNodeSpace(circle->convertToWorldSpace(dot->getPosOnCircle()));
    if (!dot->getIgnorePositioning()) dot->setPosition(p);
    return death;
  }
  // While a launcher holds the dot, the dot's own actions move it, and neither branch may write
  // over that position.
  if (dot->getIgnorePositioning()) return death;
  const kite::Vec2 v = dot->getNonRotateSpeed();
  dot->setPosition(dot->getPosition() + v * dt);
  // The contact test looks one step beyond the new position. At speed 600 and dt 1/60 the dot
  // moves 10 but is tested 20 from where it started, so it meets a circle before sinking into it.
  const kite::Vec2 ahead = worldNode->convertToWorldSpace(dot->getPosition() + v * dt);
  // The first circle to report a contact ends the walk, so one frame handles at most one.
  visitCircles([&](GameCircle* c) {
    switch (c->checkCollisionType(ahead)) {
      case GameCircle::kContactLand:
        putDotOnCircle(dot, c);
        return true;
      case GameCircle::kContactDeadly:
        death = Death::DeadlyCircle;
        kite::logTagged(kite::LogLevel::Debug, kLogTag, "touches deadly %s", kindName(c).c_str());
        return true;
      case GameCircle::kContactLauncher:
        absorbDotOnCircleAndShoot(dot, c);
        return true;
      default:
        return false;
    }
  });
  return death;
}

void CircleGame::putDotOnCircle(GameDot* theDot, GameCircle* circle) {
  // The circle recorded as the last one is refused, so a dot that is still close to it is not
  // caught again.
  if (!theDot || !circle || circle == theDot->getLastOnCircle()) return;
  const kite::Vec2 centre = inWorldNode(circle);
  const float r = circle->getRadius() * circle->getScale();
  const kite::Vec2 from = theDot->getPosition();
  kite::Vec2 p;
  if (from.x == centre.x) {
    // A vertical line: the crossing straight above or below, the nearer one.
    p = kite::Vec2(centre.x, from.y >= centre.y ? centre.y + r : centre.y - r);
  } else {
    // The line from the dot through the centre cuts the circle twice, and the nearer cut is the
    // landing spot. From (0, 0) to a centre at (30, 40) with radius 10 the cuts are (24, 32) and
    // (36, 48), at distances 40 and 60, so the first wins.
    const std::vector<kite::Vec2> both = QFHelper::crossover_point(from, centre.x, centre.y, r);
    p = both.at(0);
    if (from.distance(both.at(1)) < from.distance(both.at(0))) p = both.at(1);
  }
  theDot->setPosOnCircle(circle->convertToNodeSpace(worldNode->convertToWorldSpace(p)));
  theDot->setPosition(p);
  theDot->setOnCircle(circle);
  circle->activateCircle(true);
  // Before play has started, the circle under the dot does not fade, so a waiting player keeps a
  // place to stand.
  if (isStarted) fadeAway(circle);
  theDot->setNonRotateSpeed(kite::Vec2(0, 0));
  kite::logTagged(
      kite::LogLevel::Debug, kLogTag, "land on %s at (%.1f, %.1f), centre (%.1f, %.1f), turning %d",
      kindName(circle).c_str(), p.x, p.y, centre.x, centre.y, circle->getFinalSpeed(speedBonus));
}

void CircleGame::absorbDotOnCircleAndShoot(GameDot* theDot, GameCircle* launcher) {
  if (!theDot || !launcher || launcher == theDot->getLastOnCircle()) return;
  // Read before the hold speed replaces it; releaseFromLauncher puts it back.
  const float saved = launcher->getRotatingSpeed();
  launcher->setRotatingSpeed(kLaunchHoldSpeed);
  launcher->runAction(kite::Sequence::create(
      kite::EaseBackIn::create(kite::ScaleBy::create(kLauncherSquashTime, kLauncherSquash)),
      kite::DelayTime::create(kLauncherRest),
      kite::EaseBackOut::create(kite::ScaleBy::create(kLauncherStretchTime, kLauncherStretch))));
  const kite::Vec2 centre = inWorldNode(launcher);
  // Set in the same step as the circle, so that stepDot does not snap the dot to a spot on the rim
  // while MoveTo pulls it to the centre.
  theDot->setIgnorePositioning(true);
  theDot->setOnCircle(launcher);
  launcher->activateCircle(true);
  fadeAway(launcher);
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "held by %s at (%.1f, %.1f)",
                  kindName(launcher).c_str(), centre.x, centre.y);
  // The launcher is held so that its chunk may go meanwhile; after the game
  // is over the call-back shoots nothing.
  kite::RefPtr<GameCircle> held(launcher);
  // The dot is let go after 0.1 + 0.4 = 0.5 s. The launcher's stretch begins at 0.15 + 0.25 = 0.4
  // s, so the shot falls within it.
  theDot->runAction(kite::Sequence::create(
      kite::MoveTo::create(kLauncherPull, centre), kite::DelayTime::create(kLauncherHold),
      kite::CallFunc::create([this, held, saved] { releaseFromLauncher(held.get(), saved); })));
}

void CircleGame::releaseFromLauncher(GameCircle* launcher, float savedSpeed) {
  if (isGameOver || !isRunning() || !dot) return;
  launcher->setRotatingSpeed(savedSpeed);
  dot->setIgnorePositioning(false);
  // Fires the dot by the same path as a player's tap. There is no touch to pass, so onTouchBegan
  // has to work with null arguments.
  onTouchBegan(nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Camera, deaths, chunk removal, trail

void CircleGame::followDot(float dt) {
  if (!dot) return;
  kite::Vec2 target = worldNode->convertToWorldSpace(dot->getPosition());
  // A riding dot circles round, so the camera aims at the circle's centre instead and does not
  // sway with it.
  if (GameCircle* circle = dot->getOnCircle()) {
    if (kite::Node* parent = circle->getParent())
      target = parent->convertToWorldSpace(circle->getPosition());
  }
  const double d = static_cast<double>(VisibleRect::center().y) - target.y;
  const double y = worldNode->getPositionY();
  // Closes part of the gap each frame. With the target 100 above the centre and dt 0.02, the node
  // moves down by 100 * 0.02 * 1.5 = 3, and climbStep receives those 3. Upward moves are dropped,
  // so the view never goes back down.
  const double next = y + d * dt * kViewRate;
  if (next < y) {
    climbStep(static_cast<float>(y - next));
    worldNode->setPosition(0, static_cast<float>(next));
  }
}

CircleGame::Death CircleGame::checkSideWalls() const {
  if (!dot) return Death::None;
  // This x is in worldNode's coordinates and is compared with screen edges, which relies on
  // followDot keeping the node's x at 0.
  const float x = dot->getPositionX();
  return x < kWallMargin || x > VisibleRect::right().x - kWallMargin ? Death::Wall : Death::None;
}

void CircleGame::runDeathSequence(Death death) {
  // Indexed by the value of Death, so the texts must follow the order of that enum.
  static const char* const kReasons[] = {"", "a faded circle", "a deadly circle", "the side wall",
                                         "a fall"};
  kite::logTagged(kite::LogLevel::Debug, kLogTag, "dies by %s at (%.1f, %.1f)",
                  kReasons[static_cast<int>(death)], dot->getPositionX(), dot->getPositionY());
  dot->setVisible(false);
  if (kite::ParticleSystem* effect = kite::ParticleSystem::create(kDieEffect)) {
    effect->setPosition(dot->getPosition());
    worldNode->addChild(effect, kDieEffectDepth);
  }
  kite::Audio::shared().playEffect(kEndSound, false, 1.0f, 0, 1.0f);
  // From here on, stepDot, stepTrail and a pending launcher release do nothing, while circles and
  // camera go on.
  isGameOver = true;
  worldNode->runAction(Shake::create(kShakeTime, kShakeStrength));
  // The panel waits 0.5 s, leaving the 0.25 s shake time to finish first.
  worldNode->runAction(kite::Sequence::create(kite::DelayTime::create(kGameOverDelay),
                                              kite::CallFunc::create([this] { showGameOver(); })));
}

void CircleGame::removePassedChunks() {
  for (size_t i = 0; i < chunks.size();) {
    kite::Node* chunk = chunks.at(i);
    const float y = worldNode->convertToWorldSpace(chunk->getPosition()).y;
    // A chunk goes once its top edge is below the screen's bottom: with height 500 it stays at y
    // -500 and goes at -501. After an erase, i stays, because the next chunk has moved into its
    // place.
    if (y >= -chunk->getContentSize().height) {
      ++i;
      continue;
    }
    // Must come before the removal, which may free the circles the dot still points to.
    forgetCirclesOf(chunk);
    chunk->removeFromParent();
    chunks.erase(i);
  }
}

void CircleGame::forgetCirclesOf(const kite::Node* chunk) {
  if (!dot) return;
  // Climbs from a circle through its parents, so nested circles are found too; a null circle ends
  // the loop at once and gives false.
  auto inChunk = [chunk](const kite::Node* node) {
    for (; node; node = node->getParent())
      if (node == chunk) return true;
    return false;
  };
  if (inChunk(dot->getOnCircle())) dot->setOnCircle(nullptr);
  if (inChunk(dot->getLastOnCircle())) dot->setLastOnCircle(nullptr);
}

void CircleGame::stepTrail(float dt) {
  if (!isStarted || isGameOver || !dot || dot->getOnCircle()) return;
  trailTimer += dt;
  // At 60 frames a second the timer holds about 0.017 after one frame and 0.033 after two, so a
  // square appears every second frame of flight.
  if (static_cast<double>(trailTimer) <= kTrailInterval) return;
  trailTimer = 0;
  kite::Sprite* square = kite::Sprite::create(kTrailImage);
  if (!square) return;
  square->setPosition(dot->getPosition());
  worldNode->addChild(square, kTrailDepth);
  square->runAction(kite::Sequence::create(
      kite::Spawn::create(kite::FadeOut::create(kTrailLife), kite::ScaleTo::create(kTrailLife, 0)),
      kite::RemoveSelf::create()));
}
