#include "NomRock.h"

NomRock* NomRock::create(const std::vector<kite::Vec2>& points) {
  return kite::create<NomRock>(points);
}

bool NomRock::init(const std::vector<kite::Vec2>& corners) {
  if (!kite::Node::init()) return false;
  points = corners;
  initData();
  return true;
}

void NomRock::initData() {}

void NomRock::update(float) {}

bool NomRock::onTouchBegan(kite::Touch*, kite::Event*) { return false; }

void NomRock::onTouchMoved(kite::Touch*, kite::Event*) {}

void NomRock::onTouchEnded(kite::Touch*, kite::Event*) {}

void NomRock::drawWithInversed(bool) {}

void NomRock::hideEntity() {}
