// NineSliceSprite: an image cut into a 3 x 3 grid by its cap insets and
// stretched to a preferred size: the four corners keep their size, the edges
// stretch along one axis and the centre along both. Content size = preferred
// size; a new sprite's preferred size is the untrimmed size of its image
// (getOriginalSize), so it first shows the image as it is. When the preferred
// size is smaller than two caps together, the caps shrink in proportion.
// Tinted by its displayed colour and opacity; anchor (0.5, 0.5).
//
// Cap insets are the centre cell of the grid, a rectangle in points of the
// image region (x, y from its top-left). An empty rectangle (zero width or
// height) means the centre third of the image; insets reaching outside the
// image are clamped to it. Trimmed sprite frames are cut in their trimmed
// region. It does not tile the edges or draw a sprite-sheet batch.
#pragma once

#include <string>

#include "kite/BlendFunc.h"
#include "kite/Node.h"
#include "kite/SpriteFrame.h"
#include "kite/Texture2D.h"

namespace kite {

class NineSliceSprite : public Node {
 public:
  NineSliceSprite() = default;
  // No image, zero size.
  static NineSliceSprite* create();
  // Through the search paths and the texture cache; null (logged) when the
  // file is missing or cannot be decoded.
  static NineSliceSprite* create(const std::string& file);
  static NineSliceSprite* create(const std::string& file, const Rect& capInsets);
  static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame);
  static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
  // From the sprite frame cache; null (logged) when no frame has the name.
  static NineSliceSprite* createWithSpriteFrameName(const std::string& name);
  static NineSliceSprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);

  bool init() override;
  virtual bool initWithFile(const std::string& file, const Rect& capInsets = Rect());
  virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());

  // Shows another image with the given insets. The preferred size is kept,
  // except that a sprite without one takes the new image's size.
  void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
  Texture2D* getTexture() const { return texture_.get(); }

  void setPreferredSize(const Size& size) { setContentSize(size); }
  const Size& getPreferredSize() const { return getContentSize(); }
  // The same as setPreferredSize; negative sides are taken as 0.
  void setContentSize(const Size& size) override;
  // The untrimmed size of the image, in points.
  const Size& getOriginalSize() const { return originalSize_; }

  // The insets in use (after the empty-rectangle default and clamping).
  void setCapInsets(const Rect& capInsets);
  const Rect& getCapInsets() const { return capInsets_; }
  // Distances from the image's edges to the centre cell, in points.
  float getInsetLeft() const { return capInsets_.origin.x; }
  float getInsetTop() const { return capInsets_.origin.y; }
  float getInsetRight() const;
  float getInsetBottom() const;
  void setInsetLeft(float v);
  void setInsetTop(float v);
  void setInsetRight(float v);
  void setInsetBottom(float v);

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void draw(DrawContext& context) override;

 private:
  Rect resolveInsets(const Rect& capInsets) const;

  RefPtr<Texture2D> texture_;
  Rect region_;  // in the texture, points from its top-left
  bool rotated_ = false;
  Size originalSize_;
  Rect capInsets_;
  BlendFunc blend_ = kBlendAlpha;
};

}  // namespace kite
