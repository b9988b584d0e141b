// Shape taps: the next-block search (geometric passes, ordered path,
// exclusions), a tap played now or queued, the wrong tap that kills or only
// brings the darkness nearer, the tap window, the drop of a hidden heroine
// and the error cube.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWGame.h"
#include "EWHero.h"
#include "kite/ControlButton.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using Ev = kite::Control::EventType;
using play_test::block;
using play_test::level;
using play_test::LevelEnv;

TEST(EWGameTapsTest, GeometricSearchTable) {
  struct Case {
    const char* what;
    std::vector<kite::Vec2> blocks;
    float dir;
    bool limited;
    std::vector<int> expected;  // indexes into blocks, in result order
  };
  const Case cases[] = {
      {"just ahead and level", {{38, 0}, {80, 0}}, 1, true, {0}},
      {"3 units ahead: no first pass, but the level candidate", {{3, 0}}, 1, true, {0}},
      {"3 units ahead is no first-pass candidate", {{3, 0}, {40, 0}}, 1, true, {1}},
      {"4 units ahead is one", {{4, 0}, {40, 0}}, 1, true, {0}},
      {"level then lower", {{80, 0}, {60, -40}}, 1, true, {0, 1}},
      {"lower only", {{60, -40}}, 1, true, {0}},
      {"nearer lower at about the same distance but lower stays out",
       {{70, -30}, {60, -40}},
       1,
       true,
       {0}},
      {"nearer lower at about the same distance and higher wins",
       {{70, -40}, {60, -30}},
       1,
       true,
       {1}},
      {"clearly nearer lower wins", {{100, -30}, {60, -40}}, 1, true, {1}},
      {"beyond three blocks", {{120, 0}}, 1, true, {}},
      {"beyond three blocks, unlimited", {{120, 0}}, 1, false, {0}},
      {"behind her", {{-38, 0}}, 1, true, {}},
      {"facing left", {{-38, 0}, {38, 0}}, -1, true, {0}},
      {"above is no candidate", {{40, 40}}, 1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kite::RefVector<EWBlock> held;
    std::vector<EWBlock*> blocks;
    for (const kite::Vec2& p : c.blocks) {
      EWBlock* b = EWBlock::create();
      b->setPosition(p);
      held.pushBack(b);
      blocks.push_back(b);
    }
    const std::vector<EWBlock*> found =
        EWGame::searchNextBlocks(blocks, kite::Vec2(0, 0), c.dir, c.limited);
    ASSERT_EQ(found.size(), c.expected.size());
    for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], blocks[c.expected[i]]) << i;
  }
}

