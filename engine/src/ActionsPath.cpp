/*
 * Moves nodes along paths: cubic Bezier curves, splines through a list of points, and a follow
 * action that shifts its target to keep another node centred in the view. The curve actions share
 * one route: starting fixes an origin with beginPath, then update turns progress into an offset
 * from that origin and hands it to placeAtOffset. The By variants take the node's position at the
 * start as origin, while the To variants work from absolute points. Follow has no curve; it
 * computes a fresh position in each step.
 */
#include "kite/ActionsPath.h"

#include <algorithm>
#include <cmath>

#include "ActionCreate.h"
#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/SceneManager.h"

namespace kite {

namespace {

Vec2 cubicBezier(const Vec2& c1, const Vec2& c2, const Vec2& end, float t) {
  // The start is the origin of the relative path.
  const float u = 1 - t;
  // Bernstein weights. The start's own weight, u cubed, would multiply a zero vector and is left
  // out. At t = 0.5 the weights are 0.375, 0.375 and 0.125.
  const float b1 = 3 * t * u * u, b2 = 3 * t * t * u, b3 = t * t * t;
  return c1 * b1 + c2 * b2 + end * b3;
}

// Hermite segment from p1 to p2 with tangents s (p2 - p0) and s (p3 - p1).
Vec2 cardinalSegment(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float s,
                     float t) {
  const float t2 = t * t, t3 = t2 * t;
  // Hermite basis. At t = 0 only h00 is 1 and the result is p1; at t = 1 only h01 is 1 and the
  // result is p2, so neighbouring segments join without a gap.
  const float h00 = 2 * t3 - 3 * t2 + 1;
  const float h10 = t3 - 2 * t2 + t;
  const float h01 = -2 * t3 + 3 * t2;
  const float h11 = t3 - t2;
  const Vec2 m1 = (p2 - p0) * s;
  const Vec2 m2 = (p3 - p1) * s;
  return p1 * h00 + m1 * h10 + p2 * h01 + m2 * h11;
}

}  // namespace

// --- BezierBy / BezierTo ---

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
  return createAction<BezierBy>([&](BezierBy& a) { return a.initWithDuration(duration, config); });
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
  config_ = config;
  path_ = config;
  return ActionInterval::initWithDuration(duration);
}

void BezierBy::startWithTarget(Node* target) {
  PositionAction::startWithTarget(target);
  beginPath(target->getPosition());
  // Set again at each start, because BezierTo overwrites path_ with values that depend on where
  // the node stood. config_ stays as given for clone and reverse.
  path_ = config_;
}

void BezierBy::update(float t) {
  placeAtOffset(cubicBezier(path_.controlPoint_1, path_.controlPoint_2, path_.endPosition, t));
}

BezierBy* BezierBy::clone() const { return BezierBy::create(duration_, config_); }

BezierBy* BezierBy::reverse() const {
  // Back along the same curve, from its end.
  BezierConfig r;
  // The control points swap and are measured from the old end. Points (1,2), (3,2) and end (4,0)
  // become (-1,2), (-3,2) and (-4,0).
  r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
  r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
  r.endPosition = -config_.endPosition;
  return BezierBy::create(duration_, r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
  return createAction<BezierTo>([&](BezierTo& a) { return a.initWithDuration(duration, config); });
}

void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  const Vec2 start = target->getPosition();
  // The configured points are absolute, so the start is taken off to suit the relative curve in
  // update. This must follow the base start, which resets path_ to config_. From (10,0), an end of
  // (30,0) becomes (20,0).
  path_.controlPoint_1 = config_.controlPoint_1 - start;
  path_.controlPoint_2 = config_.controlPoint_2 - start;
  path_.endPosition = config_.endPosition - start;
}

BezierTo* BezierTo::clone() const { return BezierTo::create(duration_, config_); }

// The result is null, so a caller has to check it before running it.
BezierBy* BezierTo::reverse() const {
  log("kite: BezierTo has no reverse");
  return nullptr;
}

// --- CatmullRomTo / CatmullRomBy ---

CatmullRomTo* CatmullRomTo::create(float duration, const std::vector<Vec2>& points) {
  return createAction<CatmullRomTo>(
      [&](CatmullRomTo& a) { return a.initWithDuration(duration, points); });
}

bool CatmullRomTo::initWithDuration(float duration, const std::vector<Vec2>& points) {
  // One point is enough, none is refused. CatmullRomBy::reverse relies on this when it reads the
  // last point.
  if (points.empty()) {
    log("kite: Catmull-Rom path of %g s got no points", duration);
    return false;
  }
  points_ = points;
  return ActionInterval::initWithDuration(duration);
}

