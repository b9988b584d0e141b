// VisibleRect: where the edges, corners and centre of the visible area lie,
// in design units. Every query copies the view's visible rectangle afresh,
// so a change of the view is seen at the next call. Static only.
#pragma once

#include "kite/Geometry.h"

class VisibleRect {
 public:
  VisibleRect() = delete;

  static kite::Rect getVisibleRect();
  static kite::Vec2 center();
  static kite::Vec2 top();
  static kite::Vec2 right();
  static kite::Vec2 left();
  static kite::Vec2 bottom();
  static kite::Vec2 leftTop();
  static kite::Vec2 rightTop();
  static kite::Vec2 leftBottom();
  static kite::Vec2 rightBottom();

 private:
  // Reads the view's visible rectangle into the stored one; runs at the
  // start of every query, with no test whether it ran before.
  static void lazyInit();
  static kite::Rect s_visibleRect;
};
