// The parallax scroll layer: sets laid end to end, per-sprite ratios and
// velocities, wrapping at the window's edges, and removal.
#include "ParallaxScrollNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "Harness.h"
#include "kite/Object.h"
#include "kite/Sprite.h"

namespace {

using kite::Vec2;

kite::Sprite* box(float w, float hgt) {
  kite::Sprite* s = kite::Sprite::create();
  s->setTextureRect(kite::Rect(0, 0, w, hgt));
  return s;
}

struct ParallaxEnv {
  ParallaxEnv() : layer(ParallaxScrollNode::create()) {}
  testing_support::Harness h;  // 480 x 320 window
  kite::RefPtr<ParallaxScrollNode> layer;
};

TEST(ParallaxScrollNodeTest, SetIsLaidEndToEndAndWrapsByItsLength) {
  ParallaxEnv env;
  ASSERT_TRUE(env.layer);
  EXPECT_EQ(env.layer->getRange(), kite::Size(480, 320));
  std::vector<kite::Node*> set = {box(200, 50), box(200, 50), box(200, 50)};
  env.layer->addInfiniteScrollXWithZ(4, Vec2(1, 1), Vec2(0, 0), set);
  ASSERT_EQ(env.layer->getScrollOffsets().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ParallaxScrollOffset* record = env.layer->getScrollOffsets().at(static_cast<size_t>(i));
    EXPECT_EQ(record->getTheChild(), set[static_cast<size_t>(i)]);
    EXPECT_EQ(set[static_cast<size_t>(i)]->getParent(), env.layer.get());
    EXPECT_EQ(set[static_cast<size_t>(i)]->getLocalZOrder(), 4);
    EXPECT_EQ(set[static_cast<size_t>(i)]->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(set[static_cast<size_t>(i)]->getPosition(), Vec2(200.0f * i, 0));
    EXPECT_EQ(record->getOrigPosition(), Vec2(200.0f * i, 0));
    EXPECT_EQ(record->getScrollOffset(), Vec2(600, 150));  // sums of both sides
    EXPECT_EQ(record->getRelVelocity(), Vec2(0, 0));
  }

  // Velocity -1 (32 points a second) for 0.25 s: 8 points left.
  env.layer->updateWithVelocity(Vec2(-1, 0), 0.25f);
  EXPECT_EQ(set[0]->getPosition(), Vec2(-8, 0));
  // 200 more to the left puts the first past the left edge: it jumps 600.
  env.layer->updateWithVelocity(Vec2(-25, 0), 0.25f);
  EXPECT_EQ(set[0]->getPosition(), Vec2(-208 + 600, 0));
  EXPECT_EQ(set[1]->getPosition(), Vec2(-8, 0));
  EXPECT_EQ(set[2]->getPosition(), Vec2(192, 0));
}

TEST(ParallaxScrollNodeTest, RatiosAndOwnVelocitiesScaleTheStep) {
  ParallaxEnv env;
  kite::Sprite* slow = box(10, 10);
  kite::Sprite* fast = box(10, 10);
  env.layer->addChild(slow, 1, Vec2(0.5f, 0), Vec2(100, 100), Vec2(0, 0));
  env.layer->addChild(fast, 2, Vec2(1, 2), Vec2(100, 100), Vec2(0, 0), Vec2(1, 1));
  // At zero velocity only a sprite's own velocity moves it.
  env.layer->updateWithVelocity(Vec2(0, 0), 0.5f);
  EXPECT_EQ(slow->getPosition(), Vec2(100, 100));
  EXPECT_EQ(fast->getPosition(), Vec2(116, 132));  // 32 * 0.5 * (1, 2)

  env.layer->updateWithVelocity(Vec2(1, 1), 0.5f);
  EXPECT_EQ(slow->getPosition(), Vec2(108, 100));  // 32 * 0.5 * 0.5; ratio y 0
  EXPECT_EQ(fast->getPosition(), Vec2(148, 196));  // (32 + 32) * 0.5 * (1, 2)

  // Only the depth asked for moves.
  env.layer->updateWithVelocityWithCertainZ(Vec2(1, 0), 0.5f, 1);
  EXPECT_EQ(slow->getPosition(), Vec2(116, 100));
  EXPECT_EQ(fast->getPosition(), Vec2(148, 196));

  // A vertical position from the placed y, whatever the moves.
  env.layer->updateWithYPosition(10, 0);
  EXPECT_EQ(slow->getPosition(), Vec2(116, 100));
  EXPECT_EQ(fast->getPosition(), Vec2(148, 120));
}

TEST(ParallaxScrollNodeTest, WrapsOnEveryEdgeTowardsTheMove) {
  struct Case {
    const char* what;
    Vec2 start, velocity, expected;
  };
  const Case cases[] = {
      {"past the right edge", Vec2(478, 0), Vec2(1, 0), Vec2(480 + 2 - 700, 0)},
      {"at the right edge stays", Vec2(476, 0), Vec2(1, 0), Vec2(480, 0)},
      {"past the bottom", Vec2(0, -48), Vec2(0, -1), Vec2(0, -52 + 70)},
      {"past the top", Vec2(0, 318), Vec2(0, 1), Vec2(0, 322 - 70)},
      // A sprite already out moving away from the edge does not wrap.
      {"out on the left moving right", Vec2(-100, 0), Vec2(1, 0), Vec2(-96, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParallaxEnv env;
    kite::Sprite* s = box(50, 50);
    // The wrap distance is taken as a length whatever its sign.
    env.layer->addChild(s, 0, Vec2(1, 1), c.start, Vec2(-700, 70));
    env.layer->updateWithVelocity(c.velocity, 0.125f);  // 4 points
    EXPECT_EQ(s->getPosition(), c.expected);
  }
}

TEST(ParallaxScrollNodeTest, SpacingAndVerticalSets) {
  ParallaxEnv env;
  std::vector<kite::Node*> set = {box(30, 100), box(30, 120), nullptr, box(30, 10)};
  // Sprites after the first missing one are not taken.
  env.layer->addInfiniteScrollYWithZ(0, Vec2(1, 1), Vec2(5, 10), set);
  ASSERT_EQ(env.layer->getScrollOffsets().size(), 2u);
  EXPECT_EQ(set[1]->getPosition(), Vec2(5, 110));
  EXPECT_EQ(env.layer->getScrollOffsets().at(0)->getScrollOffset(), Vec2(60, 220));
  EXPECT_EQ(set[3]->getParent(), nullptr);

  ParallaxEnv spaced;
  std::vector<kite::Node*> row = {box(100, 20), box(100, 20)};
  spaced.layer->addInfiniteScrollWithObjects(row, 0, Vec2(1, 1), Vec2(0, 0), Vec2(1, 0), Vec2(0, 0),
                                             Vec2(20, 5));
  EXPECT_EQ(row[1]->getPosition(), Vec2(120, 0));
  EXPECT_EQ(spaced.layer->getScrollOffsets().at(1)->getScrollOffset(), Vec2(240, 40));
}

TEST(ParallaxScrollNodeTest, RemovingASpriteRemovesItAndItsRecord) {
  ParallaxEnv env;
  kite::RefPtr<kite::Sprite> a = box(10, 10);
  kite::Sprite* b = box(10, 10);
  env.layer->addChild(a.get(), 0, Vec2(1, 1), Vec2(0, 0), Vec2(0, 0));
  env.layer->addChild(b, 0, Vec2(1, 1), Vec2(50, 0), Vec2(0, 0));
  env.layer->removeChild(a.get(), true);
  EXPECT_EQ(a->getParent(), nullptr);
  ASSERT_EQ(env.layer->getScrollOffsets().size(), 1u);
  EXPECT_EQ(env.layer->getScrollOffsets().at(0)->getTheChild(), b);
  // The removed sprite no longer moves with the layer.
  env.layer->updateWithVelocity(Vec2(1, 0), 0.125f);
  EXPECT_EQ(a->getPosition(), Vec2(0, 0));
  EXPECT_EQ(b->getPosition(), Vec2(54, 0));
  // Removal from the sprite's side goes through the same path.
  b->removeFromParent();
  EXPECT_TRUE(env.layer->getScrollOffsets().empty());
}

}  // namespace
