/*
 * Maps between frame points, with y down from the top, and design points, with y up from the
 * bottom, using one scale taken from the widths.
 */
#include "kite/View.h"

#include "kite/Log.h"

namespace kite {

View* View::create(const std::string& title, const Size& frameSize) {
  return kite::create<View>(title, frameSize);
}

bool View::init(const std::string& title, const Size& frameSize) {
  // Written as a negated test so that NaN is refused too; updateScale divides by these sizes.
  if (!(frameSize.width > 0 && frameSize.height > 0)) {
    log("kite: view frame size %gx%g is not positive", frameSize.width, frameSize.height);
    return false;
  }
  title_ = title;
  frameSize_ = frameSize;
  designSize_ = frameSize;
  updateScale();
  return true;
}

void View::setFrameSize(const Size& s) {
  if (!(s.width > 0 && s.height > 0)) {
    log("kite: view frame size %gx%g is not positive", s.width, s.height);
    return;
  }
  frameSize_ = s;
  updateScale();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
  if (!(width > 0 && height > 0)) {
    log("kite: design resolution %gx%g is not positive", width, height);
    return;
  }
  designSize_ = Size(width, height);
  updateScale();
}

void View::updateScale() { scale_ = frameSize_.width / designSize_.width; }

// The design width always fits, and the height follows the frame: an 800x600 frame with a 400x400
// design has scale 2 and shows 400x300.
Size View::getVisibleSize() const { return Size(designSize_.width, frameSize_.height / scale_); }

// At that scale, frame point (200, 100) becomes (100, 250), and designToFrame turns it back.
Vec2 View::frameToDesign(const Vec2& p) const {
  return Vec2(p.x / scale_, (frameSize_.height - p.y) / scale_);
}

Vec2 View::designToFrame(const Vec2& p) const {
  return Vec2(p.x * scale_, frameSize_.height - p.y * scale_);
}

}  // namespace kite
