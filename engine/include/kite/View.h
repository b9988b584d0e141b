// View: the drawing surface's physical frame size and the design resolution
// with the fixed-width policy (the design width spans the frame; the visible
// height follows the frame's aspect; the visible origin is (0, 0)). Converts
// frame pixels (y down) to design units (y up). It does not draw.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Object.h"

namespace kite {

enum class ResolutionPolicy { FixedWidth };

class View : public Object {
 public:
  static View* create(const std::string& title, const Size& frameSize);
  bool init(const std::string& title, const Size& frameSize);

  const std::string& getTitle() const { return title_; }
  const Size& getFrameSize() const { return frameSize_; }
  void setFrameSize(const Size& s);
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  const Size& getDesignResolutionSize() const { return designSize_; }
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const { return Vec2(); }
  Rect getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }
  // Frame pixels per design unit, on both axes.
  float getScale() const { return scale_; }
  // A point of the frame (pixels, y down) in design units (y up).
  Vec2 frameToDesign(const Vec2& framePoint) const;
  Vec2 designToFrame(const Vec2& designPoint) const;

 private:
  void updateScale();
  std::string title_;
  Size frameSize_;
  Size designSize_;
  float scale_ = 1;
};

}  // namespace kite
