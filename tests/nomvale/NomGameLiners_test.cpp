// Liner groups and cut lines: which liners are joined, the bar laid between
// two ends, the deadly distance and the lines that go with a dying end.
#include <gtest/gtest.h>

#include "NomObjectBasic.h"
#include "NomObjectLiner.h"
#include "QFHelper.h"
#include "enemy_fixture.h"
#include "kite/Scene.h"

namespace {

using nom_test::EnemyEnv;

// A still liner of group `tag` at p, live in the scene.
NomObject* liner(EnemyEnv& e, int tag, const kite::Vec2& p) {
  // The tag is the group key: liners with equal tags get joined, so callers choose 20 or 21 to put
  // objects in the same or different groups.
  NomObjectLiner* l = NomObjectLiner::create(kite::Size(15, 15), 60);
  l->setTag(tag);
  return e.place(l, p, true);
}

// A group of n liners needs n * (n - 1) / 2 lines, one for each pair: 4 liners give 4 * 3 / 2 = 6,
// and a lone liner gives none. The count is read after a second step too, because pairs that are
// already joined must not get another line on a later frame.
TEST(NomGameLinersTest, EveryTwoLinersOfAGroupAreJoinedOnce) {
  const struct {
    int liners;
    size_t lines;
  } cases[] = {{1, 0}, {2, 1}, {3, 3}, {4, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.liners);
    EnemyEnv e;
    for (int i = 0; i < c.liners; ++i) liner(e, 20, kite::Vec2(60 + 40 * i, 300 + 10 * i));
    e.step();
    EXPECT_EQ(e.game->getCutLines().size(), c.lines);
    e.step();
    EXPECT_EQ(e.game->getCutLines().size(), c.lines);
  }
}

// Groups are split by tag, not by distance: b stands between a and c, yet a and c are joined
// across it. A group of one is still listed but yields no line.
TEST(NomGameLinersTest, LinersOfDifferentBatchesAreNeverJoined) {
  EnemyEnv e;
  NomObject* a = liner(e, 20, {60, 300});
  NomObject* b = liner(e, 21, {120, 300});
  NomObject* c = liner(e, 20, {180, 300});
  // An object that is not a liner must add no third group and no line.
  e.place(NomObjectBasic::create({15, 15}, 120), kite::Vec2(240, 300), true);
  const auto groups = e.game->getAllLinerGroups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (NomGameScene::LinerGroup{a, c}));
  EXPECT_EQ(groups[1], (NomGameScene::LinerGroup{b}));
  e.step();
  ASSERT_EQ(e.game->getCutLines().size(), 1u);
  EXPECT_TRUE(e.game->isCutLineExist(a, c));
  EXPECT_TRUE(e.game->isCutLineExist(c, a));
  EXPECT_FALSE(e.game->isCutLineExist(a, b));
}

// The ends lie 60 apart in x and 80 in y, so their distance is 100. The bar is 1 x 100 and is
// stretched by distance / 100, here a scale of 1, then centred on the midpoint and turned along
// the line.
TEST(NomGameLinersTest, TheBarLiesBetweenTheEndsAndBlinksYellow) {
  EnemyEnv e;
  liner(e, 20, {100, 300});
  liner(e, 20, {160, 380});
  e.step();
  ASSERT_EQ(e.game->getCutLines().size(), 1u);
  NomCutLine* line = e.game->getCutLines().at(0);
  EXPECT_EQ(line->getParent(), e.field());
  EXPECT_EQ(line->getLocalZOrder(), -1);
  EXPECT_EQ(line->getPosition(), kite::Vec2());
  auto* bar = dynamic_cast<kite::LayerColor*>(line->getCutLineBody());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getContentSize(), kite::Size(1, 100));
  EXPECT_EQ(bar->getAnchorPoint(), kite::Vec2(0.5f, 0.5f));
  EXPECT_FALSE(bar->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(bar->getOpacity(), 255);
  EXPECT_GT(bar->getNumberOfRunningActions(), 0u);
  // The ends are read back from the line because the angle depends on which liner it holds as
  // first and which as second.
  const kite::Vec2 p1 = line->getObject1()->getPosition();
  const kite::Vec2 p2 = line->getObject2()->getPosition();
  EXPECT_EQ(bar->getPosition(), (p1 + p2) * 0.5f);
  EXPECT_FLOAT_EQ(bar->getRotation(), QFHelper::angleWithStartAndDestinationPoints(p1, p2));
  EXPECT_FLOAT_EQ(bar->getScaleX(), 1);
  EXPECT_NEAR(bar->getScaleY(), p1.distance(p2) / 100, 1e-5);
  // Tinting to (200, 200, 0) over the first second.
  e.step(60);
  EXPECT_EQ(bar->getColor(), kite::Color3B(200, 200, 0));
  // Then back towards (250, 250, 0) over the next: half way after 0.5 s.
  e.step(30);
  // Half way from 200 to 250 is 225, and the tolerance of 1 absorbs rounding of the colour
  // channel.
  EXPECT_NEAR(bar->getColor().r, 225, 1);
  EXPECT_NEAR(bar->getColor().g, 225, 1);
  EXPECT_EQ(bar->getColor().b, 0);
}

// The limit is exclusive: exactly 5.0 units away lets the run go on. The distance is taken to the
// stretch between the ends, not to an endless line: a hero at (306, 300) is exactly in line with
// both liners but 6 past the end, and survives.
TEST(NomGameLinersTest, AHeroCloserThanFiveUnitsEndsTheRun) {
  const struct {
    const char* what;
    kite::Vec2 hero;
    bool ends;
  } cases[] = {
      {"4.9 from the middle", {150, 304.9f}, true},
      {"5.0 from the middle", {150, 305}, false},
      {"beyond an end, 4.9 from it", {295.1f, 300}, true},
      {"beyond an end, 6 from it", {306, 300}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnemyEnv e;
    QFHelper::getInstance()->setIsInTut(false);
    liner(e, 20, {0, 300});
    liner(e, 20, {300, 300});
    e.step();
    ASSERT_EQ(e.game->getCutLines().size(), 1u);
    e.hero()->setPosition(c.hero);
    // Zero elapsed time runs the check alone, with the hero still at the position just set.
    e.game->update(0);
    EXPECT_EQ(e.game->getIsGameOver(), c.ends);
  }
}

// Three liners give three lines. When b dies, a-b and b-c go with it and only a-c is left.
TEST(NomGameLinersTest, ADyingLinerTakesItsLinesInTheSameFrame) {
  EnemyEnv e;
  NomObject* a = liner(e, 20, {60, 300});
  NomObject* b = liner(e, 20, {160, 300});
  NomObject* c = liner(e, 20, {110, 380});
  e.step();
  ASSERT_EQ(e.game->getCutLines().size(), 3u);
  b->setHP(0);
  e.step();
  ASSERT_EQ(e.game->getCutLines().size(), 1u);
  EXPECT_TRUE(e.game->isCutLineExist(a, c));
  EXPECT_FALSE(e.game->isCutLineValid(nullptr));
}

}  // namespace
