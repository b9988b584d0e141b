// The per-frame play step: the time text and progress, the camera's start
// and stop thresholds, the darkness (hurry, collapse art, hazards of a
// falling block, the drop of the heroine), the backdrop's grey level and the
// last-death marker.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWCrashingBoom.h"
#include "EWGame.h"
#include "EWGroundStab.h"
#include "EWHero.h"
#include "VisibleRect.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using play_test::block;
using play_test::level;
using play_test::LevelEnv;

struct StepEnv : LevelEnv {
  // Blocks in a row of alternating shapes, the last the goal.
  static std::vector<std::string> row(int count) {
    std::vector<std::string> blocks;
    for (int i = 0; i < count; ++i)
      blocks.push_back(
          block(38.0f * i, 0, i % 2 ? "2" : "1", i == count - 1 ? EWBlock::kTagGoal : -1));
    return blocks;
  }
  // Lists the level's children first .. last as visited blocks.
  static void setVisited(EWGame* game, size_t first, size_t last) {
    kite::RefVector<EWBlock> visited;
    for (size_t i = first; i <= last; ++i) visited.pushBack(blockAt(game, i));
    game->setHeroHasBeenOnBlocks(visited);
  }
};

TEST(EWGameStepTest, TimeTextAndProgress) {
  const struct {
    float seconds;
    const char* text;
  } times[] = {{-1, "0'00"},     {0, "0'00"},      {12.5f, "12'50"},        {3.05f, "3'04"},
               {75.4f, "75'40"}, {9.999f, "9'99"}, {1e12f, "2000000000'00"}};
  for (const auto& t : times)
    EXPECT_EQ(EWGame::convertSecondsToTimeString(t.seconds), t.text) << t.seconds;
}

TEST(EWGameStepTest, ProgressIsCappedAndZeroWithoutBlocks) {
  StepEnv env;
  // Ten blocks: nine after the start block.
  EWGame* game = env.play(StepEnv::row(10));
  ASSERT_TRUE(game && game->getCanInteractGame());
  ASSERT_EQ(game->getLevelBlockCount(), 9);
  EXPECT_FLOAT_EQ(game->calculateCurrentProgress(), 0);
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(game->colorButtonTappedAsType(i % 2 ? 1 : 2)) << i;
    env.h.stepSeconds(0.3);
  }
  EXPECT_EQ(game->getJumpCount(), 9);
  EXPECT_FLOAT_EQ(game->calculateCurrentProgress(), 0.97f);

  kite::RefPtr<EWGame> empty = EWGame::create();
  ASSERT_TRUE(empty);
  EXPECT_FLOAT_EQ(empty->calculateCurrentProgress(), 0);
}

TEST(EWGameStepTest, TimeLabelIsRewrittenEveryFrameAndRunsFromTheFirstTap) {
  StepEnv env;
  EWGame* game = env.play(StepEnv::row(3));
  ASSERT_TRUE(game && game->getCanInteractGame());
  const std::string prefix = QFHelper::getInstance()->localizedString("TIME") + " ";
  EXPECT_EQ(game->getTimeLabel()->getString(), prefix + "0'00");
  game->colorButtonTapped(game->getStarButton(), kite::Control::EventType::TouchUpInside);
  env.h.stepSeconds(1.0);
  const float elapsed = game->getElapsedTime();
  EXPECT_NEAR(elapsed, 1.0f, 0.02f);
  EXPECT_EQ(game->getTimeLabel()->getString(),
            prefix + EWGame::convertSecondsToTimeString(elapsed));
  game->setIsGameOver(true);
  env.h.stepSeconds(0.5);
  EXPECT_FLOAT_EQ(game->getElapsedTime(), elapsed);
}

// 8 units above the camera line leaves the camera still; 12 starts a
// catch-up that ends within 0.1 units.
TEST(EWGameStepTest, CameraStartsAndStopsAtItsThresholds) {
  StepEnv env;
  EWGame* game = env.play(StepEnv::row(3));
  ASSERT_TRUE(game && game->getCanInteractGame());
  env.h.stepSeconds(4);
  EWHero* hero = game->getHero();
  kite::Node* gameNode = game->getGameNode();
  auto offset = [&]() {
    const kite::Vec2 world = hero->getParent()->convertToWorldSpace(hero->getPosition());
    return world.y - VisibleRect::center().y - 30;
  };
  ASSERT_FALSE(game->getCameraMovingY());
  hero->setPositionY(hero->getPositionY() + 8 - offset());
  const kite::Vec2 still = gameNode->getPosition();
  env.h.stepSeconds(0.5);
  EXPECT_FLOAT_EQ(gameNode->getPositionY(), still.y);
  EXPECT_FALSE(game->getCameraMovingY());

  hero->setPositionY(hero->getPositionY() + 12 - offset());
  env.h.step();
  EXPECT_TRUE(game->getCameraMovingY());
  EXPECT_LT(gameNode->getPositionY(), still.y);
  env.h.stepSeconds(3);
  EXPECT_FALSE(game->getCameraMovingY());
  EXPECT_LT(std::fabs(offset()), 0.1f);
}

