// Rocks: the edge walls, a rock's drawing, shadow and body, the inverted
// colours, the warning dashes and the slide of a wave's rocks.
#include <gtest/gtest.h>

#include "NomRock.h"
#include "VisibleRect.h"
#include "enemy_fixture.h"
#include "kite/DrawNode.h"
#include "kite/Physics.h"

namespace {

using nom_test::EnemyEnv;
using Polygons = NomGameScene::Polygons;

// Reads the polygon's colour, since its triangles are drawn first. The rock must have been drawn,
// as front needs at least one triangle.
kite::Color4B firstColour(const NomRock* rock) {
  return rock->getDrawNode()->getTriangles().front().color;
}
// Reads the shadow's colour, since its triangles come last.
kite::Color4B lastColour(const NomRock* rock) {
  return rock->getDrawNode()->getTriangles().back().color;
}

// Each wall is 80 thick and lies just outside the visible field. Their ends overlap at the
// corners, so there is no gap to slip through.
TEST(NomGameRocksTest, FourHiddenEdgeWallsCloseTheField) {
  EnemyEnv e;
  const float r = VisibleRect::right().x, t = VisibleRect::top().y;
  // The result keeps the order in which the walls were added, which the corner lists below follow:
  // left, right, bottom, top.
  const std::vector<NomRock*> walls = e.game->getRockWithTag(99);
  ASSERT_EQ(walls.size(), 4u);
  const std::vector<kite::Vec2> corners[] = {
      {{-80, -80}, {-80, t + 80}, {0, t + 80}, {0, -80}},
      {{r, -80}, {r, t + 80}, {r + 80, t + 80}, {r + 80, -80}},
      {{-80, -80}, {-80, 0}, {r + 80, 0}, {r + 80, -80}},
      {{-80, t}, {-80, t + 80}, {r + 80, t + 80}, {r + 80, t}}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    NomRock* wall = walls[i];
    EXPECT_EQ(wall->getPoints(), corners[i]);
    EXPECT_EQ(wall->getParent(), e.field());
    EXPECT_EQ(wall->getLocalZOrder(), 888);
    EXPECT_EQ(wall->getPosition(), kite::Vec2());
    // Only the drawing is hidden; the body still acts.
    EXPECT_FALSE(wall->getDrawNode()->isVisible());
    kite::PhysicsBody* body = wall->getPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isDynamic());
    // 9 is 1001 in binary and the masks of 7 are 0111, so a wall's category and such a mask share
    // the lowest bit.
    EXPECT_EQ(body->getCategoryBitmask(), 9u);
    EXPECT_EQ(body->getCollisionBitmask(), 7u);
    EXPECT_EQ(body->getContactTestBitmask(), 7u);
  }
}

TEST(NomGameRocksTest, ARockIsBlackWithAJitteredShadowThatKeepsTheBorder) {
  EnemyEnv e;
  const float r = VisibleRect::right().x;
  // The first corner lies on the left border and the third 10 beyond the right one, while the
  // other two are inside and free to be jittered.
  const NomGameScene::Polygon points = {{0, 100}, {60, 150}, {r + 10, 200}, {100, 60}};
  NomRock* rock = e.game->addRock(points, 55);
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->getTag(), 55);
  EXPECT_TRUE(e.game->getRocks().contains(rock));
  const std::vector<kite::Vec2>& shadow = rock->getShadowPoints();
  ASSERT_EQ(shadow.size(), 4u);
  EXPECT_EQ(shadow[0], points[0]);  // on the border
  EXPECT_EQ(shadow[2], points[2]);  // beyond it
  // Each coordinate is shifted by -25 up to, but not including, 25. Corners at the border are left
  // alone so that the shadow does not come away from the edge.
  for (size_t i : {1u, 3u}) {
    EXPECT_GE(shadow[i].x - points[i].x, -25);
    EXPECT_LT(shadow[i].x - points[i].x, 25);
    EXPECT_GE(shadow[i].y - points[i].y, -25);
    EXPECT_LT(shadow[i].y - points[i].y, 25);
    EXPECT_NE(shadow[i], points[i]);
  }
  // Polygon first, then its shadow at alpha 0.3.
  EXPECT_EQ(firstColour(rock), kite::Color4B(0, 0, 0, 255));
  // 0.3 * 255 is 76.5, which is rounded up to 77.
  EXPECT_EQ(lastColour(rock), kite::Color4B(0, 0, 0, 77));
  rock->drawWithInversed(true);
  EXPECT_EQ(firstColour(rock), kite::Color4B(255, 255, 255, 255));
  EXPECT_EQ(lastColour(rock), kite::Color4B(255, 255, 255, 77));
  // The jitter is chosen once and kept, or the shadow would jump at each change of colours.
  EXPECT_EQ(rock->getShadowPoints(), shadow);
}