Vec2 CatmullRomTo::pointAt(const std::vector<Vec2>& points, float t) {
  if (points.empty()) return Vec2();
  const long last = static_cast<long>(points.size()) - 1;
  if (last == 0) return points[0];
  // Segment index and the progress inside it; outside 0..1 (eases) the end
  // segments extend.
  const double x = static_cast<double>(t) * static_cast<double>(last);
  // Each segment gets an equal share of the time, whatever its length. With 5 points, t = 0.6
  // gives x = 2.4, so index 2 and local 0.4. At t = 1 the clamp keeps index 3 with local 1, which
  // lands on the last point.
  const long index = std::clamp(static_cast<long>(std::floor(x)), 0L, last - 1);
  const float local = static_cast<float>(x - static_cast<double>(index));
  // Neighbours past either end repeat the end point, so the first and last segments still have
  // four points to work with.
  auto at = [&](long i) { return points[static_cast<size_t>(std::clamp(i, 0L, last))]; };
  const float s = (1 - kTension) / 2;
  return cardinalSegment(at(index - 1), at(index), at(index + 1), at(index + 2), s, local);
}

void CatmullRomTo::startWithTarget(Node* target) {
  PositionAction::startWithTarget(target);
  // A zero origin makes the listed points absolute positions.
  beginPath(Vec2());
}

void CatmullRomTo::update(float t) { placeAtOffset(pointAt(points_, t)); }

CatmullRomTo* CatmullRomTo::clone() const { return CatmullRomTo::create(duration_, points_); }

CatmullRomTo* CatmullRomTo::reverse() const {
  return CatmullRomTo::create(duration_, std::vector<Vec2>(points_.rbegin(), points_.rend()));
}

CatmullRomBy* CatmullRomBy::create(float duration, const std::vector<Vec2>& points) {
  return createAction<CatmullRomBy>(
      [&](CatmullRomBy& a) { return a.initWithDuration(duration, points); });
}

void CatmullRomBy::startWithTarget(Node* target) {
  PositionAction::startWithTarget(target);
  beginPath(target->getPosition());
}

CatmullRomBy* CatmullRomBy::clone() const { return CatmullRomBy::create(duration_, points_); }

CatmullRomBy* CatmullRomBy::reverse() const {
  // Run from where the forward path ends, back through the same points.
  const Vec2 end = points_.back();
  // Offsets (0,0), (5,5), (10,0) become (0,0), (-5,5), (-10,0).
  std::vector<Vec2> reversed;
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) reversed.push_back(*it - end);
  return CatmullRomBy::create(duration_, reversed);
}

// --- Follow ---

Follow* Follow::create(Node* followed, const Rect& rect) {
  return createAction<Follow>([&](Follow& a) { return a.initWithTarget(followed, rect); });
}

bool Follow::initWithTarget(Node* followed, const Rect& rect) {
  if (!followed) {
    log("kite: Follow got a null node to follow");
    return false;
  }
  followed_ = followed;
  rect_ = rect;
  // Only a rectangle with both width and height zero means no limits; one zero side still bounds.
  bounded_ = !(rect.size.width == 0 && rect.size.height == 0);
  return true;
}

namespace {

// The range of positions that keep [minEdge, maxEdge] covering [0, view];
// the middle when the edge range is narrower than the view.
float clampAxis(float value, float minEdge, float maxEdge, float view) {
  // With a view of 480 and edges 0 and 1000 the range is -520 to 0. With edges 0 and 200 it would
  // be 280 down to 0, so the middle, 140, is used; std::clamp must not be given such a reversed
  // range.
  const float lowest = view - maxEdge;
  const float highest = -minEdge;
  if (highest < lowest) return (lowest + highest) / 2;
  return std::clamp(value, lowest, highest);
}

}  // namespace

Vec2 Follow::positionFor(const Vec2& followedPosition) const {
  const Size view = SceneManager::shared().getVisibleSize();
  // The followed position must be in the target's own coordinates for this to centre it. In a 480
  // by 320 view, a node at (300,160) gives (-60,0).
  Vec2 p = Vec2(view.width / 2, view.height / 2) - followedPosition;
  if (bounded_) {
    p.x = clampAxis(p.x, rect_.getMinX(), rect_.getMaxX(), view.width);
    p.y = clampAxis(p.y, rect_.getMinY(), rect_.getMaxY(), view.height);
  }
  return p;
}

void Follow::step(double) {
  if (target_ && followed_) target_->setPosition(positionFor(followed_->getPosition()));
}

// There is no duration; the action lasts until the followed node is gone or stops running.
bool Follow::isDone() const { return !followed_ || !followed_->isRunning(); }

Follow* Follow::clone() const { return Follow::create(followed_.get(), rect_); }

Follow* Follow::reverse() const { return clone(); }

}  // namespace kite
