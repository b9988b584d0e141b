/*
 * Builds a ring out of many short radial segments held by one child draw node, either with the
 * default measures or with a given radius.
 */
#include "SingleCircle.h"

#include <cmath>

SingleCircle* SingleCircle::create(const std::string& name, float radius) {
  return kite::create<SingleCircle>(name, radius);
}

bool SingleCircle::init() {
  if (!kite::Node::init()) return false;
  initData();
  return true;
}

// Unlike init(), this path skips initData, so it neither turns on opacity cascading nor schedules
// the step.
bool SingleCircle::init(const std::string&, float radius) {
  if (!kite::Node::init()) return false;
  drawRing(radius, 1.0f);
  myRadius = radius;
  return true;
}

void SingleCircle::initData() {
  setCascadeOpacityEnabled(true);
  drawRing(kDefaultRadius, kDefaultThickness);
  scheduleUpdate();
}

void SingleCircle::update(float) {}

void SingleCircle::drawRing(float radius, float thickness) {
  drawNode = kite::DrawNode::create();
  if (!drawNode) return;
  addChild(drawNode);
  const kite::Color4F white(1, 1, 1, 1);
  // Steps of 0.005 radians give about 1257 segments a turn; the default ring's segments run from
  // 99.5 to 100.
  const double fullTurn = 2 * M_PI;
  // The angle is kept as a float and stepped in double precision.
  for (float a = 0; static_cast<double>(a) <= fullTurn; a = static_cast<float>(a + kAngleStep)) {
    const float c = std::cos(a), s = std::sin(a);
    drawNode->drawSegment(kite::Vec2((radius - thickness) * c, (radius - thickness) * s),
                          kite::Vec2(radius * c, radius * s), kSegmentWidth / 2, white);
  }
}
