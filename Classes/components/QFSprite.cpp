#include "QFSprite.h"

#include "kite/SceneManager.h"

QFSprite* QFSprite::create() { return kite::create<QFSprite>(); }

QFSprite* QFSprite::create(const std::string& name) { return kite::create<QFSprite>(name); }

bool QFSprite::init() {
  if (!kite::Sprite::init()) return false;
  initData();
  return true;
}

bool QFSprite::init(const std::string& /*name*/) { return kite::Sprite::init(); }

void QFSprite::initData() {
  // The template's build reads the visible size; this class lays out nothing.
  const kite::Size visibleSize = kite::SceneManager::shared().getVisibleSize();
  (void)visibleSize;
}

void QFSprite::onEnter() { kite::Sprite::onEnter(); }

void QFSprite::onExit() { kite::Sprite::onExit(); }

void QFSprite::update(float /*dt*/) {}

bool QFSprite::onTouchBegan(kite::Touch* /*touch*/, kite::Event* /*event*/) { return false; }

void QFSprite::onTouchMoved(kite::Touch* /*touch*/, kite::Event* /*event*/) {}

void QFSprite::onTouchEnded(kite::Touch* /*touch*/, kite::Event* /*event*/) {}
