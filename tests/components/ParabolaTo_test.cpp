// The arc move: its control points (the rise measured from the start's x,
// so the arc keeps its shape wherever it starts) and the eased Bezier move
// that follows them to the end point.
#include "ParabolaTo.h"

#include <gtest/gtest.h>

#include "demo_fixture.h"
#include "kite/Ease.h"
#include "kite/Node.h"
#include "kite/Scene.h"

namespace {

using kite::Vec2;

void expectNear(const Vec2& got, const Vec2& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << "(" << got.x << ", " << got.y << ")";
  EXPECT_NEAR(got.y, want.y, 1e-3) << "(" << got.x << ", " << got.y << ")";
}

TEST(ParabolaToTest, ControlPointsRiseFromTheStart) {
  struct Case {
    Vec2 start, end;
    float height, angle;
    Vec2 q1, q2;
  };
  const Case cases[] = {
      // cos(90 degrees, with pi as 3.14159) is about 1.3e-6: flat at 50.
      {{0, 0}, {100, 0}, 50, 90, {25, 50}, {50, 50}},
      {{0, 0}, {100, 0}, 50, 0, {25, 75}, {50, 100}},
      // The same arc from elsewhere: shifted, not reshaped.
      {{200, 10}, {300, 10}, 50, 0, {225, 85}, {250, 110}},
      {{-40, 20}, {60, -30}, 10, 60, {-15, 42.5f}, {10, 55}},
      // Leftwards the rise goes the other way.
      {{100, 0}, {0, 0}, 50, 0, {75, 25}, {50, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start.x << "," << c.start.y << " angle " << c.angle);
    const kite::BezierConfig curve = ParabolaTo::curve(c.start, c.end, c.height, c.angle);
    expectNear(curve.controlPoint_1, c.q1);
    expectNear(curve.controlPoint_2, c.q2);
    EXPECT_EQ(curve.endPosition, c.end);
  }
}

TEST(ParabolaToTest, MoveIsAnEasedBezierAlongTheCurve) {
  demo_test::DemoEnv env;
  kite::Scene* scene = env.h.runScene(kite::Scene::create());
  kite::Node* node = kite::Node::create();
  scene->addChild(node);
  kite::ActionInterval* move = ParabolaTo::create(1.0f, Vec2(0, 0), Vec2(100, 0), 50, 0);
  ASSERT_NE(move, nullptr);
  EXPECT_NE(dynamic_cast<kite::EaseInOut*>(move), nullptr);
  EXPECT_FLOAT_EQ(move->getDuration(), 1.0f);
  node->runAction(move);
  env.h.step(30);  // its first step comes in the first frame
  // Half-way the in-out ease is at 0.5: the Bezier's midpoint
  // (p0 + 3 q1 + 3 q2 + p3) / 8 with q1 (25, 75), q2 (50, 100).
  expectNear(node->getPosition(), Vec2(40.625f, 65.625f));
  env.h.step(30);
  expectNear(node->getPosition(), Vec2(100, 0));
}

}  // namespace
