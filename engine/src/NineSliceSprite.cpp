/*
 * Draws an image as a grid of three by three quads, so that its corners keep their size while the
 * edges and the middle stretch to the content size. The creation paths lead to initWithSpriteFrame
 * and setSpriteFrame, which copy the frame's texture, region and rotation and settle the cap
 * insets. capInsets_ is the stretchable middle inside the region, measured from the top left; the
 * four single insets are read from it and written back through setCapInsets. Drawing uses these
 * stored values, so a frame has to be set first.
 */
#include "kite/NineSliceSprite.h"

#include <algorithm>

#include "TextureRegion.h"
#include "kite/DrawContext.h"
#include "kite/Log.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace kite {

namespace {

// Shared by the creation functions: runs init on a new sprite, returns it autoreleased, and on
// failure deletes it and returns null.
template <class F>
NineSliceSprite* make(F&& init) {
  auto* s = new (std::nothrow) NineSliceSprite();
  if (s && init(*s)) {
    s->autorelease();
    return s;
  }
  delete s;
  return nullptr;
}

// The three spans of one axis: caps of `low` and `high` around a stretched
// middle; caps shrink in proportion when `length` cannot hold both.
void spans(float length, float low, float high, float (&edges)[4]) {
  float k = 1.f;
  // Caps of 20 and 40 in a length of 100 give edges 0, 20, 60, 100. In a length of 30, k is 0.5
  // and the edges are 0, 10, 10, 30, so the middle vanishes and the caps never cross.
  if (low + high > length) k = low + high > 0 ? length / (low + high) : 0.f;
  edges[0] = 0;
  edges[1] = low * k;
  edges[2] = length - high * k;
  edges[3] = length;
}

}  // namespace

NineSliceSprite* NineSliceSprite::create() {
  return make([](NineSliceSprite& s) { return s.init(); });
}

NineSliceSprite* NineSliceSprite::create(const std::string& file) { return create(file, Rect()); }

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
  return make([&](NineSliceSprite& s) { return s.initWithFile(file, capInsets); });
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame) {
  return createWithSpriteFrame(frame, Rect());
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  return make([&](NineSliceSprite& s) { return s.initWithSpriteFrame(frame, capInsets); });
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name) {
  return createWithSpriteFrameName(name, Rect());
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name,
                                                            const Rect& capInsets) {
  SpriteFrame* frame = SpriteFrameCache::shared().getSpriteFrameByName(name);
  // An unknown name ends here, before a sprite is made.
  return frame ? createWithSpriteFrame(frame, capInsets) : nullptr;
}

bool NineSliceSprite::init() {
  setAnchorPoint(Vec2(0.5f, 0.5f));
  return true;
}

bool NineSliceSprite::initWithFile(const std::string& file, const Rect& capInsets) {
  Texture2D* texture = TextureCache::shared().addImage(file);
  if (!texture) return false;  // logged by the cache
  return initWithSpriteFrame(SpriteFrame::createWithTexture(texture), capInsets);
}

bool NineSliceSprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame) {
    log("kite: nine-slice sprite from a null sprite frame");
    return false;
  }
  init();
  setSpriteFrame(frame, capInsets);
  return true;
}

void NineSliceSprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame) {
    log("kite: nine-slice setSpriteFrame got a null frame");
    return;
  }
  // A size already set survives a change of frame; only a sprite still at zero size takes the
  // frame's original size.
  const bool hadSize = getContentSize() != Size();
  texture_ = frame->getTexture();
  region_ = frame->getRect();
  rotated_ = frame->isRotated();
  originalSize_ = frame->getOriginalSize();
  if (texture_ && texture_->hasPremultipliedAlpha()) blend_ = kBlendPremultiplied;
  // Clamps against region_, so the new region has to be stored before this.
  capInsets_ = resolveInsets(capInsets);
  if (!hadSize) setContentSize(originalSize_);
}

void NineSliceSprite::setContentSize(const Size& size) {
  // Negative sizes become 0, which draw skips.
  Node::setContentSize(Size(std::max(size.width, 0.f), std::max(size.height, 0.f)));
}

