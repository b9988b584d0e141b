#include "EWLevelSelect.h"

#include "VisibleRect.h"
#include "kite/EventDispatcher.h"
#include "kite/SceneManager.h"

namespace {
const kite::Color4B kCoverColor(0, 0, 0, 200);
}  // namespace

EWLevelSelect* EWLevelSelect::create() { return kite::create<EWLevelSelect>(); }

bool EWLevelSelect::init() {
  if (!kite::Layer::init()) return false;
  const kite::Rect view = VisibleRect::getVisibleRect();
  if (kite::LayerColor* cover =
          kite::LayerColor::create(kCoverColor, view.size.width, view.size.height)) {
    cover->setPosition(view.origin);
    addChild(cover);
  }
  // Nothing under the level select may react while it is open.
  if (kite::TouchListener* listener = kite::TouchListener::create()) {
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](kite::Touch*, kite::Event*) { return true; };
    kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, this);
  }
  return true;
}