// With seven visited blocks the darkness drops one as soon as the last fall
// art has faded in, until five remain; then it waits its interval.
TEST(EWGameStepTest, DarknessHurriesWhileMoreThanFiveBlocksAreBehindHer) {
  StepEnv env;
  EWGame* game = env.play(StepEnv::row(10));
  ASSERT_TRUE(game && game->getCanInteractGame());
  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  env.h.stepSeconds(0.4);
  StepEnv::setVisited(game, 2, 8);

  env.h.step();
  EXPECT_FALSE(StepEnv::blockAt(game, 2)->getBlockActive());
  EXPECT_TRUE(StepEnv::blockAt(game, 3)->getBlockActive());
  EXPECT_TRUE(game->getCollapseRunning());
  env.h.stepSeconds(0.25);
  EXPECT_FALSE(StepEnv::blockAt(game, 3)->getBlockActive());
  env.h.stepSeconds(0.5);
  EXPECT_EQ(game->getHeroHasBeenOnBlocks().size(), 5u);
  EXPECT_TRUE(StepEnv::blockAt(game, 4)->getBlockActive());

  // The fall art shows the block's shape: a star block its own picture.
  kite::TextureCache& textures = kite::TextureCache::shared();
  for (size_t i : {2u, 3u}) {
    EWBlock* fallen = StepEnv::blockAt(game, i);
    auto* art = dynamic_cast<kite::Sprite*>(fallen->getChildByTag(EWGame::kTagFallArt));
    ASSERT_TRUE(art) << i;
    EXPECT_EQ(art->getTexture(),
              textures.addImage(fallen->getType() == "2" ? "wisp_cube_fall_01.png"
                                                         : "wisp_cube_fall.png"))
        << i;
    EXPECT_EQ(art->getOpacity(), 255) << i;
  }
  // The fallen block went down and out of sight.
  env.h.stepSeconds(0.5);
  EWBlock* gone = StepEnv::blockAt(game, 2);
  EXPECT_FALSE(gone->isVisible());
  EXPECT_LT(gone->getPositionY(), -VisibleRect::top().y + 1);
}

// The walk over a falling block's hazards stops at its crashing stone: a
// spike listed after the stone keeps on.
TEST(EWGameStepTest, FallingBlockSwitchesOffItsHazardsUpToItsStone) {
  const std::string spike =
      "{\"kind\": \"sprite\", \"class\": \"EWGroundStab\", \"position\": [115, -20]}";
  const std::string stone =
      "{\"kind\": \"sprite\", \"class\": \"EWCrashingBoom\", \"position\": [113, 30]}";
  for (bool stoneFirst : {true, false}) {
    SCOPED_TRACE(stoneFirst ? "stone first" : "spike first");
    StepEnv env;
    std::vector<std::string> children = StepEnv::row(5);
    children.push_back(stoneFirst ? stone : spike);
    children.push_back(stoneFirst ? spike : stone);
    EWGame* game = env.play(children);
    ASSERT_TRUE(game && game->getCanInteractGame());
    EWBlock* carrier = StepEnv::blockAt(game, 3);
    auto* s =
        dynamic_cast<EWGroundStab*>(game->getLevelNode()->getChildren().at(stoneFirst ? 6 : 5));
    auto* c =
        dynamic_cast<EWCrashingBoom*>(game->getLevelNode()->getChildren().at(stoneFirst ? 5 : 6));
    ASSERT_TRUE(s && c);
    ASSERT_EQ(s->getAttachToNode(), carrier);
    ASSERT_EQ(c->getAttachToNode(), carrier);
    EXPECT_TRUE(s->getIsActive());
    EXPECT_TRUE(c->getIsActive());

    ASSERT_TRUE(game->colorButtonTappedAsType(2));
    env.h.stepSeconds(0.4);
    StepEnv::setVisited(game, 3, 3);
    env.h.stepSeconds(2.0);
    EXPECT_FALSE(carrier->getBlockActive());
    EXPECT_FALSE(c->getIsActive());
    EXPECT_EQ(s->getIsActive(), stoneFirst);
    env.h.stepSeconds(0.3);
    EXPECT_FALSE(c->isVisible());
  }
}

