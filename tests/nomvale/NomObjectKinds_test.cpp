// The five enemy kinds: each one's look and build sizes, the spliter's
// split, the boom's growth and blast, the ninja's hiding and reveal, the
// liner's facing and shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "NomObjectBasic.h"
#include "NomObjectBoom.h"
#include "NomObjectLiner.h"
#include "NomObjectNinja.h"
#include "NomObjectSpliter.h"
#include "enemy_fixture.h"
#include "nom_support.h"

namespace {

using nom_test::EnemyEnv;
using nom_test::shows;

// One frame at sixty a second, handed straight to an enemy's step when a test wants a single
// update without running the scene.
constexpr float kDt = 1.0f / 60;

TEST(NomObjectKindsTest, EachKindHasItsLookAndBuildSizes) {
  EnemyEnv e;
  struct Case {
    const char* kind;
    // Wraps each kind's own create in one signature that returns the base type, so a single loop
    // can check all five kinds.
    std::function<NomObject*(const kite::Size&, float)> create;
    const char* cube;
    const char* bomb;
    const char* halo;
    kite::Color3B tint;
    int number;
    bool byImage;       // dot scale w / image width, kept as baseCubeScale
    float haloPerSize;  // halo scale / w
  };
  const Case cases[] = {
      {"Basic",
       [](const kite::Size& s, float hp) { return NomObjectBasic::create(s, hp); },
       "nomva_dot_01.png",
       "nomva_dot_bomb_01.png",
       "nomva_dot_01_halo",
       {45, 241, 243},
       1,
       false,
       1.3f / 50},
      {"Spliter",
       [](const kite::Size& s, float hp) { return NomObjectSpliter::create(s, hp); },
       "nomva_dot_03.png",
       "nomva_dot_bomb_03.png",
       "nomva_dot_01_halo",
       {211, 72, 252},
       2,
       true,
       1.3f / 50},
      {"Ninja",
       [](const kite::Size& s, float hp) { return NomObjectNinja::create(s, hp); },
       "nomva_dot_05.png",
       "nomva_dot_bomb_04.png",
       "nomva_dot_01_halo",
       {43, 162, 239},
       3,
       true,
       1.3f / 50},
      {"Boom",
       [](const kite::Size& s, float hp) { return NomObjectBoom::create(s, hp); },
       "nomva_dot_02.png",
       "nomva_dot_bomb_02.png",
       "nomva_dot_02_halo",
       {246, 72, 103},
       4,
       true,
       10.0f / 128},
      {"Liner",
       [](const kite::Size& s, float hp) { return NomObjectLiner::create(s, hp); },
       "nomva_dot_04.png",
       "nomva_dot_bomb_05.png",
       "nomva_dot_01_halo",
       {254, 215, 49},
       5,
       true,
       1.3f / 50},
  };
  const float w = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    NomObject* enemy = e.place(c.create(kite::Size(w, w), 120), kite::Vec2(100, 600));
    kite::Node* cube = enemy->getCube();
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(shows(cube, c.cube));
    EXPECT_EQ(cube->getAnchorPoint(), kite::Vec2(0.5f, 0.5f));
    EXPECT_EQ(enemy->getBombImage(), c.bomb);
    EXPECT_EQ(enemy->getKindNumber(), c.number);
    const float imageWidth = cube->getContentSize().width;
    // Basic divides by a fixed 32, giving 30 / 32 = 0.9375, and keeps a base scale of 1. The other
    // kinds divide by the width of their image and keep that result as the base scale.
    const float scale = c.byImage ? w / imageWidth : w / 32;
    EXPECT_FLOAT_EQ(cube->getScale(), scale);
    EXPECT_FLOAT_EQ(enemy->getBaseCubeScale(), c.byImage ? scale : 1.0f);
    ASSERT_NE(enemy->getHalo(), nullptr);
    // With w = 30 the halo scale is 30 x 1.3 / 50 = 0.78 for four kinds, and 30 x 10 / 128, about
    // 2.34, for the Boom.
    EXPECT_FLOAT_EQ(enemy->getHalo()->getScale(), w * c.haloPerSize);
    EXPECT_EQ(enemy->getTintColor(), c.tint);
    // The step gives the dot its kind's colour.
    enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 0);
    EXPECT_EQ(cube->getColor(), c.tint);
    ASSERT_NE(enemy->getPhysicsBody(), nullptr);
  }
}