TEST(NomGameRocksTest, ARockAddedInTheInvertedPhaseIsWhiteAtOnce) {
  EnemyEnv e;
  // Inverted before the rock exists, so the rock has to take its colour from the scene's state,
  // not from a later switch.
  e.game->letUsDoInverse(true);
  ASSERT_TRUE(e.game->getIsInversed());
  NomRock* rock = e.game->addRock({{100, 100}, {150, 100}, {120, 150}}, 55);
  EXPECT_EQ(firstColour(rock), kite::Color4B(255, 255, 255, 255));
  // Switching back redraws the rocks already in the field.
  e.game->letUsDoInverse(false);
  EXPECT_EQ(firstColour(rock), kite::Color4B(0, 0, 0, 255));
}

// An edge is divided by the number of whole tens in its length, and the first half of each part is
// drawn. 25 units give two parts of 12.5 with dashes of 6.25. The way back from the last corner to
// the first is an edge too, which makes four dashes.
TEST(NomGameRocksTest, WarningDashesEveryTenUnitsHalfDrawn) {
  EnemyEnv e;
  const struct {
    const char* what;
    Polygons polygons;
    size_t dashes;
  } cases[] = {
      {"edges under 10 units", {{{100, 100}, {108, 100}, {104, 105}}}, 0},
      {"a 25-unit edge and a 20-unit way back", {{{100, 100}, {125, 100}}}, 4},
      {"wholly off screen", {{{-200, -200}, {-100, -200}, {-150, -100}}}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NomGameScene::dashSegments(c.polygons).size(), c.dashes) << c.what;
  }
  const auto dashes = NomGameScene::dashSegments({{{100, 100}, {125, 100}}});
  ASSERT_EQ(dashes.size(), 4u);
  EXPECT_EQ(dashes[0].from, kite::Vec2(100, 100));
  EXPECT_EQ(dashes[0].to, kite::Vec2(106.25f, 100));
  // The second part begins at 100 + 12.5, after a gap as long as the first dash.
  EXPECT_EQ(dashes[1].from, kite::Vec2(112.5f, 100));
  EXPECT_EQ(dashes[1].to, kite::Vec2(118.75f, 100));
}

TEST(NomGameRocksTest, TheWarningBlinksOverTheNewRocks) {
  EnemyEnv e;
  const Polygons left = {{{0, 100}, {40, 140}, {0, 180}}};
  e.game->showAlertDashLines(left, {}, {}, {});
  kite::DrawNode* warning = e.game->getAlertDashNode();
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->getParent(), e.game);
  EXPECT_EQ(warning->getLocalZOrder(), 10);
  EXPECT_EQ(warning->getOpacity(), 150);
  EXPECT_TRUE(warning->isVisible());
  ASSERT_FALSE(warning->getTriangles().empty());
  // 51 is 0.2 * 255. This is the colour of the drawing, apart from the node's own opacity of 150.
  EXPECT_EQ(warning->getTriangles().front().color, kite::Color4B(255, 255, 255, 51));
  // 73 frames are a little over 1.2 s, after which the blinking has ended with the node hidden.
  e.step(73);
  EXPECT_FALSE(warning->isVisible());
  e.game->showAlertDashLines(left, {}, {}, {});
  // The second warning uses the same node again, so the scene does not gather old ones.
  EXPECT_EQ(e.game->getAlertDashNode(), warning);
}

