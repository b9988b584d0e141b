/*
 * Draws a sprite partly revealed by a percentage, as a sweep around a midpoint or as a growing
 * bar, and animates that percentage with two actions. The shape is built first as triangles in
 * fractions of the sprite, 0 to 1 on both axes; draw() then turns the same fractions into
 * positions and texture coordinates. The sprite is not visited here: it supplies the texture,
 * rectangle, flips, blending and fallback shader. Both actions interpolate and write through
 * setPercentage(), which clamps.
 */
#include "kite/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ActionCreate.h"
#include "TextureRegion.h"
#include "kite/DrawContext.h"
#include "kite/Log.h"

namespace kite {

namespace {

constexpr float kTwoPi = 2.f * kPi;

Vec2 clamp01(const Vec2& v) { return Vec2(std::clamp(v.x, 0.f, 1.f), std::clamp(v.y, 0.f, 1.f)); }

// Where the ray from `from` (inside the unit square) along `d` leaves it.
Vec2 exitPoint(const Vec2& from, const Vec2& d) {
  // Takes the nearest wall the ray heads for. From (0.5, 0.5) along (1, 0), x gives t = 0.5 and y
  // is skipped, so the exit is (1, 0.5). Components within 1e-7 of zero are skipped to avoid
  // dividing by almost nothing, and the final clamp removes rounding overshoot.
  float t = 1e9f;
  if (d.x > 1e-7f) t = std::min(t, (1.f - from.x) / d.x);
  if (d.x < -1e-7f) t = std::min(t, -from.x / d.x);
  if (d.y > 1e-7f) t = std::min(t, (1.f - from.y) / d.y);
  if (d.y < -1e-7f) t = std::min(t, -from.y / d.y);
  return clamp01(from + d * t);
}

void addQuad(std::vector<Vec2>& out, const Vec2& lo, const Vec2& hi) {
  // A bar without area adds no vertices, which lets draw() return early at zero percent.
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  const Vec2 bl = lo, br(hi.x, lo.y), tl(lo.x, hi.y), tr = hi;
  out.insert(out.end(), {bl, br, tl, tl, br, tr});
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  auto* timer = new (std::nothrow) ProgressTimer();
  if (timer && timer->initWithSprite(sprite)) {
    timer->autorelease();
    return timer;
  }
  delete timer;
  return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
  if (!sprite) {
    log("kite: progress timer from a null sprite");
    return false;
  }
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setSprite(sprite);
  return true;
}

// A null sprite leaves the present one in place. Otherwise the timer takes over the new sprite's
// content size.
void ProgressTimer::setSprite(Sprite* sprite) {
  if (!sprite) {
    log("kite: progress timer setSprite got a null sprite");
    return;
  }
  sprite_ = sprite;
  setContentSize(sprite->getContentSize());
}

void ProgressTimer::setPercentage(float percentage) {
  percentage_ = std::clamp(percentage, 0.f, 100.f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = clamp01(midpoint); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = clamp01(rate); }

// The sprite gets the colour too, but draw() tints with the context's displayed colour, not the
// sprite's.
void ProgressTimer::setColor(const Color3B& color) {
  Node::setColor(color);
  if (sprite_) sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
  Node::setOpacity(opacity);
  if (sprite_) sprite_->setOpacity(opacity);
}

// Builds a fan from the midpoint to the rim of the unit square: the point straight up, the corners
// the sweep has passed, and the point it has reached. At 25 percent around the centre the rim is
// (0.5, 1), (1, 1), (1, 0.5), which makes two triangles.
std::vector<Vec2> ProgressTimer::radialTriangles() const {
  std::vector<Vec2> out;
  const float p = percentage_ / 100.f;
  if (p <= 0) return out;
  const float sweep = kTwoPi * p;
  const float side = reverse_ ? -1.f : 1.f;
  // Angles run clockwise from straight up (counter-clockwise when reversed).
  auto direction = [&](float a) { return Vec2(side * std::sin(a), std::cos(a)); };
  std::vector<std::pair<float, Vec2>> corners;
  for (const Vec2& c : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
    const Vec2 v = c - midpoint_;
    // A corner that coincides with the midpoint has no direction, so no angle can be taken.
    if (v.lengthSquared() == 0) continue;
    // Passing x before y measures from straight up instead of from the right. Seen from the
    // centre, corner (0, 1) gives -45 degrees, which the next line turns into 315.
    float a = std::atan2(side * v.x, v.y);
    if (a < 0) a += kTwoPi;
    if (a > 0 && a < sweep) corners.emplace_back(a, c);
  }
  // The fan needs its rim in sweep order, and a reversed sweep meets the corners in the opposite
  // order to the list above.
  std::sort(corners.begin(), corners.end(),
            [](const auto& l, const auto& r) { return l.first < r.first; });
  std::vector<Vec2> rim{exitPoint(midpoint_, direction(0))};
  for (const auto& c : corners) rim.push_back(c.second);
  rim.push_back(exitPoint(midpoint_, direction(sweep)));
  for (size_t i = 0; i + 1 < rim.size(); ++i)
    out.insert(out.end(), {midpoint_, rim[i], rim[i + 1]});
  return out;
}

std::vector<Vec2> ProgressTimer::barTriangles() const {
  std::vector<Vec2> out;
  const float p = percentage_ / 100.f;
  const Vec2 r = barChangeRate_;
  Vec2 mid = midpoint_;
  // Reversing mirrors the midpoint only on axes that change, so a bar growing from the left grows
  // from the right instead.
  if (reverse_) mid = Vec2(r.x > 0 ? 1.f - mid.x : mid.x, r.y > 0 ? 1.f - mid.y : mid.y);
  const Vec2 extent(1.f - r.x + r.x * p, 1.f - r.y + r.y * p);
  const Vec2 lo(mid.x * (1.f - extent.x), mid.y * (1.f - extent.y));
  addQuad(out, clamp01(lo), clamp01(lo + extent));
  return out;
}

// Gives the shape in the node's own units, with the same offset and scale as draw(); change the
// two together.
std::vector<Vec2> ProgressTimer::revealedTriangles() const {
  std::vector<Vec2> out;
  if (!sprite_) return out;
  out = type_ == Type::Radial ? radialTriangles() : barTriangles();
  const Vec2 origin = sprite_->getOffsetPosition();
  const Size size = sprite_->getTextureRect().size;
  for (Vec2& f : out) f = Vec2(origin.x + f.x * size.width, origin.y + f.y * size.height);
  return out;
}

void ProgressTimer::draw(DrawContext& context) {
  if (!sprite_) return;
  const Rect& rect = sprite_->getTextureRect();
  if (rect.size.width <= 0 || rect.size.height <= 0) return;
  const std::vector<Vec2> fractions = type_ == Type::Radial ? radialTriangles() : barTriangles();
  if (fractions.empty()) return;
  Texture2D* texture = sprite_->getTexture();
  const TextureRegion region{texture, rect, sprite_->isTextureRectRotated(), sprite_->isFlippedX(),
                             sprite_->isFlippedY()};
  Color4B color = context.getDisplayedColor4B();
  // Premultiplied texels need a premultiplied tint, or a fading timer would stay too bright. Red
  // 200 at alpha 128 becomes 100.
  if (texture && texture->hasPremultipliedAlpha()) {
    color.r = static_cast<uint8_t>(color.r * color.a / 255);
    color.g = static_cast<uint8_t>(color.g * color.a / 255);
    color.b = static_cast<uint8_t>(color.b * color.a / 255);
  }
  const Vec2 origin = sprite_->getOffsetPosition();
  std::vector<Vertex> vertices(fractions.size());
  for (size_t i = 0; i < fractions.size(); ++i) {
    const Vec2 uv = region.uvAt(fractions[i]);
    vertices[i].x = origin.x + fractions[i].x * rect.size.width;
    vertices[i].y = origin.y + fractions[i].y * rect.size.height;
    vertices[i].u = uv.x;
    vertices[i].v = uv.y;
    vertices[i].color = color;
  }
  // A shader set on the timer wins over the sprite's own.
  GLProgram* program = getGLProgram() ? getGLProgram() : sprite_->getGLProgram();
  context.drawTriangles(vertices, texture, sprite_->getBlendFunc(), program);
}

// --- ProgressTo ---

ProgressTo* ProgressTo::create(float duration, float percentage) {
  return createAction<ProgressTo>(
      [&](ProgressTo& a) { return a.initWithDuration(duration, percentage); });
}

bool ProgressTo::initWithDuration(float duration, float percentage) {
  to_ = percentage;
  return ActionInterval::initWithDuration(duration);
}

// The start value is read when the action starts, not when it is created, so the animation
// continues from whatever the timer shows then.
void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (auto* timer = dynamic_cast<ProgressTimer*>(target))
    from_ = timer->getPercentage();
  else
    log("kite: ProgressTo runs on a node that is not a progress timer (tag %d)",
        target ? target->getTag() : -1);
}

void ProgressTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
    timer->setPercentage(from_ + (to_ - from_) * t);
}

ProgressTo* ProgressTo::clone() const { return ProgressTo::create(duration_, to_); }

// The start value is unknown until the action runs, so there is nothing to go back to; callers
// must expect null.
ProgressTo* ProgressTo::reverse() const {
  log("kite: ProgressTo has no reverse (to %g)", to_);
  return nullptr;
}

// --- ProgressFromTo ---

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
  return createAction<ProgressFromTo>([&](ProgressFromTo& a) {
    return a.initWithDuration(duration, fromPercentage, toPercentage);
  });
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
  from_ = fromPercentage;
  to_ = toPercentage;
  return ActionInterval::initWithDuration(duration);
}

void ProgressFromTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!dynamic_cast<ProgressTimer*>(target))
    log("kite: ProgressFromTo runs on a node that is not a progress timer (tag %d)",
        target ? target->getTag() : -1);
}

void ProgressFromTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(target_))
    timer->setPercentage(from_ + (to_ - from_) * t);
}

ProgressFromTo* ProgressFromTo::clone() const {
  return ProgressFromTo::create(duration_, from_, to_);
}

// Both ends are known from creation, so swapping them is enough.
ProgressFromTo* ProgressFromTo::reverse() const {
  return ProgressFromTo::create(duration_, to_, from_);
}

}  // namespace kite