TEST(NomObjectKindsTest, ALinersShadowLiesUnderItAndFollowsItsHeight) {
  EnemyEnv e;
  NomObjectLiner* liner = NomObjectLiner::create(kite::Size(15, 15), 60);
  // Taken from the scaled cube, since every shadow size below is a fraction of this height.
  const float h = liner->getCube()->getBoundingBox().size.height;
  EXPECT_EQ(liner->getShadow()->getPosition(), kite::Vec2(0, -h / 4));
  EXPECT_FLOAT_EQ(liner->getShadow()->getScaleX(), h / 160);
  EXPECT_FLOAT_EQ(liner->getShadow()->getScaleY(), -h / 30);
  // Set before the liner enters the scene, in the same order as a spawn.
  liner->setOriginalSpeed(kite::Vec2(0, -200));
  e.place(liner, e.hero()->getPosition() + kite::Vec2(0, 250));
  liner->updateMoveWithAbsorbingObj(e.hero(), kDt, 0);
  // The first step widens the shadow from h / 160 to h / 40, four times its build width, while its
  // height stays the same.
  EXPECT_FLOAT_EQ(liner->getShadow()->getScaleX(), h / 40);
  EXPECT_FLOAT_EQ(liner->getShadow()->getScaleY(), -h / 30);
  // Not absorbed: it faces its motion, straight down.
  EXPECT_NEAR(liner->getRotation(), -90, 1e-3);
  // Absorbed: it faces the hero like every enemy (to its left: -90 + 0).
  liner->setPosition(e.hero()->getPosition() + kite::Vec2(50, 0));
  liner->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
  EXPECT_NEAR(liner->getRotation(), -90, 1e-3);
  // The place before this gives -90 whether the liner faces the hero or its motion. Straight above
  // the hero the two differ, 180 against -90, so this one shows that an absorbed liner follows the
  // hero.
  liner->setPosition(e.hero()->getPosition() + kite::Vec2(0, 50));
  liner->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
  EXPECT_NEAR(liner->getRotation(), 180, 1e-3);
}

TEST(NomObjectKindsTest, ASpliterLeavesFourSmallSpliters) {
  struct Case {
    const char* what;
    kite::Vec2 speed;
  };
  // Standing still is a case of its own because a direction taken from a zero speed would divide 0
  // by 0; the finite check on each child covers it.
  for (const Case& c : {Case{"moving down", {0, -200}}, Case{"standing still", {0, 0}}}) {
    SCOPED_TRACE(c.what);
    EnemyEnv e;
    NomObjectSpliter* spliter = NomObjectSpliter::create(kite::Size(30, 30), 120);
    EXPECT_TRUE(spliter->getCanSplit());
    spliter->setOriginalSpeed(c.speed);
    // Placed live, so that the game's own step carries out the death and the split.
    e.place(spliter, kite::Vec2(100, 200), true);
    spliter->setHP(0);
    e.step();
    // A copy of the list, which also holds a reference to each child while it is checked. A size
    // of four means the parent has already left the list in the step that added its children.
    const kite::RefVector<NomObject> live = e.game->getMovingObjs();
    ASSERT_EQ(live.size(), 4u);
    // Ten units to each side of the parent's (100, 200), in the order the children are added: the
    // upper pair first, left before right.
    const kite::Vec2 places[] = {{90, 210}, {110, 210}, {90, 190}, {110, 190}};
    for (size_t i = 0; i < 4; ++i) {
      auto* child = dynamic_cast<NomObjectSpliter*>(live.at(i));
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(child->getParent(), e.field());
      EXPECT_EQ(child->getLocalZOrder(), 0);
      EXPECT_EQ(child->getMSize(), kite::Size(15, 15));
      // A fixed 50, not half of the parent's 120.
      EXPECT_FLOAT_EQ(child->getMaxHP(), 50);
      // Keeps the splitting to one generation; otherwise each child would leave four more.
      EXPECT_FALSE(child->getCanSplit());
      EXPECT_TRUE(child->getshouldContactWall());
      EXPECT_FLOAT_EQ(child->getNormalRotatingSpeedPerSecond(), 500);
      const kite::Vec2 v = child->getOriginalSpeed();
      EXPECT_TRUE(nom_test::finite(v));
      EXPECT_EQ(v.x, 0);
      if (c.speed.y == 0) {
        EXPECT_EQ(v.y, 0);
      } else {
        // The child keeps from 0.4 up to but not including 0.8 of the parent's 200, so the test
        // accepts a range and no single value.
        EXPECT_LE(v.y, -80);
        EXPECT_GT(v.y, -160);
      }
      // Placed in the step that split it; the physics moved it since.
      EXPECT_NEAR(child->getPositionX(), places[i].x, 1e-3);
      // One step at up to 160 units a second moves a child by as much as 2.67, hence the wide
      // tolerance on y. There is no sideways speed, so x must be exact to a thousandth.
      EXPECT_NEAR(child->getPositionY(), places[i].y, 3);
    }
  }
}

