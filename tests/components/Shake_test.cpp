// The shake action: the offset range widening with progress, the draw order
// (x, then y) from the shared generator, the start position restored when
// the action ends or is stopped early, and clone and reverse as new actions.
#include "Shake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "demo_fixture.h"
#include "kite/Node.h"
#include "kite/Random.h"
#include "kite/Scene.h"

namespace {

using demo_test::DemoEnv;
using kite::Vec2;

const Vec2 kStart(100, 50);

class ShakeTest : public ::testing::Test {
 protected:
  ShakeTest() {
    scene = env.h.runScene(kite::Scene::create());
    node = kite::Node::create();
    node->setPosition(kStart);
    scene->addChild(node);
  }

  DemoEnv env;
  kite::Scene* scene = nullptr;
  kite::Node* node = nullptr;
};

TEST_F(ShakeTest, OffsetRangeGrowsWithProgress) {
  struct Case {
    float t;
    float limit;
  };
  const Case cases[] = {{0.0f, 0.0f}, {0.25f, 2.5f}, {0.5f, 5.0f}, {1.0f, 10.0f}};
  Shake* shake = Shake::create(1.0f, 10.0f);
  ASSERT_NE(shake, nullptr);
  shake->startWithTarget(node);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    float widest = 0;
    for (int i = 0; i < 200; ++i) {
      shake->update(c.t);
      const Vec2 off = node->getPosition() - kStart;
      // [-limit, limit) on each axis, never accumulating.
      EXPECT_GE(off.x, -c.limit);
      EXPECT_LT(off.x, c.limit + (c.limit == 0 ? 1e-6f : 0));
      EXPECT_GE(off.y, -c.limit);
      EXPECT_LT(off.y, c.limit + (c.limit == 0 ? 1e-6f : 0));
      widest = std::max({widest, std::fabs(off.x), std::fabs(off.y)});
    }
    if (c.limit == 0)
      EXPECT_EQ(node->getPosition(), kStart);
    else
      EXPECT_GT(widest, c.limit / 2);  // the range is used, not just a corner of it
  }
  shake->stop();
  EXPECT_EQ(node->getPosition(), kStart);
}

TEST_F(ShakeTest, DrawsXThenYFromTheSharedGenerator) {
  kite::random::seed(1234);
  kite::Random48 same(1234);
  Shake* shake = Shake::createWithStrength(1.0f, 8.0f, 2.0f);
  shake->startWithTarget(node);
  shake->update(0.5f);
  const float nx = static_cast<float>(same.next31()) / 2147483648.0f;
  const float ny = static_cast<float>(same.next31()) / 2147483648.0f;
  EXPECT_FLOAT_EQ(node->getPosition().x, kStart.x + (-8.0f + nx * 16.0f) * 0.5f);
  EXPECT_FLOAT_EQ(node->getPosition().y, kStart.y + (-2.0f + ny * 4.0f) * 0.5f);
}

TEST_F(ShakeTest, OneAxisStrengthLeavesTheOtherStill) {
  node->runAction(Shake::createWithStrength(0.5f, 0.0f, 6.0f));
  for (int i = 0; i < 20; ++i) {
    env.h.step(1);
    EXPECT_FLOAT_EQ(node->getPosition().x, kStart.x);
    EXPECT_LT(std::fabs(node->getPosition().y - kStart.y), 6.0f);
  }
}

// Run through frames: it ends, or is stopped partway; either way the node
// is back exactly where it started.
TEST_F(ShakeTest, EndingOrStoppingPutsTheNodeBack) {
  enum End { Runs, StopAll, StopByTag, RemovedWithCleanup };
  for (End end : {Runs, StopAll, StopByTag, RemovedWithCleanup}) {
    SCOPED_TRACE(end);
    node->setPosition(kStart);
    if (!node->getParent()) scene->addChild(node);
    Shake* shake = Shake::create(0.2f, 3.0f);
    shake->setTag(7);
    node->runAction(shake);
    float widestX = 0, widestY = 0;
    const int frames = end == Runs ? 13 : 6;
    for (int i = 0; i < frames; ++i) {
      env.h.step(1);
      widestX = std::max(widestX, std::fabs(node->getPosition().x - kStart.x));
      widestY = std::max(widestY, std::fabs(node->getPosition().y - kStart.y));
    }
    EXPECT_LE(widestX, 3.0f);
    EXPECT_LE(widestY, 3.0f);
    EXPECT_GT(widestX, 0.0f);
    EXPECT_GT(widestY, 0.0f);
    kite::RefPtr<kite::Node> keep(node);
    if (end == StopAll) node->stopAllActions();
    if (end == StopByTag) node->stopActionByTag(7);
    if (end == RemovedWithCleanup) node->removeFromParentAndCleanup(true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), kStart);
  }
}

TEST_F(ShakeTest, CloneAndReverseAreNewUnstartedShakes) {
  Shake* original = Shake::createWithStrength(0.4f, 5.0f, 2.0f);
  node->runAction(original);
  env.h.step(3);
  for (Shake* copy : {original->clone(), original->reverse()}) {
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.4f);
    EXPECT_FLOAT_EQ(copy->getStrengthX(), 5.0f);
    EXPECT_FLOAT_EQ(copy->getStrengthY(), 2.0f);
    EXPECT_EQ(copy->getTarget(), nullptr);
    EXPECT_DOUBLE_EQ(copy->getElapsed(), 0.0);
  }
  // A copy runs on another node beside the original, each around its own start.
  kite::Node* other = kite::Node::create();
  other->setPosition(Vec2(300, 200));
  scene->addChild(other);
  other->runAction(original->clone());
  env.h.step(30);
  EXPECT_EQ(node->getPosition(), kStart);
  EXPECT_EQ(other->getPosition(), Vec2(300, 200));
}

}  // namespace
