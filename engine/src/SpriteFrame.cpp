/*
 * Describes a region of a texture together with its rotation, trim offset and untrimmed size. The
 * shorter factories fill in defaults and end in the five-argument one, which returns an
 * autoreleased frame, or null when initWithTexture refuses the input.
 */
#include "kite/SpriteFrame.h"

#include "kite/Log.h"
#include "kite/TextureCache.h"

namespace kite {

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
  Texture2D* texture = TextureCache::shared().addImage(file);
  if (!texture) return nullptr;  // logged by the cache
  return createWithTexture(texture, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
  // Checked here as well as in initWithTexture, because the size is read from the texture first.
  if (!texture) {
    log("kite: sprite frame with a null texture");
    return nullptr;
  }
  const Size s = texture->getContentSize();
  return createWithTexture(texture, Rect(0, 0, s.width, s.height));
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
  // With no trimming given, the original size equals the rectangle and the offset is zero.
  return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
  auto* f = new (std::nothrow) SpriteFrame();
  if (f && f->initWithTexture(texture, rect, rotated, offset, originalSize)) {
    f->autorelease();
    return f;
  }
  delete f;
  return nullptr;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                  const Vec2& offset, const Size& originalSize) {
  if (!texture) {
    log("kite: sprite frame with a null texture");
    return false;
  }
  // An empty rectangle is allowed. Both checks precede the assignments, so a refused call changes
  // no field.
  if (rect.size.width < 0 || rect.size.height < 0) {
    log("kite: sprite frame rect of negative size %gx%g", rect.size.width, rect.size.height);
    return false;
  }
  texture_ = texture;
  rect_ = rect;
  rotated_ = rotated;
  offset_ = offset;
  originalSize_ = originalSize;
  return true;
}

Rect SpriteFrame::getRectInPixels() const {
  const Size points = texture_->getContentSize();
  // Pixels per content unit: 512 pixels over a width of 256 give 2, so x = 10 becomes 20. A zero
  // size falls back to 1 to avoid the division.
  const float fx = points.width > 0 ? texture_->getPixelsWide() / points.width : 1.f;
  const float fy = points.height > 0 ? texture_->getPixelsHigh() / points.height : 1.f;
  return Rect(rect_.origin.x * fx, rect_.origin.y * fy, rect_.size.width * fx,
              rect_.size.height * fy);
}

}  // namespace kite
