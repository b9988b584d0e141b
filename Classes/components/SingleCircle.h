// SingleCircle: a node showing a ring drawn once, when it is built, as a
// fan of short white segments from the inner to the outer radius. Setting
// the radius later does not redraw it. Its per-frame step does nothing.
#pragma once

#include <string>

#include "kite/DrawNode.h"
#include "kite/Node.h"

class SingleCircle : public kite::Node {
 public:
  // Angle between two segments of the ring, radians.
  static constexpr double kAngleStep = 0.005;
  // Width of one segment.
  static constexpr float kSegmentWidth = 1.0f;
  // The ring of the build step without arguments.
  static constexpr float kDefaultRadius = 100.0f;
  static constexpr float kDefaultThickness = 0.5f;

  // A ring of outer radius `radius`, one unit thick; the name is ignored.
  static SingleCircle* create(const std::string& name, float radius);

  bool init() override;
  virtual bool init(const std::string& name, float radius);
  // Cascades opacity, draws the default ring and schedules the empty step.
  virtual void initData();
  void update(float dt) override;

  virtual float getMyRadius() const { return myRadius; }
  virtual void setMyRadius(float radius) { myRadius = radius; }
  kite::DrawNode* getDrawNode() const { return drawNode; }

 private:
  // Adds a new draw node holding the ring to this node.
  void drawRing(float radius, float thickness);

  kite::DrawNode* drawNode = nullptr;  // a child
  float myRadius = 0;
};
