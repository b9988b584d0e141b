/*
 * Works out points of the view's visible rectangle. Each query refreshes one shared static
 * rectangle and returns its answer by value, so a result a caller keeps does not follow later
 * changes of the view.
 */
#include "VisibleRect.h"

#include "kite/Log.h"
#include "kite/SceneManager.h"

kite::Rect VisibleRect::s_visibleRect;

void VisibleRect::lazyInit() {
  const kite::View* view = kite::SceneManager::shared().getView();
  if (!view) {
    kite::log("VisibleRect: the scene manager has no view; the visible area reads empty");
    // The stored rectangle is reset, so a query without a view does not answer with the last
    // view's area.
    s_visibleRect = kite::Rect();
    return;
  }
  s_visibleRect = view->getVisibleRect();
}

kite::Rect VisibleRect::getVisibleRect() {
  lazyInit();
  return s_visibleRect;
}

kite::Vec2 VisibleRect::center() {
  lazyInit();
  const kite::Rect& r = s_visibleRect;
  return kite::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

// Edge queries give the midpoint of the edge, as a position and not a length: origin (0, 20) and
// size 320 x 480 give (160, 500), so y includes the origin's offset.
kite::Vec2 VisibleRect::top() {
  lazyInit();
  const kite::Rect& r = s_visibleRect;
  return kite::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height);
}

kite::Vec2 VisibleRect::right() {
  lazyInit();
  const kite::Rect& r = s_visibleRect;
  return kite::Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height / 2);
}

kite::Vec2 VisibleRect::left() {
  lazyInit();
  const kite::Rect& r = s_visibleRect;
  return kite::Vec2(r.origin.x, r.origin.y + r.size.height / 2);
}

kite::Vec2 VisibleRect::bottom() {
  lazyInit();
  const kite::Rect& r = s_visibleRect;
  return kite::Vec2(r.origin.x + r.size.width / 2, r.origin.y);
}

kite::Vec2 VisibleRect::leftTop() {
  lazyInit();
  const kite::Rect& r = s_visibleRect;
  return kite::Vec2(r.origin.x, r.origin.y + r.size.height);
}

kite::Vec2 VisibleRect::rightTop() {
  lazyInit();
  const kite::Rect& r = s_visibleRect;
  return kite::Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height);
}

kite::Vec2 VisibleRect::leftBottom() {
  lazyInit();
  return s_visibleRect.origin;
}

kite::Vec2 VisibleRect::rightBottom() {
  lazyInit();
  const kite::Rect& r = s_visibleRect;
  return kite::Vec2(r.origin.x + r.size.width, r.origin.y);
}
