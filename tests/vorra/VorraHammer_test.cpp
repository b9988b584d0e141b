// The hammer row: its build (arms, lines, heads, tint), the endless sway and
// the hit test by boxes: arms and lines in the row's space, heads in their
// line's space, shared edges touching.
#include "VorraHammer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kite/Scene.h"
#include "kite/Sprite.h"
#include "vorra_fixture.h"

namespace {

using kite::Vec2;
using vorra_test::VorraEnv;

constexpr float kWidth = 480;  // visible right x of the portrait phone
constexpr float kGap = 120;
constexpr float kGapX = 100;
const Vec2 kRowAt(0, 500);

struct RowScene {
  RowScene() {
    scene = kite::Scene::create();
    row = VorraHammer::create(kGap, kGapX);
    row->setPosition(kRowAt);
    scene->addChild(row);
    env.h.runScene(scene);
  }
  // A point given in the row's space, in the space of its parent (the scene).
  static Vec2 at(float x, float y) { return kRowAt + Vec2(x, y); }

  VorraEnv env;
  kite::Scene* scene = nullptr;
  VorraHammer* row = nullptr;
};

// The corner of a line's box reached by turning (dx, dy), relative to its
// pivot, by `degrees` clockwise.
Vec2 turned(float dx, float dy, float degrees) {
  const float r = degrees * 3.14159265f / 180;
  return Vec2(dx * std::cos(r) + dy * std::sin(r), -dx * std::sin(r) + dy * std::cos(r));
}

TEST(VorraHammer, BuildsTwoArmsTwoSwayingLinesAndTwoHeadsTintedGrey) {
  RowScene s;
  VorraHammer* row = s.row;
  ASSERT_NE(row, nullptr);
  EXPECT_FLOAT_EQ(row->getM_gap(), kGap);
  EXPECT_FLOAT_EQ(row->getM_gapX(), kGapX);
  EXPECT_FALSE(row->getHasPassed());

  const struct {
    kite::Node* node;
    Vec2 anchor, position;
    float scaleX, rotation;
  } parts[] = {
      {row->getLeftLongBody(), Vec2(0, 0), Vec2(kGapX - kWidth, -10), 1, 0},
      {row->getRightLongBody(), Vec2(0, 0), Vec2(kGapX + kGap + kWidth, -10), -1, 0},
      {row->getLeftHammer(), Vec2(0.5f, 1), Vec2(kGapX - 11, -10), 1, -30},
      {row->getRightHammer(), Vec2(0.5f, 1), Vec2(kGapX + kGap + 11, -10), 1, -30},
  };
  for (const auto& part : parts) {
    ASSERT_NE(part.node, nullptr);
    EXPECT_EQ(part.node->getParent(), row);
    EXPECT_EQ(part.node->getAnchorPoint(), part.anchor);
    EXPECT_EQ(part.node->getPosition(), part.position);
    EXPECT_FLOAT_EQ(part.node->getScaleX(), part.scaleX);
    EXPECT_FLOAT_EQ(part.node->getScaleY(), 1);
    EXPECT_FLOAT_EQ(part.node->getRotation(), part.rotation);
  }
  // The arm art spans the view, so each arm reaches from its edge to the gap.
  EXPECT_FLOAT_EQ(row->getLeftLongBody()->getBoundingBox().getMaxX(), kGapX);
  EXPECT_FLOAT_EQ(row->getRightLongBody()->getBoundingBox().getMinX(), kGapX + kGap);
  EXPECT_GE(row->getLeftLongBody()->getContentSize().width, kWidth);

  const kite::Color3B grey(166, 166, 166);
  EXPECT_EQ(row->getColor(), grey);
  EXPECT_TRUE(row->isCascadeColorEnabled());
  const struct {
    kite::Node* line;
    kite::Node* head;
  } lines[] = {{row->getLeftHammer(), row->getLeftHammerHead()},
               {row->getRightHammer(), row->getRightHammerHead()}};
  for (const auto& pair : lines) {
    ASSERT_NE(pair.head, nullptr);
    EXPECT_EQ(pair.head->getParent(), pair.line);
    EXPECT_EQ(pair.head->getPosition(),
              Vec2(pair.line->getContentSize().width / 2, -pair.head->getContentSize().height / 2));
    EXPECT_EQ(pair.head->getColor(), grey);
    EXPECT_EQ(pair.line->getDisplayedColor(), grey);
  }
}

TEST(VorraHammer, BothLinesSwayTogetherThirtyDegreesEitherSideEvery2_7Seconds) {
  RowScene s;
  const struct {
    double at;
    float rotation;
  } moments[] = {{1.3, 30}, {1.4, 30}, {2.7, -30}, {4.0, 30}, {5.4, -30}};
  double now = 0;
  for (const auto& m : moments) {
    s.env.h.stepSeconds(m.at - now);
    now = m.at;
    EXPECT_NEAR(s.row->getLeftHammer()->getRotation(), m.rotation, 0.01) << "at " << m.at;
    EXPECT_NEAR(s.row->getRightHammer()->getRotation(), m.rotation, 0.01) << "at " << m.at;
  }
  // Halfway through a turn the line is upright.
  s.env.h.stepSeconds(0.65);
  EXPECT_NEAR(s.row->getLeftHammer()->getRotation(), 0, 0.5);
}

TEST(VorraHammer, ArmsTouchWithinHalfTheBoxOfTheirEnds) {
  RowScene s;
  const struct {
    float x;
    bool hits;
  } cases[] = {
      {kGapX - 20, true},            // over the left arm
      {kGapX + 7.5f, true},          // box edge on the arm's end
      {kGapX + 7.6f, false},         // just clear of it
      {kGapX + kGap / 2, false},     // the middle of the gap
      {kGapX + kGap - 7.6f, false},  // just clear of the right arm
      {kGapX + kGap - 7.5f, true},   // box edge on the right arm's end
      {kGapX + kGap + 30, true},     // over the right arm
  };
  for (const auto& c : cases)
    EXPECT_EQ(s.row->collideWithPos(RowScene::at(c.x, 0)), c.hits) << "x " << c.x;
}

TEST(VorraHammer, ALeaningLineIsTestedByItsUprightBoxInTheRowsSpace) {
  RowScene s;
  const kite::Node* line = s.row->getLeftHammer();
  const float w = line->getContentSize().width;
  const float h = line->getContentSize().height;
  const Vec2 pivot(kGapX - 11, -10);
  // Leaning at -30 the lower end swings towards the gap: the box's right
  // edge is set by the lower right corner.
  const float maxX = pivot.x + turned(w / 2, -h, -30).x;
  const float minX = pivot.x + turned(-w / 2, 0, -30).x;
  // Well below the arm and far right of the line itself, inside its box.
  EXPECT_TRUE(s.row->collideWithPos(RowScene::at(maxX + 7.5f - 1, -22)));
  EXPECT_FALSE(s.row->collideWithPos(RowScene::at(maxX + 7.6f, -22)));
  EXPECT_FALSE(s.row->collideWithPos(RowScene::at(minX - 7.6f, -22)));
}

TEST(VorraHammer, AHeadIsTestedInItsLinesOwnSpace) {
  RowScene s;
  const kite::Node* line = s.row->getLeftHammer();
  const kite::Node* head = s.row->getLeftHammerHead();
  const float headHalfWidth = head->getContentSize().width / 2;
  const Vec2 centre = head->getPosition();
  // Points given in the line's space, beside the head along the line's
  // leaning x axis.
  const struct {
    float dx;
    bool hits;
  } cases[] = {{0, true}, {headHalfWidth + 7.4f, true}, {headHalfWidth + 7.6f, false}};
  for (const auto& c : cases) {
    const Vec2 world = line->convertToWorldSpace(centre + Vec2(c.dx, 0));
    EXPECT_EQ(s.row->collideWithPos(world), c.hits) << "dx " << c.dx;
  }
}

}  // namespace