TEST(NomObjectKindsTest, ABoomGrowsAsItsHpFalls) {
  EnemyEnv e;
  NomObjectBoom* boom = e.place(NomObjectBoom::create(kite::Size(15, 15), 120), {100, 600});
  const float base = boom->getBaseCubeScale();
  const struct {
    float hp;
    float times;
  } cases[] = {{120, 1}, {60, 1.5f}, {0, 2}};
  // The growth is 2 - HP / max HP: 60 of 120 gives 1.5, and an empty bar gives twice the base
  // scale. Setting the HP and calling the step by hand reads the size alone, without waiting for a
  // death.
  for (const auto& c : cases) {
    boom->setHP(c.hp);
    boom->updateMoveWithAbsorbingObj(e.hero(), kDt, 0);
    EXPECT_FLOAT_EQ(boom->getCube()->getScale(), c.times * base) << c.hp;
  }
}

TEST(NomObjectKindsTest, ABoomKillsItsNeighboursWithinFiveTimesItsWidth) {
  for (float w : {15.0f, 30.0f}) {
    SCOPED_TRACE(w);
    EnemyEnv e;
    const kite::Vec2 at(240, 500);
    NomObjectBoom* boom = e.place(NomObjectBoom::create(kite::Size(w, w), 120), at, true);
    // The two neighbours stand one unit inside and one unit outside the blast radius: 74 and 76
    // for a width of 15, 149 and 151 for 30. They lie on different axes, so the reach is tried in
    // both directions.
    NomObject* near =
        e.place(NomObjectBasic::create({15, 15}, 120), at + kite::Vec2(w * 5 - 1, 0), true);
    NomObject* far =
        e.place(NomObjectBasic::create({15, 15}, 120), at + kite::Vec2(0, w * 5 + 1), true);
    boom->setHP(0);
    e.step();
    EXPECT_TRUE(boom->getHalo()->isVisible());
    e.step(23);  // 0.38 s into the death
    EXPECT_GT(near->getHP(), 0);
    // 25 frames into the death are about 0.417 s. With the check at 0.38 s just before, this pins
    // the blast to about 0.4 s after the boom dies.
    e.step(2);
    EXPECT_LE(near->getHP(), 0);
    EXPECT_FALSE(e.game->getMovingObjs().contains(near));
    EXPECT_FLOAT_EQ(far->getHP(), 120);
  }
}

TEST(NomObjectKindsTest, ANinjaHidesOutsideTheReachAndShowsInside) {
  EnemyEnv e;
  NomObjectNinja* ninja =
      e.place(NomObjectNinja::create({15, 15}, 120), e.hero()->getPosition() + kite::Vec2(0, 200));
  EXPECT_TRUE(ninja->getCube()->isVisible());
  // At 200 units the ninja is outside the hero's reach of 100. This call starts the fade, and the
  // cube counts as hidden only once the fade is over.
  ninja->updateMoveWithAbsorbingObj(e.hero(), kDt, 0);
  e.step(13);  // the 0.2 s fade-out
  EXPECT_FALSE(ninja->getCube()->isVisible());
  // A further update made with the cube already hidden; the shadow is read after it.
  ninja->updateMoveWithAbsorbingObj(e.hero(), kDt, 0);
  EXPECT_FALSE(ninja->getShadow()->isVisible());
  ninja->setPosition(e.hero()->getPosition() + kite::Vec2(0, 50));
  // No frames pass between this call and the checks, so inside the reach the ninja must be back at
  // full opacity at once, without a fade.
  ninja->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
  EXPECT_TRUE(ninja->getCube()->isVisible());
  EXPECT_EQ(ninja->getCube()->getOpacity(), 255);
  EXPECT_TRUE(ninja->getShadow()->isVisible());
}

TEST(NomObjectKindsTest, ARevealedNinjaIsSeenForTheTimePlusItsFades) {
  EnemyEnv e;
  NomObjectNinja* ninja = e.place(NomObjectNinja::create({15, 15}, 120), {100, 600});
  // Hidden by hand, so that the reveal starts from the state of a ninja in hiding.
  ninja->getCube()->setVisible(false);
  ninja->revealNinjaForDur(1.0f);
  EXPECT_TRUE(ninja->getCube()->isVisible());
  EXPECT_EQ(ninja->getCube()->getOpacity(), 0);
  e.step(12);  // 0.2 s
  EXPECT_EQ(ninja->getCube()->getOpacity(), 255);
  // A fade of 0.2 s, the second asked for and another fade of 0.2 s make 1.4 s. 12 + 71 = 83
  // frames end just short of that, and two more go past it.
  e.step(71);  // 1.38 s
  EXPECT_TRUE(ninja->getCube()->isVisible());
  e.step(2);  // past 1.4 s
  EXPECT_FALSE(ninja->getCube()->isVisible());
}

}  // namespace
