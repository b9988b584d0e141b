// Path actions: cubic Bezier and Catmull-Rom moves (which compose with other
// moves like MoveBy does), and Follow, which keeps a node (usually a layer)
// positioned so that a followed node stays centred in the view.
#pragma once

#include <vector>

#include "kite/Action.h"
#include "kite/ActionsInterval.h"
#include "kite/Geometry.h"
#include "kite/Object.h"

namespace kite {

// Cubic Bezier from the start through control points 1 and 2 to the end.
struct BezierConfig {
  Vec2 controlPoint_1;
  Vec2 controlPoint_2;
  Vec2 endPosition;
};

// Points relative to the position the node has when it starts.
class BezierBy : public PositionAction {
 public:
  BezierBy() = default;
  static BezierBy* create(float duration, const BezierConfig& config);
  bool initWithDuration(float duration, const BezierConfig& config);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  BezierBy* clone() const override;
  BezierBy* reverse() const override;

 protected:
  BezierConfig config_;  // as given
  BezierConfig path_;    // relative to the start
};

// Absolute points; made relative when the action starts.
class BezierTo : public BezierBy {
 public:
  BezierTo() = default;
  static BezierTo* create(float duration, const BezierConfig& config);
  void startWithTarget(Node* target) override;
  BezierTo* clone() const override;
  BezierBy* reverse() const override;
};

// Catmull-Rom path through absolute points with tension 0.5 (the tangent at
// a point is (1 - tension) / 2 times the chord from the point before to the
// point after); each segment takes an equal share of the duration. The node
// is at the k-th point at progress k / (points - 1).
class CatmullRomTo : public PositionAction {
 public:
  static constexpr float kTension = 0.5f;

  CatmullRomTo() = default;
  static CatmullRomTo* create(float duration, const std::vector<Vec2>& points);
  bool initWithDuration(float duration, const std::vector<Vec2>& points);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  CatmullRomTo* clone() const override;
  CatmullRomTo* reverse() const override;
  const std::vector<Vec2>& getPoints() const { return points_; }

  // The point of the path through `points` at progress t.
  static Vec2 pointAt(const std::vector<Vec2>& points, float t);

 protected:
  std::vector<Vec2> points_;
};

// The same path with points relative to the position the node has when it
// starts (the first point is usually (0, 0)).
class CatmullRomBy : public CatmullRomTo {
 public:
  CatmullRomBy() = default;
  static CatmullRomBy* create(float duration, const std::vector<Vec2>& points);
  void startWithTarget(Node* target) override;
  CatmullRomBy* clone() const override;
  CatmullRomBy* reverse() const override;
};

// Each step the following node's position becomes (half the visible size -
// the followed node's position). With a non-empty rect the position is
// clamped on each axis so that the rect (in the following node's space)
// keeps covering the view; an axis on which the rect is smaller than the
// view takes the middle. Never done while the followed node runs; done once
// it has left the scene. The followed node is retained.
class Follow : public Action {
 public:
  Follow() = default;
  static Follow* create(Node* followed, const Rect& rect = Rect::zero());
  bool initWithTarget(Node* followed, const Rect& rect);
  void step(double dt) override;
  bool isDone() const override;
  Follow* clone() const override;
  Follow* reverse() const override;

  // The following node's position for the followed node at `followedPosition`.
  Vec2 positionFor(const Vec2& followedPosition) const;

 private:
  RefPtr<Node> followed_;
  Rect rect_;
  bool bounded_ = false;
};

}  // namespace kite
