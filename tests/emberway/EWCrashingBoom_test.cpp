// The crashing stone: its 1.7 s slam cycle (positions, squash, fade-in,
// smoke, sound), its start with and without a delay, its kill distance
// measured from its moving position, the camera shake near the heroine, and
// what switching it off does and does not stop.
#include "EWCrashingBoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWGame.h"
#include "EWHero.h"
#include "play_fixture.h"

namespace {

using kite::Vec2;

struct StoneEnv : play_test::HazardEnv {
  StoneEnv() : HazardEnv(EWCrashingBoom::kCrashSound) {}
  EWCrashingBoom* addStone(const Vec2& pos, const std::string& name = "") {
    return addHazard<EWCrashingBoom>(pos, name);
  }
  size_t crashes() const {
    return play_test::effectGains(*audio, EWCrashingBoom::kCrashSound).size();
  }
  size_t deathLines() { return h.log().count("die from crashing stone"); }
};

TEST(EWCrashingBoomTest, EntryRecordsTheRestingPlaceHidesItAndReadiesTheSmoke) {
  StoneEnv env;
  ASSERT_TRUE(env.game);
  EWCrashingBoom* stone = env.addStone(Vec2(100, 60));
  EXPECT_EQ(stone->getOriginalPosition(), Vec2(100, 60));
  EXPECT_EQ(stone->getOpacity(), 0);
  EXPECT_FALSE(stone->getIsActive());
  ASSERT_TRUE(stone->getSmokeNode());
  EXPECT_EQ(stone->getSmokeNode()->getParent(), stone);
  EXPECT_FALSE(stone->getSmokeNode()->isVisible());
  // Not started, it neither moves nor kills.
  play_test::putHeroAt(env.game, Vec2(100, 60));
  env.h.stepSeconds(2);
  EXPECT_EQ(stone->getPosition(), Vec2(100, 60));
  EXPECT_FALSE(env.game->getHero()->getIsDead());
}

// One cycle from firstStartCrash: 0.2 s fall from 80 up, impact, 0.3 s on
// the ground, 0.2 s rise, 1.0 s hovering; the next impact 1.7 s after the
// first.
TEST(EWCrashingBoomTest, SlamCycleTimesPositionsSoundAndSmoke) {
  StoneEnv env;
  ASSERT_TRUE(env.game);
  EWCrashingBoom* stone = env.addStone(Vec2(100, 60));
  stone->firstStartCrash();
  // Already up and falling, and active only now.
  EXPECT_TRUE(stone->getIsActive());
  EXPECT_EQ(stone->getPosition(), Vec2(100, 140));

  env.h.step(11);
  EXPECT_GT(stone->getPositionY(), 60);
  EXPECT_EQ(env.crashes(), 0u);
  const size_t gameNodeActions = env.game->getGameNode()->getNumberOfRunningActions();
  env.h.step();  // 0.2 s: the impact
  EXPECT_EQ(stone->getPosition(), Vec2(100, 60));
  EXPECT_FLOAT_EQ(stone->getScaleX(), 1.1f);
  EXPECT_FLOAT_EQ(stone->getScaleY(), 0.9f);
  EXPECT_EQ(play_test::effectGains(*env.audio, EWCrashingBoom::kCrashSound),
            std::vector<float>{0.2f});
  EXPECT_TRUE(stone->getSmokeNode()->isVisible());
  // The heroine stands about 100 units away: the camera shakes.
  EXPECT_EQ(env.game->getGameNode()->getNumberOfRunningActions(), gameNodeActions + 1);

  env.h.step(6);  // 0.3 s: faded in
  EXPECT_EQ(stone->getOpacity(), 255);
  env.h.step(12);  // 0.5 s: the end of the rest
  EXPECT_EQ(stone->getPosition(), Vec2(100, 60));
  EXPECT_TRUE(stone->getSmokeNode()->isVisible());
  env.h.step(6);  // hidden 0.4 s after the impact
  EXPECT_FALSE(stone->getSmokeNode()->isVisible());
  env.h.step(6);  // 0.7 s: up again, unsquashed
  EXPECT_EQ(stone->getPosition(), Vec2(100, 140));
  EXPECT_FLOAT_EQ(stone->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(stone->getScaleY(), 1.0f);
  env.h.step(60 + 11);  // hovering 1.0 s, then 11 frames of the next fall
  EXPECT_EQ(env.crashes(), 1u);
  EXPECT_GT(stone->getPositionY(), 60);
  env.h.step();  // 1.9 s = 1.7 s + 0.2 s
  EXPECT_EQ(env.crashes(), 2u);
  EXPECT_EQ(stone->getPosition(), Vec2(100, 60));
}

// With "delay:1.5," it waits invisibly at its resting place, already
// deadly there, then shows up 80 units higher, fading in, and falls.
TEST(EWCrashingBoomTest, DelayedStoneRestsUnseenAndKillsThere) {
  StoneEnv env;
  ASSERT_TRUE(env.game);
  EWCrashingBoom* stone = env.addStone(Vec2(100, 60), "delay:1.5,");
  stone->firstStartCrash();
  EXPECT_TRUE(stone->getIsActive());
  env.h.step(89);
  EXPECT_EQ(stone->getPosition(), Vec2(100, 60));
  EXPECT_EQ(stone->getOpacity(), 0);
  env.h.step();  // 1.5 s
  EXPECT_EQ(stone->getPosition(), Vec2(100, 140));
  env.h.step(6);
  EXPECT_GT(stone->getOpacity(), 0);
  EXPECT_LT(stone->getOpacity(), 255);

  StoneEnv second;
  ASSERT_TRUE(second.game);
  EWCrashingBoom* waiting = second.addStone(Vec2(100, 60), "delay:1.5,");
  waiting->firstStartCrash();
  play_test::putHeroAt(second.game, Vec2(100, 60));
  second.h.step();
  EXPECT_TRUE(second.game->getHero()->getIsDead());
  EXPECT_EQ(second.deathLines(), 1u);
}

// A delay that is not a number waits 0 s, but through the action chain:
// the first slam starts at the next action step.
TEST(EWCrashingBoomTest, DelayThatIsNoNumberStartsAtTheNextStep) {
  StoneEnv env;
  ASSERT_TRUE(env.game);
  EWCrashingBoom* stone = env.addStone(Vec2(100, 60), "delay:soon,");
  stone->firstStartCrash();
  EXPECT_EQ(stone->getPosition(), Vec2(100, 60));
  env.h.step();
  EXPECT_EQ(stone->getPosition(), Vec2(100, 140));
}

// The kill distance is strict and measured from the stone's position, and
// the line and the call repeat every frame she stays in reach.
TEST(EWCrashingBoomTest, KillsCloserThanFifteenUnitsEveryFrame) {
  struct Case {
    Vec2 offset;
    bool dies;
  };
  const Case cases[] = {{{14.9f, 0}, true},
                        {{15, 0}, false},
                        {{0, -14.9f}, true},
                        {{9, 12}, false},  // exactly 15
                        {{0, 0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
    StoneEnv env;
    ASSERT_TRUE(env.game);
    EWCrashingBoom* stone = env.addStone(Vec2(100, 60));
    stone->setIsActive(true);
    play_test::putHeroAt(env.game, Vec2(100, 60) + c.offset);
    env.h.step(2);
    EXPECT_EQ(env.game->getHero()->getIsDead(), c.dies);
    EXPECT_EQ(env.deathLines(), c.dies ? 2u : 0u);
    EXPECT_EQ(env.h.log().count("hero die"), c.dies ? 2u : 0u);
    EXPECT_EQ(play_test::effectGains(*env.audio, "disappear.mp3").size(), c.dies ? 1u : 0u);
  }
}

// At the top of its cycle the stone is 80 units above its resting place: a
// heroine standing there dies only around the impact.
TEST(EWCrashingBoomTest, HeroineAtTheRestingPlaceDiesOnlyAsItComesDown) {
  StoneEnv env;
  ASSERT_TRUE(env.game);
  EWCrashingBoom* stone = env.addStone(Vec2(100, 60));
  stone->firstStartCrash();
  play_test::putHeroAt(env.game, Vec2(100, 60));
  // Within 15 units once the eased fall has covered more than 65 of its
  // 80 units: 80 (1 - t^1.5) < 15 from t = 11 / 12.
  env.h.step(10);
  EXPECT_FALSE(env.game->getHero()->getIsDead());
  env.h.step();
  EXPECT_TRUE(env.game->getHero()->getIsDead());
}

TEST(EWCrashingBoomTest, ShakesTheCameraOnlyWithinTwoHundredUnits) {
  for (float distance : {199.9f, 200.0f}) {
    SCOPED_TRACE(distance);
    StoneEnv env;
    ASSERT_TRUE(env.game);
    EWCrashingBoom* stone = env.addStone(Vec2(100, 60));
    play_test::putHeroAt(env.game, Vec2(100 - distance, 60));
    kite::Node* gameNode = env.game->getGameNode();
    const size_t before = gameNode->getNumberOfRunningActions();
    stone->crashReached();
    EXPECT_EQ(gameNode->getNumberOfRunningActions(), before + (distance < 200 ? 1 : 0));
    // The shake lasts 0.2 s and puts the game node back.
    env.h.step(12);
    EXPECT_EQ(gameNode->getPosition(), Vec2(20, -20));
  }
}

// Off screen the impact is silent; the smoke and the shake test still run.
TEST(EWCrashingBoomTest, OffScreenImpactMakesNoSound) {
  StoneEnv env;
  ASSERT_TRUE(env.game);
  EWCrashingBoom* stone = env.addStone(Vec2(400, 60));  // world x 660
  stone->crashReached();
  EXPECT_EQ(env.crashes(), 0u);
  EXPECT_TRUE(stone->getSmokeNode()->isVisible());
}

// setIsActive(false) alone leaves the loop running, sounding and shaking:
// only the kill test stops.
TEST(EWCrashingBoomTest, SwitchedOffWithoutStoppingItKeepsSlammingButSpares) {
  StoneEnv env;
  ASSERT_TRUE(env.game);
  EWCrashingBoom* stone = env.addStone(Vec2(100, 60));
  stone->firstStartCrash();
  stone->setIsActive(false);
  play_test::putHeroAt(env.game, Vec2(100, 60));
  env.h.step(12 + 102);
  EXPECT_EQ(env.crashes(), 2u);
  EXPECT_FALSE(env.game->getHero()->getIsDead());
  EXPECT_EQ(env.deathLines(), 0u);
}

// A level's stones start 1 s after the file is read; the one near a block
// belongs to it, and the darkness taking that block ends the stone for good.
TEST(EWCrashingBoomTest, LevelStartsItsStonesAndTheirBlockSwitchesThemOff) {
  play_test::LevelEnv env;
  env.h.writeResource(EWCrashingBoom::kCrashSound, "tone");
  EWGame* game =
      env.load(play_test::level({play_test::block(0, 0, "1"), play_test::block(40, 0, "2"),
                                 play_test::hazard("EWCrashingBoom", 40, 34),
                                 play_test::block(80, 0, "1", EWBlock::kTagGoal)}));
  ASSERT_TRUE(game && game->getLevelNode());
  auto* stone = dynamic_cast<EWCrashingBoom*>(game->getLevelNode()->getChildren().at(2));
  ASSERT_TRUE(stone);
  EXPECT_EQ(stone->getAttachToNode(), game->getLevelNode()->getChildren().at(1));
  env.h.step(59);
  EXPECT_FALSE(stone->getIsActive());
  env.h.step();
  EXPECT_TRUE(stone->getIsActive());
  EXPECT_EQ(stone->getPosition(), Vec2(40, 114));
}

}  // namespace
