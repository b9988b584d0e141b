#include "QFO.h"

#include "kite/SceneManager.h"

QFO* QFO::create() { return kite::create<QFO>(); }

QFO* QFO::create(const std::string& name) { return kite::create<QFO>(name); }

bool QFO::init() {
  if (!kite::Node::init()) return false;
  initData();
  return true;
}

bool QFO::init(const std::string& /*name*/) { return kite::Node::init(); }

void QFO::initData() {
  // The template's build reads the visible size; this class lays out nothing.
  const kite::Size visibleSize = kite::SceneManager::shared().getVisibleSize();
  (void)visibleSize;
}

void QFO::onEnter() { kite::Node::onEnter(); }

void QFO::onExit() { kite::Node::onExit(); }

void QFO::update(float /*dt*/) {}

bool QFO::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void QFO::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void QFO::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
