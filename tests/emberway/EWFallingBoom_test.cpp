// The falling stone: the image of each kind, the 0.6 s drop made by the
// play layer (fade-in 90 units up, hover, drop, smoke, "fall.mp3", removal),
// the 40 x 40 kill square, and the resting stone of a level file.
#include "EWFallingBoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWCrashingBoom.h"
#include "EWGame.h"
#include "EWHero.h"
#include "Harness.h"
#include "kite/FileUtils.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using kite::Vec2;

// The heroine on her start block at (0, 0) with the camera held still.
struct FallEnv : play_test::LevelEnv {
  FallEnv() {
    h.writeResource(EWFallingBoom::kFallSound, "tone");
    game = play({play_test::block(0, 0, "1"), play_test::block(60, 0, "2", EWBlock::kTagGoal)});
    if (!game) return;
    game->setIsCameraFollowingHero(false);
    game->getGameNode()->setPosition(20, -20);
    audio->clear();
    h.log().clear();
  }
  // The last falling stone among the level's children.
  EWFallingBoom* lastStone() const {
    EWFallingBoom* found = nullptr;
    for (kite::Node* child : game->getLevelNode()->getChildren())
      if (auto* stone = dynamic_cast<EWFallingBoom*>(child)) found = stone;
    return found;
  }
  size_t stones() const {
    size_t n = 0;
    for (kite::Node* child : game->getLevelNode()->getChildren())
      if (dynamic_cast<EWFallingBoom*>(child)) ++n;
    return n;
  }
  size_t falls() const { return play_test::effectGains(*audio, EWFallingBoom::kFallSound).size(); }
  bool heroDead() const { return game->getHero()->getIsDead(); }

  EWGame* game = nullptr;
};

TEST(EWFallingBoomTest, KindPicksTheImage) {
  FallEnv env;
  ASSERT_TRUE(env.game);
  struct Case {
    const char* kind;
    const char* image;
  };
  const Case cases[] = {{"snow", "wisp_ice.png"},
                        {"volcano", "wisp_volcano_stone.png"},
                        {"normal", "wisp_stone_02.png"},
                        {"lava", "wisp_stone_02.png"},
                        {"", "wisp_stone_02.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    kite::RefPtr<EWFallingBoom> stone = EWFallingBoom::create(c.kind);
    ASSERT_TRUE(stone);
    EXPECT_EQ(stone->getTexture(), kite::TextureCache::shared().addImage(c.image));
  }
  kite::RefPtr<EWFallingBoom> resting = EWFallingBoom::create();
  ASSERT_TRUE(resting);
  EXPECT_EQ(resting->getTexture(), kite::TextureCache::shared().addImage("wisp_stone.png"));
}

// Without its images: the stone of a level file cannot be made, one of a
// kind still exists, falls and kills.
TEST(EWFallingBoomTest, MissingImageFailsOnlyTheRestingStone) {
  testing_support::Harness h;
  kite::FileUtils::shared().setResourceRoot(h.resourceDir());
  kite::TextureCache::shared().removeAllTextures();
  EXPECT_FALSE(EWFallingBoom::create());
  kite::RefPtr<EWFallingBoom> stone = EWFallingBoom::create("snow");
  ASSERT_TRUE(stone);
  EXPECT_FALSE(stone->getTexture());
  EXPECT_TRUE(stone->isUpdateScheduled());
}

TEST(EWFallingBoomTest, DropTimesAndPositions) {
  FallEnv env;
  ASSERT_TRUE(env.game);
  const Vec2 point(150, 100);
  env.game->createFallingBoomAtPoint(point, "normal");
  EWFallingBoom* stone = env.lastStone();
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->getLocalZOrder(), 99);
  EXPECT_EQ(stone->getPosition(), Vec2(150, 190));
  EXPECT_EQ(stone->getOpacity(), 0);
  const size_t children = env.game->getLevelNode()->getChildrenCount();

  env.h.step(6);  // 0.1 s fade-in
  EXPECT_EQ(stone->getOpacity(), 255);
  env.h.step(12);  // 0.2 s hovering
  EXPECT_EQ(stone->getPosition(), Vec2(150, 190));
  env.h.step(11);
  EXPECT_GT(stone->getPositionY(), 100);
  EXPECT_EQ(env.falls(), 0u);
  env.h.step();  // 0.5 s: the impact
  EXPECT_EQ(stone->getPosition(), point);
  EXPECT_FALSE(stone->isVisible());
  EXPECT_EQ(play_test::effectGains(*env.audio, EWFallingBoom::kFallSound), std::vector<float>{1});
  // The smoke stands on the point, in the stone's parent.
  ASSERT_EQ(env.game->getLevelNode()->getChildrenCount(), children + 1);
  kite::Node* smoke = env.game->getLevelNode()->getChildren().back();
  EXPECT_EQ(smoke->getPosition(), point);

  env.h.step(5);
  EXPECT_EQ(env.stones(), 1u);
  env.h.step();  // 0.6 s: gone
  EXPECT_EQ(env.stones(), 0u);
  env.h.step(11);
  EXPECT_EQ(env.game->getLevelNode()->getChildrenCount(), children);
  EXPECT_EQ(env.falls(), 1u);
}

