#include "GameDot.h"

GameDot* GameDot::create() { return kite::create<GameDot>(); }

bool GameDot::init() { return kite::Node::init() && initData(); }

bool GameDot::initData() { return true; }

void GameDot::onEnter() { kite::Node::onEnter(); }

void GameDot::onExit() { kite::Node::onExit(); }

void GameDot::update(float /*dt*/) {}

bool GameDot::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void GameDot::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void GameDot::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void GameDot::playEatEffect() {}
