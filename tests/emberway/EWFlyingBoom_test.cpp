// The flying stone: its flight at 300 units a second from world x 580, the
// warning sign at the right edge while it is off screen (following its
// height, gone with the stone whichever goes first), the hit on the
// heroine's body box and the removal at the left edge of the screen.
#include "EWFlyingBoom.h"

#include <gtest/gtest.h>

#include <string>

#include "EWGame.h"
#include "EWHero.h"
#include "VisibleRect.h"
#include "kite/Sprite.h"
#include "play_fixture.h"

namespace {

using kite::Vec2;

// The heroine on her start block at (0, 0) with the camera held still.
struct FlyEnv : play_test::LevelEnv {
  FlyEnv() {
    game = play({play_test::block(0, 0, "1"), play_test::block(60, 0, "2", EWBlock::kTagGoal)});
    if (!game) return;
    game->setIsCameraFollowingHero(false);
    game->getGameNode()->setPosition(20, -20);
    h.log().clear();
  }
  // A stone launched at height y of the level, as a block or trigger does.
  EWFlyingBoom* launch(float y) {
    game->createFlyingBoomAtY(y, "normal");
    return dynamic_cast<EWFlyingBoom*>(game->getLevelNode()->getChildren().back());
  }
  size_t flying() const {
    size_t n = 0;
    for (kite::Node* child : game->getLevelNode()->getChildren())
      if (dynamic_cast<EWFlyingBoom*>(child)) ++n;
    return n;
  }
  Vec2 world(const kite::Node* stone) const {
    return EWGame::convertBetween(stone->getParent(), nullptr, stone->getPosition());
  }

  EWGame* game = nullptr;
};

TEST(EWFlyingBoomTest, BuiltWithItsBallAndAHiddenSignOnThePlayLayer) {
  FlyEnv env;
  ASSERT_TRUE(env.game);
  EWFlyingBoom* stone = env.launch(200);
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->getLocalZOrder(), 99);
  EXPECT_EQ(env.world(stone), Vec2(580, 340));
  ASSERT_EQ(stone->getChildrenCount(), 1u);
  auto* ball = dynamic_cast<kite::Sprite*>(stone->getChildren().at(0));
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->getPosition(), Vec2(0, 0));
  kite::Sprite* sign = stone->getWarningSign();
  ASSERT_TRUE(sign);
  EXPECT_EQ(sign->getParent(), env.game);
  EXPECT_FALSE(sign->isVisible());
  EXPECT_FLOAT_EQ(sign->getPositionX(), VisibleRect::right().x - sign->getContentSize().width / 2);
}

// From world x 580 the tip (20 units ahead) reaches the right edge at 480
// after 80 units: the sign shows until then, at the stone's height, and
// hides in the frame the tip is on screen, about 0.28 s after launch.
TEST(EWFlyingBoomTest, SignStandsAtTheRightEdgeUntilTheTipIsOnScreen) {
  FlyEnv env;
  ASSERT_TRUE(env.game);
  EWFlyingBoom* stone = env.launch(200);
  ASSERT_TRUE(stone);
  kite::Sprite* sign = stone->getWarningSign();
  env.h.step();
  EXPECT_TRUE(sign->isVisible());
  EXPECT_FLOAT_EQ(sign->getPositionY(), 340);
  EXPECT_FLOAT_EQ(env.world(stone).x, 575);
  // The camera moves the level up by 30: the sign follows in world space.
  env.game->getGameNode()->setPosition(20, 10);
  env.h.step(16);  // frame 17: the tip at 480, not yet inside
  EXPECT_TRUE(sign->isVisible());
  EXPECT_FLOAT_EQ(sign->getPositionY(), 370);
  env.h.step();  // frame 18: the tip at 475
  EXPECT_FALSE(sign->isVisible());
}

// It goes when its position passes world x 0, wherever the camera has put
// the level, and takes the sign with it.
TEST(EWFlyingBoomTest, LeavesAtTheLeftEdgeOfTheScreenWithItsSign) {
  FlyEnv env;
  ASSERT_TRUE(env.game);
  env.game->getGameNode()->setPosition(-80, -20);
  EWFlyingBoom* stone = env.launch(200);
  ASSERT_TRUE(stone);
  kite::RefPtr<kite::Sprite> sign = stone->getWarningSign();
  // 580 / 5 = 116 frames to world x 0; one more frame finds it there.
  env.h.step(116);
  EXPECT_EQ(env.flying(), 1u);
  EXPECT_NEAR(env.world(stone).x, 0, 0.01);
  env.h.step();
  EXPECT_EQ(env.flying(), 0u);
  EXPECT_FALSE(sign->getParent());
  EXPECT_FALSE(env.h.log().contains("die from fly stab"));
}

// The tip inside her body box kills her and the stone goes in that frame;
// a second stone at the same height passes the dead heroine and leaves at
// the left edge.
TEST(EWFlyingBoomTest, TipInHerBodyBoxKillsAndEndsTheStone) {
  FlyEnv env;
  ASSERT_TRUE(env.game);
  EWHero* hero = env.game->getHero();
  const float y = hero->getPosition().y - env.game->getLevelNode()->getPositionY();
  EWFlyingBoom* stone = env.launch(y);
  ASSERT_TRUE(stone);
  kite::RefPtr<kite::Sprite> sign = stone->getWarningSign();
  // Her box is 20 units wide around her: the tip reaches its right edge
  // (world x 270) after 290 units.
  env.h.step(58);
  EXPECT_FALSE(hero->getIsDead());
  env.h.step();
  EXPECT_TRUE(hero->getIsDead());
  EXPECT_EQ(env.h.log().count("die from fly stab"), 1u);
  EXPECT_EQ(env.flying(), 0u);
  EXPECT_FALSE(sign->getParent());

  env.launch(y);
  env.h.stepSeconds(2.5);
  EXPECT_EQ(env.flying(), 0u);
  EXPECT_EQ(env.h.log().count("die from fly stab"), 1u);
}

// The sign is a child of the play layer: removed from it first, the stone
// flies on without it; a stone that goes before ever entering the scene
// still takes its sign away.
TEST(EWFlyingBoomTest, SignGoesWithTheStoneWhicheverGoesFirst) {
  FlyEnv env;
  ASSERT_TRUE(env.game);
  EWFlyingBoom* stone = env.launch(200);
  ASSERT_TRUE(stone);
  stone->getWarningSign()->removeFromParent();
  env.h.step(130);
  EXPECT_EQ(env.flying(), 0u);

  size_t children = env.game->getChildrenCount();
  {
    kite::RefPtr<EWFlyingBoom> unplaced = EWFlyingBoom::create("normal");
    ASSERT_TRUE(unplaced);
    EXPECT_EQ(env.game->getChildrenCount(), children + 1);
  }
  env.h.step();
  EXPECT_EQ(env.game->getChildrenCount(), children);

  // The level going takes stone and sign.
  env.launch(200);
  children = env.game->getChildrenCount();
  kite::RefPtr<kite::Node> level = env.game->getLevelNode();
  level->removeFromParent();
  EXPECT_EQ(env.game->getChildrenCount(), children - 1);
}

}  // namespace