Rect NineSliceSprite::resolveInsets(const Rect& capInsets) const {
  const float w = region_.size.width, h = region_.size.height;
  // A middle without area means thirds: a 90 x 60 region gets Rect(30, 20, 30, 20).
  if (capInsets.size.width <= 0 || capInsets.size.height <= 0)
    return Rect(w / 3, h / 3, w / 3, h / 3);
  // The far edge is clamped from x0 upwards, so the width cannot turn negative. In a region 90
  // wide, x 60 with width 50 becomes 60 to 90, leaving no right cap.
  const float x0 = std::clamp(capInsets.getMinX(), 0.f, w),
              x1 = std::clamp(capInsets.getMaxX(), x0, w);
  const float y0 = std::clamp(capInsets.getMinY(), 0.f, h),
              y1 = std::clamp(capInsets.getMaxY(), y0, h);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void NineSliceSprite::setCapInsets(const Rect& capInsets) { capInsets_ = resolveInsets(capInsets); }

float NineSliceSprite::getInsetRight() const { return region_.size.width - capInsets_.getMaxX(); }

float NineSliceSprite::getInsetBottom() const { return region_.size.height - capInsets_.getMaxY(); }

void NineSliceSprite::setInsetLeft(float v) {
  // Moves the left edge and keeps the right inset: with a region of 90 and both insets 30, a left
  // inset of 40 leaves a middle of 20.
  setCapInsets(Rect(v, capInsets_.origin.y, region_.size.width - v - getInsetRight(),
                    capInsets_.size.height));
}

void NineSliceSprite::setInsetTop(float v) {
  setCapInsets(Rect(capInsets_.origin.x, v, capInsets_.size.width,
                    region_.size.height - v - getInsetBottom()));
}

void NineSliceSprite::setInsetRight(float v) {
  // Here the origin stays and only the width changes, so the left inset is kept.
  setCapInsets(Rect(capInsets_.origin.x, capInsets_.origin.y,
                    region_.size.width - capInsets_.origin.x - v, capInsets_.size.height));
}

void NineSliceSprite::setInsetBottom(float v) {
  // The origin's y is the top inset, so it stays while the height takes up the change.
  setCapInsets(Rect(capInsets_.origin.x, capInsets_.origin.y, capInsets_.size.width,
                    region_.size.height - capInsets_.origin.y - v));
}

void NineSliceSprite::draw(DrawContext& context) {
  const Size content = getContentSize();
  const float w = region_.size.width, h = region_.size.height;
  // Also guards the divisions by w and h below.
  if (!texture_ || w <= 0 || h <= 0 || content.width <= 0 || content.height <= 0) return;
  // Source edges as fractions of the image (y up), target edges in node space.
  const float left = getInsetLeft(), right = getInsetRight();
  const float top = getInsetTop(), bottom = getInsetBottom();
  // Taken from the unshrunk insets, so caps squeezed by spans still show their whole part of the
  // image. Insets of 30 in a width of 90 give 0, 1/3, 2/3, 1.
  const float fx[4] = {0, left / w, (w - right) / w, 1};
  // Rows run from the bottom up, so the bottom inset comes first here and in the spans call for y.
  const float fy[4] = {0, bottom / h, (h - top) / h, 1};
  float x[4], y[4];
  spans(content.width, left, right, x);
  spans(content.height, bottom, top, y);

  const TextureRegion region{texture_.get(), region_, rotated_, false, false};
  Color4B color = context.getDisplayedColor4B();
  if (texture_->hasPremultipliedAlpha()) {
    // The colour must be premultiplied like the texels: red 200 at alpha 128 becomes 100. The
    // product is computed as int, so it does not overflow a byte.
    color.r = static_cast<uint8_t>(color.r * color.a / 255);
    color.g = static_cast<uint8_t>(color.g * color.a / 255);
    color.b = static_cast<uint8_t>(color.b * color.a / 255);
  }
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Leaves out empty cells, such as a column whose inset is 0 or a middle with no room left.
      if (x[col + 1] <= x[col] || y[row + 1] <= y[row]) continue;
      // Lower left, lower right, upper left, upper right; uv below has to keep the same order.
      const Vec2 corners[4] = {
          {x[col], y[row]}, {x[col + 1], y[row]}, {x[col], y[row + 1]}, {x[col + 1], y[row + 1]}};
      const Vec2 uv[4] = {region.uvAt({fx[col], fy[row]}), region.uvAt({fx[col + 1], fy[row]}),
                          region.uvAt({fx[col], fy[row + 1]}),
                          region.uvAt({fx[col + 1], fy[row + 1]})};
      context.drawQuad(texture_.get(), corners, uv, color, blend_, getGLProgram());
    }
}

}  // namespace kite
