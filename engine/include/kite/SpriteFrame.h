// SpriteFrame: a region of a texture that a sprite shows: the whole texture
// or a rectangle in points (x, y from the image's top-left), possibly stored
// rotated 90 degrees clockwise and trimmed (the original, untrimmed size and
// the offset of the trimmed centre from the original's, y up). It does not
// load sprite sheets.
#pragma once

#include <string>

#include "kite/Geometry.h"
#include "kite/Object.h"
#include "kite/Texture2D.h"

namespace kite {

class SpriteFrame : public Object {
 public:
  SpriteFrame() = default;
  // The texture comes from the texture cache; null (logged) when missing.
  static SpriteFrame* create(const std::string& file, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
  static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                        const Vec2& offset, const Size& originalSize);
  bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize);

  Texture2D* getTexture() const { return texture_.get(); }
  // In points; for a rotated frame, the size is the sprite's (unrotated).
  const Rect& getRect() const { return rect_; }
  Rect getRectInPixels() const;
  bool isRotated() const { return rotated_; }
  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }

 private:
  RefPtr<Texture2D> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
};

}  // namespace kite
