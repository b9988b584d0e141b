#include "GameCircle.h"

GameCircle* GameCircle::create() { return kite::create<GameCircle>(); }

bool GameCircle::init() { return kite::Node::init() && GameCircle::initData(); }

bool GameCircle::initData() { return true; }

void GameCircle::onEnter() { kite::Node::onEnter(); }

void GameCircle::onExit() { kite::Node::onExit(); }

void GameCircle::update(float /*dt*/) {}

void GameCircle::doRotate(float /*dt*/, float /*bonus*/) {}

int GameCircle::checkCollisionType(const kite::Vec2& /*point*/) { return kContactNone; }

bool GameCircle::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void GameCircle::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void GameCircle::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

int GameCircle::getFinalSpeed(float /*bonus*/) const { return 0; }

void GameCircle::activateCircle(bool active) { isActive_ = active; }

void GameCircle::inverseCircle(bool /*inverted*/) {}

kite::Node* GameCircle::getDisc() { return getChildByTag(kTagDisc); }

void GameCircle::plainRotate(float /*dt*/, float /*bonus*/) {}

int GameCircle::plainCollision(const kite::Vec2& /*point*/, int /*answer*/) const {
  return kContactNone;
}

void GameCircle::logMissingChild(int /*tag*/, const char* /*what*/) {}
