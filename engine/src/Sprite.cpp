/*
 * Shows a rectangle of a texture as one quad, placed inside a content area that may be larger than
 * the rectangle. The factories go through make and an init method; these and the setters store the
 * texture, rectangle, rotation and trim offset, then reach updateQuad, which derives the corners
 * and texture coordinates from them. draw only reads those results, so a change to any input of
 * the quad has to be followed by updateQuad. Rectangles are in the texture's content units, not in
 * pixels.
 */
#include "kite/Sprite.h"

#include <utility>

#include "kite/DrawContext.h"
#include "kite/Log.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace kite {

namespace {

// Runs `init` on a new sprite and returns it autoreleased, so a caller who wants to keep it must
// retain it. A failed init deletes the sprite and gives null.
template <class F>
Sprite* make(F&& init) {
  auto* s = new (std::nothrow) Sprite();
  if (s && init(*s)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

}  // namespace

Sprite::Sprite() = default;

Sprite* Sprite::create() {
  return make([](Sprite& s) { return s.init(); });
}

Sprite* Sprite::create(const std::string& file) {
  return make([&](Sprite& s) { return s.initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  return make([&](Sprite& s) { return s.initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  return make([&](Sprite& s) { return s.initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  return make([&](Sprite& s) { return s.initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return make([&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(name);
  // Stops here on a missing name, which the cache has logged; passing null on would log a second
  // time.
  return frame ? createWithSpriteFrame(frame) : nullptr;
}

// Leaves a sprite with no texture and an empty rectangle. draw skips it until it gets a size, and
// setTexture takes the empty rectangle as a sign to show the whole texture.
bool Sprite::init() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  texture_.reset();
  setTextureRect(Rect());
  return true;
}

bool Sprite::initWithFile(const std::string& file) {
  Texture2D* texture = TextureCache::shared().addImage(file);
  return texture && initWithTexture(texture);  // a failure is logged by the cache
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
  Texture2D* texture = TextureCache::shared().addImage(file);
  return texture && initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) {
    log("kite: sprite from a null texture");
    return false;
  }
  const Size s = texture->getContentSize();
  return initWithTexture(texture, Rect(0, 0, s.width, s.height));
}

// The content size becomes the rectangle's own size and the trim offset zero, as for an untrimmed
// image.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!texture) {
    log("kite: sprite from a null texture");
    return false;
  }
  setAnchorPoint(Vec2(0.5f, 0.5f));
  texture_ = texture;
  if (texture->hasPremultipliedAlpha()) blend_ = kBlendPremultiplied;
  frameOffset_ = Vec2();
  setTextureRect(rect, rotated, rect.size);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    log("kite: sprite from a null sprite frame");
    return false;
  }
  if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
  // Must come after initWithTexture, which zeroes the offset and sizes the content to the trimmed
  // rectangle; this puts the frame's offset and original size in place.
  setSpriteFrame(frame);
  return true;
}

void Sprite::setTexture(Texture2D* texture) {
  // Has to be read before texture_ is replaced. A sprite that had neither texture nor size takes
  // the whole new texture; otherwise the rectangle stays, and only the quad is rebuilt because the
  // texture's size may differ.
  const bool hadNone = !texture_ && rect_.size == Size();
  texture_ = texture;
  if (texture && hadNone) {
    const Size s = texture->getContentSize();
    setTextureRect(Rect(0, 0, s.width, s.height));
  } else {
    updateQuad();
  }
}

// Unlike the pointer overload, this resets the rectangle to the whole image and drops the trim
// offset. If loading fails the sprite keeps what it shows.
void Sprite::setTexture(const std::string& file) {
  Texture2D* texture = TextureCache::shared().addImage(file);
  if (!texture) return;  // logged by the cache
  texture_ = texture;
  frameOffset_ = Vec2();
  const Size s = texture->getContentSize();
  setTextureRect(Rect(0, 0, s.width, s.height));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// `rect` has the sprite's upright width and height even when `rotated` is set. The content size
// must be set before updateQuad, which centres the rectangle in it.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  rect_ = rect;
  rectRotated_ = rotated;
  setContentSize(untrimmedSize);
  updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) {
    log("kite: setSpriteFrame got a null frame");
    return;
  }
  texture_ = frame->getTexture();
  frameOffset_ = frame->getOffset();
  setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
  if (SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(name))
    setSpriteFrame(frame);
}

// Builds a new frame on each call from the current state, so pointers cannot tell whether two
// frames are the same; isFrameDisplayed compares the fields instead.
SpriteFrame* Sprite::getSpriteFrame() const {
  if (!texture_) return nullptr;
  return SpriteFrame::createWithTexture(texture_.get(), rect_, rectRotated_, frameOffset_,
                                        getContentSize());
}

// The trim offset and original size take no part in the comparison.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
         frame->isRotated() == rectRotated_;
}

void Sprite::setFlippedX(bool flipped) {
  if (flipX_ == flipped) return;
  flipX_ = flipped;
  updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
  if (flipY_ == flipped) return;
  flipY_ = flipped;
  updateQuad();
}

void Sprite::updateQuad() {
  const Size content = getContentSize();
  const Size size = rect_.size;
  // A mirrored sprite has its trimmed margins mirrored too, so the offset changes sign along with
  // the flip.
  const Vec2 offset(flipX_ ? -frameOffset_.x : frameOffset_.x,
                    flipY_ ? -frameOffset_.y : frameOffset_.y);
  // Centres the rectangle in the content area, then shifts it. Content 100x80, rectangle 60x40 and
  // offset (5, -3) give (25, 17); flipped in x, (15, 17).
  offsetPosition_ = Vec2((content.width - size.width) / 2 + offset.x,
                         (content.height - size.height) / 2 + offset.y);
  const float x0 = offsetPosition_.x, y0 = offsetPosition_.y;
  // Corner order is bottom left, bottom right, top left, top right; uv_ follows the same order.
  corners_[0] = Vec2(x0, y0);
  corners_[1] = Vec2(x0 + size.width, y0);
  corners_[2] = Vec2(x0, y0 + size.height);
  corners_[3] = Vec2(x0 + size.width, y0 + size.height);

  // Texture coordinates: v = 0 at the image's top.
  const Size tex = texture_ ? texture_->getContentSize() : Size(1, 1);
  // A zero texture side would divide by zero below.
  const float tw = tex.width > 0 ? tex.width : 1.f, th = tex.height > 0 ? tex.height : 1.f;
  // A rotated region lies in the texture with its sides exchanged. Upright size 60x40 at (10, 20)
  // in a 200x100 texture covers 40x60 there: l = 0.05, r = 0.25, t = 0.2, b = 0.8.
  const float regionW = rectRotated_ ? size.height : size.width;
  const float regionH = rectRotated_ ? size.width : size.height;
  const float l = rect_.origin.x / tw, r = (rect_.origin.x + regionW) / tw;
  const float t = rect_.origin.y / th, b = (rect_.origin.y + regionH) / th;
  if (!rectRotated_) {
    uv_[0] = Vec2(l, b);
    uv_[1] = Vec2(r, b);
    uv_[2] = Vec2(l, t);
    uv_[3] = Vec2(r, t);
  } else {
    // Stored turned 90 degrees clockwise: the sprite's left edge is the
    // region's top edge.
    uv_[0] = Vec2(l, t);
    uv_[1] = Vec2(l, b);
    uv_[2] = Vec2(r, t);
    uv_[3] = Vec2(r, b);
  }
  // Flips exchange texture coordinates between corners and leave the corners in place, so they
  // work the same for rotated regions.
  if (flipX_) {
    std::swap(uv_[0], uv_[1]);
    std::swap(uv_[2], uv_[3]);
  }
  if (flipY_) {
    std::swap(uv_[0], uv_[2]);
    std::swap(uv_[1], uv_[3]);
  }
}

void Sprite::draw(DrawContext& context) {
  if (rect_.size.width <= 0 || rect_.size.height <= 0) return;
  Color4B color = context.getDisplayedColor4B();
  if (texture_ && texture_->hasPremultipliedAlpha()) {
    // Premultiplied texels fade by scaling their colour too.
    color.r = static_cast<uint8_t>(color.r * color.a / 255);
    // Multiplies before dividing to keep precision: 200 at alpha 128 gives 25600 / 255 = 100.
    // Alpha itself stays unchanged.
    color.g = static_cast<uint8_t>(color.g * color.a / 255);
    color.b = static_cast<uint8_t>(color.b * color.a / 255);
  }
  context.drawQuad(texture_.get(), corners_, uv_, color, blend_, getGLProgram());
}

}  // namespace kite
