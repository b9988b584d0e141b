// The endless strip: its size and the 2-unit seam overlap, the wrap of a
// copy that has left on the left (behind the other copy when the picture is
// at least view-wide, to the strip's right edge when it is narrower), no
// wrap to the right, and the tint passed on to both copies.
#include "QFInfiniteScrollNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_fixture.h"
#include "kite/FileUtils.h"
#include "kite/Sprite.h"

namespace {

using demo_test::DemoEnv;
using kite::Vec2;

// Pictures of a chosen width (in units at the content scale 2), written as
// fixtures from a demo image: `scale` stretches them to the width wanted.
// test_frame.png is 64 x 48 units.
constexpr float kFrameWidth = 64;

class StripTest : public ::testing::Test {
 protected:
  // A strip of test_frame.png scaled to `width` units (content scale 2, so
  // the tile scale is `scale` itself).
  QFInfiniteScrollNode* strip(float width) {
    QFInfiniteScrollNode* s = QFInfiniteScrollNode::create();
    s->setup("test_frame.png", width / kFrameWidth);
    return s;
  }

  std::vector<float> xs(const QFInfiniteScrollNode* s) const {
    std::vector<float> out;
    for (const kite::Sprite* t : s->getTiles()) out.push_back(t->getPosition().x);
    return out;
  }

  DemoEnv env;
};

TEST_F(StripTest, SetupLaysTwoCopiesOverlappingByTwo) {
  struct Case {
    float width;
    kite::Size size;
    std::vector<float> xs;
  };
  const Case cases[] = {
      {1000, {1000, 750}, {0, 998}},  // wider than the 480-unit view
      {480, {480, 360}, {0, 478}},    // exactly view-wide: its own size
      {300, {480, 320}, {0, 478}},    // narrower: the visible size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    QFInfiniteScrollNode* s = strip(c.width);
    ASSERT_EQ(s->getTiles().size(), 2u);
    EXPECT_EQ(s->getContentSize(), c.size);
    EXPECT_EQ(xs(s), c.xs);
    for (const kite::Sprite* t : s->getTiles()) {
      EXPECT_EQ(t->getParent(), s);
      EXPECT_EQ(t->getAnchorPoint(), Vec2(0, 0));
      EXPECT_FLOAT_EQ(t->getPosition().y, 0);
      EXPECT_NEAR(t->getBoundingBox().size.width, c.width, 1e-3);
    }
  }
}

TEST_F(StripTest, TileScaleFollowsTheContentScaleFactor) {
  kite::SceneManager::shared().setContentScaleFactor(4);
  kite::FileUtils::shared().addResolutionDirectory("resources-ipadhd");
  QFInfiniteScrollNode* s = QFInfiniteScrollNode::create();
  s->setup("test_frame.png", 1.5f);
  ASSERT_EQ(s->getTiles().size(), 2u);
  EXPECT_FLOAT_EQ(s->getTiles().at(0)->getScale(), 3.0f);
}

// Steps of -10 along x: one table row per step count, positions after it.
TEST_F(StripTest, WideCopiesFollowEachOtherWithoutAGap) {
  QFInfiniteScrollNode* s = strip(1000);
  struct Row {
    int steps;
    std::vector<float> xs;
  };
  const Row rows[] = {
      {1, {-10, 988}},
      {100, {-1000, -2}},  // exactly -1000 is not yet past -1000
      {101, {988, -12}},   // the first copy jumps to the second's right edge
      {200, {-2, 998}},    // and the second behind it: now they abut exactly
  };
  int done = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.steps);
    for (; done < r.steps; ++done) s->doScroll(Vec2(-10, 0));
    EXPECT_EQ(xs(s), r.xs);
  }
}

TEST_F(StripTest, NarrowCopiesWrapToTheStripsRightEdge) {
  QFInfiniteScrollNode* s = strip(300);
  // A copy counts as view-wide (480) for the test.
  s->doScroll(Vec2(-480, 0));
  EXPECT_EQ(xs(s), (std::vector<float>{-480, -2}));
  s->doScroll(Vec2(-1, 0));
  EXPECT_EQ(xs(s), (std::vector<float>{480, -3}));
}

TEST_F(StripTest, VerticalPartMovesTheCopiesAndTheWrapKeepsTheirHeight) {
  QFInfiniteScrollNode* s = strip(1000);
  s->doScroll(Vec2(-1001, 5));
  const auto& tiles = s->getTiles();
  // Behind the rightmost copy, at its height.
  EXPECT_EQ(tiles.at(0)->getPosition(), Vec2(-3 + 1000, 5));
  EXPECT_EQ(tiles.at(1)->getPosition(), Vec2(-3, 5));
}

TEST_F(StripTest, ZeroAndRightwardStepsNeverWrap) {
  QFInfiniteScrollNode* s = strip(1000);
  s->doScroll(Vec2(0, 0));
  EXPECT_EQ(xs(s), (std::vector<float>{0, 998}));
  for (int i = 0; i < 300; ++i) s->doScroll(Vec2(10, 0));
  EXPECT_EQ(xs(s), (std::vector<float>{3000, 3998}));
}

TEST_F(StripTest, TintOnTheStripShowsOnBothCopies) {
  QFInfiniteScrollNode* s = strip(1000);
  s->setColor(kite::Color3B(100, 50, 200));
  for (const kite::Sprite* t : s->getTiles())
    EXPECT_EQ(t->getDisplayedColor(), kite::Color3B(100, 50, 200));
  // The name-taking factory builds a plain node that does not cascade.
  QFInfiniteScrollNode* plain = QFInfiniteScrollNode::create("strip");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->isCascadeColorEnabled());
}

TEST_F(StripTest, MissingPictureLeavesAnEmptyStrip) {
  QFInfiniteScrollNode* s = QFInfiniteScrollNode::create();
  s->setup("no_such_strip.png", 1);
  EXPECT_TRUE(s->getTiles().empty());
  EXPECT_TRUE(env.h.log().contains("no_such_strip.png"));
  s->doScroll(Vec2(-1000, 0));  // harmless
}

TEST_F(StripTest, FileNameIsTheOwnersRecord) {
  QFInfiniteScrollNode* s = strip(1000);
  EXPECT_EQ(s->getFileName(), "");
  s->setFileName("bg_far.png");
  EXPECT_EQ(s->getFileName(), "bg_far.png");
}

}  // namespace