TEST(EWGameTapsTest, StandingAndStartBlocksAreNeverCandidates) {
  LevelEnv env;
  EWGame* game =
      env.play({block(0, 0, "1"), block(38, 0, "2"), block(76, 0, "1", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  EWBlock* start = LevelEnv::blockAt(game, 0);
  EWBlock* second = LevelEnv::blockAt(game, 1);
  EXPECT_EQ(game->findNextBlockWithHeroDirection(true), std::vector<EWBlock*>{second});
  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  env.h.stepSeconds(0.4);
  ASSERT_EQ(game->getHero()->getStandingBlock(), second);
  // Facing back, the start block just behind her does not count.
  EXPECT_TRUE(game->findNextBlockWithHeroDirection(false).empty());
  (void)start;
}

TEST(EWGameTapsTest, OrderedPathNamesTheNextBlockOfTheFileThenSearches) {
  LevelEnv env;
  // The path goes to a block far behind, then ends on a block from which a
  // block stands just ahead.
  EWGame* game =
      env.play({play_test::rootMarker(EWGame::kTagOrderedPath), block(0, 0, "1"),
                block(-150, 60, "2"), block(200, 0, "1"), block(238, 0, "2", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  EWBlock* far = LevelEnv::blockAt(game, 2);
  EWBlock* last = LevelEnv::blockAt(game, 4);
  ASSERT_EQ(game->getOrderedBlocks().size(), 4u);
  EXPECT_EQ(game->findNextBlockWithHeroDirection(true), std::vector<EWBlock*>{far});
  game->getHero()->setStandingBlock(last);
  // On the last listed block the geometric search decides: nothing ahead.
  EXPECT_TRUE(game->findNextBlockWithHeroDirection(true).empty());
  game->getHero()->setStandingBlock(LevelEnv::blockAt(game, 3));
  EXPECT_EQ(game->findNextBlockWithHeroDirection(true), std::vector<EWBlock*>{last});
}

TEST(EWGameTapsTest, MatchingTapJumpsAndStartsTheDarkness) {
  LevelEnv env;
  EWGame* game =
      env.play({block(0, 0, "1"), block(38, 0, "2"), block(76, 0, "1", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  EWBlock* second = LevelEnv::blockAt(game, 1);
  second->addChild(kite::Sprite::create(), 0, EWBlock::kTagErrorCube);
  env.audio->clear();
  EXPECT_FALSE(game->getDarknessStarted());
  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  const std::vector<kite::AudioCall> played = env.audio->callsNamed("playEffect");
  ASSERT_FALSE(played.empty());
  EXPECT_NE(played.front().file.find("2.mp3"), std::string::npos);
  EXPECT_FLOAT_EQ(played.front().gain, 2.0f);
  EXPECT_EQ(game->getTargetBlock(), second);
  EXPECT_EQ(game->getJumpCount(), 1);
  EXPECT_TRUE(game->getDarknessStarted());
  EXPECT_FLOAT_EQ(game->getCollapseTimer(), 2.0f);
  EXPECT_EQ(second->getChildByTag(EWBlock::kTagErrorCube), nullptr);
  EXPECT_EQ(game->getHero()->getStandingBlock(), nullptr);
  env.h.stepSeconds(0.4);
  EXPECT_EQ(game->getHero()->getStandingBlock(), second);
}

TEST(EWGameTapsTest, WrongShapeForTheOnlyWayOnKillsAndShowsTheNeededShape) {
  LevelEnv env;
  EWGame* game =
      env.play({block(0, 0, "1"), block(38, 0, "2"), block(76, 0, "1", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  EWBlock* second = LevelEnv::blockAt(game, 1);
  EXPECT_FALSE(game->colorButtonTappedAsType(1));
  EXPECT_TRUE(env.h.log().contains("die from tap wrong"));
  EXPECT_TRUE(game->getHero()->getIsDead());
  auto* cube = dynamic_cast<kite::Sprite*>(second->getChildByTag(EWBlock::kTagErrorCube));
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->getTexture(), kite::TextureCache::shared().addImage("wisp_cube_star_error.png"));
  EXPECT_EQ(cube->getPosition(), kite::Vec2(18.1f, 30.2f));
  EXPECT_EQ(game->getJumpCount(), 0);
}

// Two candidates of the other shape: only counted, the darkness comes
// nearer, and a 0.15 s window opens in which a correct tap is lost.
TEST(EWGameTapsTest, WrongTapWithTwoCandidatesIsPunishedAndOpensTheWindow) {
  LevelEnv env;
  EWGame* game = env.play({block(0, 0, "2"), block(80, 0, "1"), block(60, -40, "1"),
                           block(100, -80, "2", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  ASSERT_EQ(game->findNextBlockWithHeroDirection(true).size(), 2u);
  kite::ControlButton* star = game->getStarButton();
  kite::ControlButton* moon = game->getMoonButton();
  env.audio->clear();
  const float timer = game->getCollapseTimer();
  game->colorButtonTapped(star, Ev::TouchDown);
  EXPECT_FALSE(game->getHero()->getIsDead());
  EXPECT_EQ(env.effects("error1.mp3"), 1u);
  EXPECT_FLOAT_EQ(game->getCollapseTimer(), timer - 0.5f);
  EXPECT_FLOAT_EQ(game->getPusDisTime(), 0.15f);
  EXPECT_EQ(game->getWrongInputTimes(), 0);
  EXPECT_EQ(game->getTapSeq(), "");
  EXPECT_FLOAT_EQ(game->getWrongTapPenalty(), game->getCollapseInterval() / 3);

  // A correct tap inside the window only queues; the window's end drops it.
  env.h.step();
  game->colorButtonTapped(moon, Ev::TouchDown);
  EXPECT_EQ(game->getTapSeq(), "1");
  EXPECT_FLOAT_EQ(game->getWrongTapPenalty(), game->getCollapseInterval());
  env.h.stepSeconds(0.2);
  EXPECT_EQ(game->getTapSeq(), "");
  EXPECT_EQ(game->getJumpCount(), 0);
  // After the window the same tap plays at once.
  game->colorButtonTapped(moon, Ev::TouchDown);
  EXPECT_EQ(game->getJumpCount(), 1);
  EXPECT_EQ(game->getTargetBlock(), LevelEnv::blockAt(game, 1));
}

TEST(EWGameTapsTest, ButtonEventsStartTheClockAndSetOpacity) {
  LevelEnv env;
  EWGame* game =
      env.play({block(0, 0, "1"), block(38, 0, "2"), block(76, 0, "1", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  kite::ControlButton* star = game->getStarButton();
  EXPECT_LT(game->getElapsedTime(), 0);
  game->colorButtonTapped(star, Ev::TouchUpOutside);
  EXPECT_FLOAT_EQ(game->getElapsedTime(), 0);
  EXPECT_EQ(star->getOpacity(), 200);
  EXPECT_EQ(game->getJumpCount(), 0);
  game->colorButtonTapped(star, Ev::TouchDown);
  EXPECT_EQ(star->getOpacity(), 255);
  EXPECT_EQ(game->getJumpCount(), 1);
  // Input off: nothing at all.
  game->setCanInteractGame(false);
  game->colorButtonTapped(star, Ev::TouchUpInside);
  EXPECT_EQ(star->getOpacity(), 255);
}

// Taps during a jump queue; the landing plays the oldest; a failed replay
// drops the rest and the next touch-down punishes it.
TEST(EWGameTapsTest, TapsDuringAJumpQueueAndReplayOnLanding) {
  LevelEnv env;
  EWGame* game = env.play({block(0, 0, "1"), block(38, 0, "2"), block(76, 0, "1"),
                           block(114, 0, "2", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  kite::ControlButton* star = game->getStarButton();
  kite::ControlButton* moon = game->getMoonButton();
  game->colorButtonTapped(star, Ev::TouchDown);
  game->colorButtonTapped(moon, Ev::TouchDown);
  game->colorButtonTapped(moon, Ev::TouchDown);
  EXPECT_EQ(game->getTapSeq(), "11");
  env.h.stepSeconds(0.3);
  // The first queued tap matched the third block: she jumps on.
  EXPECT_EQ(game->getTargetBlock(), LevelEnv::blockAt(game, 2));
  EXPECT_EQ(game->getTapSeq(), "1");
  env.h.stepSeconds(0.3);
  // The second fails against the star goal: the queue is dropped, one wrong
  // input is counted ...
  EXPECT_EQ(game->getTapSeq(), "");
  EXPECT_EQ(game->getWrongInputTimes(), 1);
  EXPECT_TRUE(game->getHero()->getIsDead());
}

TEST(EWGameTapsTest, TapOnAHiddenHeroineDropsHerOntoTheFirstBlock) {
  LevelEnv env;
  EWGame* game =
      env.play({block(0, 0, "1"), block(38, 0, "2"), block(76, 0, "1", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  EWHero* hero = game->getHero();
  EWBlock* first = LevelEnv::blockAt(game, 0);
  hero->setIsDead(true);
  env.audio->clear();
  game->colorButtonTapped(game->getStarButton(), Ev::TouchDown);
  EXPECT_FALSE(hero->getIsDead());
  EXPECT_TRUE(hero->isVisible());
  EXPECT_TRUE(hero->getDirIsRight());
  // The tap's own sound first, once; then it counts as a wrong tap.
  EXPECT_EQ(env.effects("2.mp3"), 1u);
  EXPECT_EQ(env.effects("1.mp3"), 0u);
  EXPECT_EQ(env.effects("error1.mp3"), 1u);
  const float top = hero->getPositionY();
  env.h.stepSeconds(0.6);
  EXPECT_LT(hero->getPositionY(), top);
  EXPECT_EQ(hero->getStandingBlock(), first);
  EXPECT_EQ(game->getJumpCount(), 0);
}

}  // namespace