TEST(EWGameStepTest, CollapseUnderHerDropsAndKillsHer) {
  StepEnv env;
  EWGame* game = env.play(StepEnv::row(4));
  ASSERT_TRUE(game && game->getCanInteractGame());
  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  env.h.stepSeconds(0.4);
  EWBlock* under = StepEnv::blockAt(game, 1);
  ASSERT_EQ(game->getHero()->getStandingBlock(), under);
  // Her landing listed it; the first collapse comes 2 s after the first jump.
  ASSERT_EQ(game->getHeroHasBeenOnBlocks().size(), 1u);
  env.h.stepSeconds(1.5);
  EXPECT_TRUE(game->getCanInteractGame());
  env.h.stepSeconds(0.2);
  EXPECT_FALSE(game->getCanInteractGame());
  EXPECT_FALSE(game->getIsCameraFollowingHero());
  EXPECT_EQ(game->getLastDropAndDieBlock(), under);
  EXPECT_FALSE(game->getHero()->getIsDead());
  env.h.stepSeconds(0.9);
  EXPECT_TRUE(env.h.log().contains("die from drop"));
  EXPECT_TRUE(game->getHero()->getIsDead());
  EXPECT_EQ(game->getLastDropAndDieBlock(), under);
}

// The grey level lives in whole numbers: waiting, it holds 102; with the
// darkness far away it rises only to 196.
TEST(EWGameStepTest, BackdropGreyAndSceneLight) {
  StepEnv env;
  EWGame* game = env.play(StepEnv::row(8));
  ASSERT_TRUE(game && game->getCanInteractGame());
  game->setCanInteractGame(false);
  env.h.step();
  EXPECT_EQ(game->getBackgroundNode()->getColor(), kite::Color3B(102, 102, 102));
  EXPECT_EQ(game->getSceneLight()->getOpacity(), 52);  // 102 / 255 x 130
  game->setCanInteractGame(true);

  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  env.h.stepSeconds(0.4);
  StepEnv::setVisited(game, 3, 7);
  env.h.stepSeconds(1.5);
  EXPECT_EQ(game->getBackgroundNode()->getColor(), kite::Color3B(196, 196, 196));
  EXPECT_EQ(game->getSceneLight()->getOpacity(), 99);
}

TEST(EWGameStepTest, LastDeathMarkerFadesWhenSheReachesIt) {
  StepEnv env;
  kite::Settings::shared().setStringForKey(EWHero::lastPosKey(0), "38.00,0.00");
  EWGame* game = env.play(StepEnv::row(3));
  ASSERT_TRUE(game && game->getCanInteractGame());
  kite::Sprite* marker = game->getLastDeathMarker();
  ASSERT_TRUE(marker);
  env.h.stepSeconds(0.5);
  EXPECT_EQ(marker->getOpacity(), 255);
  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  env.h.stepSeconds(0.6);
  EXPECT_EQ(marker->getOpacity(), 0);
}

// Horizontally the camera starts only beyond 30 units: 28 leaves it still,
// 32 starts a catch-up that ends within 0.1 units.
TEST(EWGameStepTest, CameraStartsHorizontallyBeyondThirtyUnits) {
  StepEnv env;
  EWGame* game = env.play(StepEnv::row(3));
  ASSERT_TRUE(game && game->getCanInteractGame());
  env.h.stepSeconds(4);
  EWHero* hero = game->getHero();
  kite::Node* gameNode = game->getGameNode();
  auto offset = [&]() {
    return hero->getParent()->convertToWorldSpace(hero->getPosition()).x - VisibleRect::center().x;
  };
  ASSERT_FALSE(game->getCameraMovingX());
  hero->setPositionX(hero->getPositionX() + 28 - offset());
  const kite::Vec2 still = gameNode->getPosition();
  env.h.stepSeconds(0.5);
  EXPECT_FLOAT_EQ(gameNode->getPositionX(), still.x);
  EXPECT_FALSE(game->getCameraMovingX());

  hero->setPositionX(hero->getPositionX() + 32 - offset());
  env.h.step();
  EXPECT_TRUE(game->getCameraMovingX());
  EXPECT_LT(gameNode->getPositionX(), still.x);
  env.h.stepSeconds(3);
  EXPECT_FALSE(game->getCameraMovingX());
  EXPECT_LT(std::fabs(offset()), 0.1f);
}

}  // namespace