// Off screen the drop sounds all the same.
TEST(EWFallingBoomTest, SoundsWhereverThePointLies) {
  FallEnv env;
  ASSERT_TRUE(env.game);
  env.game->createFallingBoomAtPoint(Vec2(2000, -900), "snow");
  env.h.stepSeconds(0.5);
  EXPECT_EQ(env.falls(), 1u);
}

TEST(EWFallingBoomTest, TwoStonesOnOnePointGoTheirOwnWays) {
  FallEnv env;
  ASSERT_TRUE(env.game);
  env.game->createFallingBoomAtPoint(Vec2(150, 100), "normal");
  env.h.step(10);
  env.game->createFallingBoomAtPoint(Vec2(150, 100), "normal");
  const size_t base = env.game->getLevelNode()->getChildrenCount() - 2;
  env.h.step(20);  // the first one's impact
  EXPECT_EQ(env.falls(), 1u);
  EXPECT_EQ(env.game->getLevelNode()->getChildrenCount(), base + 3);
  env.h.step(6);
  EXPECT_EQ(env.stones(), 1u);
  env.h.step(4);  // the second one's impact
  EXPECT_EQ(env.falls(), 2u);
  env.h.step(6);
  EXPECT_EQ(env.stones(), 0u);
  env.h.stepSeconds(0.5);
  EXPECT_EQ(env.game->getLevelNode()->getChildrenCount(), base);
}

// The square is 40 x 40 around the stone's current position, edges
// included; she dies once.
TEST(EWFallingBoomTest, KillSquareAroundItsPosition) {
  struct Case {
    Vec2 offset;
    bool dies;
  };
  const Case cases[] = {{{20, 0}, true},     {{20.1f, 0}, false}, {{-20, -20}, true},
                        {{0, 20.1f}, false}, {{19, -19}, true},   {{-20.1f, 5}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
    FallEnv env;
    ASSERT_TRUE(env.game);
    kite::RefPtr<EWFallingBoom> stone = EWFallingBoom::create();
    ASSERT_TRUE(stone);
    stone->setPosition(150, 100);
    env.game->getLevelNode()->addChild(stone.get());
    play_test::putHeroAt(env.game, Vec2(150, 100) + c.offset);
    env.h.step(3);
    EXPECT_EQ(env.heroDead(), c.dies);
    EXPECT_EQ(env.h.log().count("die from fall stone"), c.dies ? 1u : 0u);
  }
}

// Still hovering 90 units above its point, it kills there already.
TEST(EWFallingBoomTest, KillsWhileHoveringAboveItsPoint) {
  FallEnv env;
  ASSERT_TRUE(env.game);
  play_test::putHeroAt(env.game, Vec2(150, 180));
  env.game->createFallingBoomAtPoint(Vec2(150, 100), "normal");
  env.h.step();
  EXPECT_TRUE(env.heroDead());
  EXPECT_EQ(env.h.log().count("die from fall stone"), 1u);
}

// One from a level file is never told to fall: it stays, visible and
// deadly, where the file puts it.
TEST(EWFallingBoomTest, StoneOfALevelFileRestsAndKillsOnContact) {
  play_test::LevelEnv env;
  EWGame* game = env.play({play_test::block(0, 0, "1"), play_test::block(60, 0, "2"),
                           play_test::hazard("EWFallingBoom", 60, 80),
                           play_test::block(120, 0, "1", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  auto* stone = dynamic_cast<EWFallingBoom*>(game->getLevelNode()->getChildren().at(2));
  ASSERT_TRUE(stone);
  env.h.stepSeconds(3);
  EXPECT_EQ(stone->getPosition(), Vec2(60, 80));
  EXPECT_TRUE(stone->isVisible());
  EXPECT_EQ(stone->getParent(), game->getLevelNode());
  play_test::putHeroAt(game, Vec2(60, 65));
  env.h.step();
  EXPECT_TRUE(game->getHero()->getIsDead());
}

}  // namespace
