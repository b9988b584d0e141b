/*
 * Builds the dot from two halo files and then follows its position frame by frame. The scene moves
 * the dot; update compares the new place with lastPos to find the facing, so a call to setLastPos
 * changes the next turn.
 */
#include "GameDot.h"

#include "QFHelper.h"
#include "kite/AnimationManager.h"
#include "kite/Log.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/SceneReader.h"

namespace {

// The root of a halo file, read with the dot as owner; null (logged) when
// the file cannot be read.
kite::Node* readHalo(const char* file, kite::Node* owner) {
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
  kite::Node* node = reader ? reader->read(file, owner) : nullptr;
  if (!node) kite::log("GameDot: the halo \"%s\" could not be read", file);
  return node;
}

}  // namespace

GameDot* GameDot::create() { return kite::create<GameDot>(); }

bool GameDot::init() { return kite::Node::init() && initData(); }

bool GameDot::initData() {
  squareHalo = readHalo(kSquareHaloFile, this);
  // A halo that cannot be read is skipped and init still succeeds, so both halo pointers may stay
  // null.
  if (squareHalo) addChild(squareHalo, kSquareHaloDepth);
  eatHalo = readHalo(kEatHaloFile, this);
  if (eatHalo) addChild(eatHalo, kEatHaloDepth);
  // Without this the engine would not call update and the dot would never turn.
  scheduleUpdate();
  return true;
}

void GameDot::onEnter() { kite::Node::onEnter(); }

void GameDot::onExit() { kite::Node::onExit(); }

void GameDot::update(float /*dt*/) {
  const kite::Vec2 position = getPosition();
  // A dot at rest has no direction of travel, so it keeps its last facing.
  if (position != lastPos)
    setRotation(QFHelper::angleWithStartAndDestinationPoints(lastPos, position));
  lastPos = position;
}

bool GameDot::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void GameDot::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void GameDot::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void GameDot::playEatEffect() {
  // A missing halo and a user object of another type both end up as null here.
  auto* manager =
      eatHalo ? dynamic_cast<kite::AnimationManager*>(eatHalo->getUserObject()) : nullptr;
  if (!manager) {
    kite::log("GameDot: no eat effect to play (\"%s\")", kEatHaloFile);
    return;
  }
  manager->runAnimationsForSequenceNamed(kEatTimeline);
}