TEST(NomGameRocksTest, WaveRocksSlideInFromTheirSideAfterTheOldOnesLeave) {
  EnemyEnv e;
  const float r = VisibleRect::right().x, t = VisibleRect::top().y;
  const Polygons left = {{{0, 100}, {40, 140}, {0, 180}}};
  const Polygons top = {{{100, t}, {130, t - 30}, {160, t}}};
  // Rocks wait outside at their depth plus 50: the left one reaches 40 in and starts 90 out, the
  // top one reaches 30 in and starts 80 out.
  e.game->showRocks(left, {}, top, {}, 0.2f);
  std::vector<NomRock*> first = e.game->getRockWithTag(55);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0]->getOriginalPos(), kite::Vec2());
  EXPECT_EQ(first[0]->getOutPos(), kite::Vec2(-90, 0));
  EXPECT_EQ(first[1]->getOutPos(), kite::Vec2(0, 80));
  EXPECT_EQ(first[0]->getPosition(), first[0]->getOutPos());
  // The first moves from 0.2 s, the second from 0.3 s; each takes 0.8 s.
  e.step(13);
  EXPECT_NE(first[0]->getPosition(), first[0]->getOutPos());
  EXPECT_EQ(first[1]->getPosition(), first[1]->getOutPos());
  // 20 frames in all, 0.333 s, past the second start.
  e.step(7);
  EXPECT_NE(first[1]->getPosition(), first[1]->getOutPos());
  // 68 frames in all, 1.133 s. The second rock arrives at 0.3 + 0.8 = 1.1 s, so both are home.
  e.step(48);
  EXPECT_EQ(first[0]->getPosition(), kite::Vec2());
  EXPECT_EQ(first[1]->getPosition(), kite::Vec2());

  // Keeps the rock alive after the scene removes it, so that its parent can be checked.
  kite::RefPtr<NomRock> old = first[0];
  const Polygons right = {{{r, 100}, {r - 40, 140}, {r, 180}}};
  e.game->showRocks({}, right, {}, {}, 0.2f);
  std::vector<NomRock*> now = e.game->getRockWithTag(55);
  // The two leaving rocks still carry the tag, so the new one is the third.
  ASSERT_EQ(now.size(), 3u);
  NomRock* arriving = now[2];
  EXPECT_EQ(arriving->getOutPos(), kite::Vec2(90, 0));
  e.step(31);  // old ones out after 0.5 s
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_FALSE(e.game->getRocks().contains(old.get()));
  EXPECT_EQ(e.game->getRockWithTag(55).size(), 1u);
  // The new rock waits longer than the 0.2 s asked for, because the old ones have to leave first.
  EXPECT_EQ(arriving->getPosition(), arriving->getOutPos());
  e.step(18);  // past 0.8 s: it comes in
  EXPECT_NE(arriving->getPosition(), arriving->getOutPos());
}

TEST(NomGameRocksTest, FurthestDistanceToASide) {
  EnemyEnv e;
  // Without points there is nothing to measure, and the distance is 0.
  EXPECT_FLOAT_EQ(e.game->furthestDistanceToLine({}, {0, 0}, {0, 100}), 0);
  // The side is the line x = 0, so the distances are 10, 35 and 5, and the largest counts.
  EXPECT_FLOAT_EQ(e.game->furthestDistanceToLine({{10, 50}, {35, 20}, {5, 90}}, {0, 0}, {0, 100}),
                  35);
}

}  // namespace
