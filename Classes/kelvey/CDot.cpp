/*
 * Builds the dot as a node with its picture as a child and turns it from the difference between
 * two stored positions. Only the two-argument init() adds the picture and schedules update(),
 * which makes the turning work.
 */
#include "CDot.h"

#include "QFHelper.h"
#include "kite/Log.h"
#include "kite/Sprite.h"

CDot* CDot::create(const std::string& name, const std::string& image) {
  return kite::create<CDot>(name, image);
}

bool CDot::init() {
  if (!Node::init()) return false;
  initData();
  return true;
}

bool CDot::init(const std::string& name, const std::string& image) {
  if (!Node::init()) return false;
  setMyName(name);
  kite::Sprite* entity = kite::Sprite::create(image);
  // A picture that cannot be loaded does not fail init(); getDotEntity() is then null.
  if (entity) {
    addChild(entity, 0);
  } else {
    kite::log("CDot: the image \"%s\" of \"%s\" could not be shown", image.c_str(), name.c_str());
  }
  setDotEntity(entity);
  scheduleUpdate();
  return true;
}

void CDot::initData() {}

bool CDot::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void CDot::onTouchMoved(kite::Touch*, kite::Event*) {}

void CDot::onTouchEnded(kite::Touch*, kite::Event*) {}

void CDot::onEnter() { Node::onEnter(); }

void CDot::onExit() { Node::onExit(); }

void CDot::update(float) {
  const kite::Vec2 position = getPosition();
  // A dot that has not moved keeps its rotation, since two equal points give no direction.
  if (position != getLastPos())
    setRotation(QFHelper::angleWithStartAndDestinationPoints(getLastPos(), position));
  setLastPos(position);
}
