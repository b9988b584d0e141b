// The ground spike: its masked build, the 2.2 s rise-and-sink cycle with
// its sound, riding 21.5 units above its block, the kill test (12 units from
// the point 13 units below the heroine, only while input is on and the game
// is not over), and switching it off for good.
#include "EWGroundStab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWGame.h"
#include "EWHero.h"
#include "kite/ClippingNode.h"
#include "kite/Scene.h"
#include "kite/Sprite.h"
#include "play_fixture.h"

namespace {

using kite::Vec2;

struct SpikeEnv : play_test::HazardEnv {
  SpikeEnv() : HazardEnv(EWGroundStab::kOutSound) {}
  EWGroundStab* addSpike(const Vec2& pos, const std::string& name = "") {
    return addHazard<EWGroundStab>(pos, name);
  }
  // The spike's centre in world space.
  static Vec2 centre(const EWGroundStab* spike) {
    const kite::Sprite* s = spike->getSpikeSprite();
    return EWGame::convertBetween(s->getParent(), nullptr, s->getPosition());
  }
  size_t outs() const { return play_test::effectGains(*audio, EWGroundStab::kOutSound).size(); }
};

TEST(EWGroundStabTest, SpikePeeksThroughAnInvertedGroundMask) {
  SpikeEnv env;
  ASSERT_TRUE(env.game);
  EWGroundStab* spike = env.addSpike(Vec2(100, 0));
  EXPECT_EQ(spike->getOpacity(), 0);
  EXPECT_FALSE(spike->isCascadeOpacityEnabled());
  EXPECT_TRUE(spike->getIsActive());
  ASSERT_EQ(spike->getChildrenCount(), 1u);
  auto* clip = dynamic_cast<kite::ClippingNode*>(spike->getChildren().at(0));
  ASSERT_TRUE(clip);
  kite::Sprite* s = spike->getSpikeSprite();
  ASSERT_TRUE(s);
  const kite::Size size = s->getContentSize();
  EXPECT_GT(size.height, 0);
  EXPECT_EQ(clip->getPosition(), Vec2(0, 0));
  EXPECT_EQ(clip->getContentSize(), size);
  EXPECT_TRUE(clip->isInverted());
  EXPECT_EQ(s->getParent(), clip);
  EXPECT_EQ(s->getPosition(), Vec2(size.width / 2, size.height / 2 - 10));
  kite::LayerColor* mask = spike->getGroundMask();
  ASSERT_TRUE(mask);
  EXPECT_EQ(clip->getStencil(), mask);
  EXPECT_EQ(mask->getPosition(), Vec2(0, -10));
  EXPECT_EQ(mask->getContentSize(), kite::Size(size.width, size.height * 0.8f));
  EXPECT_EQ(mask->getColor(), kite::Color3B(0, 0, 0));
  EXPECT_EQ(mask->getOpacity(), 255);
}

// 0.1 s rising, the sound, 1.0 s up, 0.1 s sinking, 1.0 s down, again.
TEST(EWGroundStabTest, RiseAndSinkCycle) {
  SpikeEnv env;
  ASSERT_TRUE(env.game);
  EWGroundStab* spike = env.addSpike(Vec2(100, 0));
  const Vec2 down = spike->downPosition();
  const Vec2 up = down + Vec2(0, 10);
  spike->firstStartCrash();
  kite::Sprite* s = spike->getSpikeSprite();
  env.h.step(5);
  EXPECT_LT(s->getPositionY(), up.y);
  EXPECT_EQ(env.outs(), 0u);
  env.h.step();  // 0.1 s
  EXPECT_EQ(s->getPosition(), up);
  EXPECT_EQ(play_test::effectGains(*env.audio, EWGroundStab::kOutSound), std::vector<float>{0.4f});
  env.h.step(60);  // 1.1 s: still up
  EXPECT_EQ(s->getPosition(), up);
  env.h.step(6);  // 1.2 s: down
  EXPECT_EQ(s->getPosition(), down);
  env.h.step(60);  // 2.2 s: the next cycle starts
  EXPECT_EQ(s->getPosition(), down);
  EXPECT_EQ(env.outs(), 1u);
  env.h.step(6);
  EXPECT_EQ(s->getPosition(), up);
  EXPECT_EQ(env.outs(), 2u);
}

TEST(EWGroundStabTest, OffScreenItRisesSilently) {
  SpikeEnv env;
  ASSERT_TRUE(env.game);
  EWGroundStab* spike = env.addSpike(Vec2(400, 0));  // world x 660
  spike->firstStartCrash();
  env.h.step(6);
  EXPECT_EQ(spike->getSpikeSprite()->getPosition(), spike->upPosition());
  EXPECT_EQ(env.outs(), 0u);
}

TEST(EWGroundStabTest, RidesOnItsBlockFromTheNextStep) {
  SpikeEnv env;
  ASSERT_TRUE(env.game);
  EWBlock* block = play_test::LevelEnv::blockAt(env.game, 1);
  EWGroundStab* spike = env.addSpike(Vec2(62, -20));
  spike->setAttachToNode(block);
  EXPECT_EQ(spike->getPosition(), Vec2(62, -20));
  env.h.step();
  EXPECT_EQ(spike->getPosition(), Vec2(60, 21.5f));
  EXPECT_EQ(spike->getFollowOffset(), Vec2(0, -21.5f));
  block->setPosition(70, -100);
  env.h.step();
  EXPECT_EQ(spike->getPosition(), Vec2(70, -78.5f));
  // A cycle puts it back on its place of entry; the same frame's step puts
  // it back on its block.
  spike->firstStartCrash();
  env.h.step();
  EXPECT_EQ(spike->getPosition(), Vec2(70, -78.5f));
  EXPECT_EQ(spike->getOriginalPosition(), Vec2(62, -20));

  EWGroundStab* loose = env.addSpike(Vec2(200, 5));
  env.h.stepSeconds(1);
  EXPECT_EQ(loose->getPosition(), Vec2(200, 5));
}

// 12 units exactly spares her, 11.9 kills, but only while input is on and
// the game is not over.
TEST(EWGroundStabTest, KillsWithinTwelveUnitsOfHerTestPoint) {
  struct Case {
    float distance;
    bool input;
    bool over;
    bool dies;
  };
  const Case cases[] = {{11.9f, true, false, true},
                        {12, true, false, false},
                        {0, false, false, false},
                        {0, true, true, false},
                        {0, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.distance << (c.input ? " input" : "") << (c.over ? " over" : ""));
    SpikeEnv env;
    ASSERT_TRUE(env.game);
    EWGroundStab* spike = env.addSpike(Vec2(100, 0));
    // Her test point, 13 units below her origin, c.distance to the right of
    // the spike's centre.
    const Vec2 centre = env.game->getLevelNode()->convertToNodeSpace(SpikeEnv::centre(spike));
    play_test::putHeroAt(env.game, centre + Vec2(c.distance, 13));
    env.game->setCanInteractGame(c.input);
    env.game->setIsGameOver(c.over);
    env.h.step();
    EXPECT_EQ(env.game->getHero()->getIsDead(), c.dies);
    EXPECT_EQ(env.h.log().count("die from stab"), c.dies ? 1u : 0u);
  }
}

// Switched off while up, it finishes its cycle down and stays down, silent
// and harmless; switched off while its delay runs, it never starts.
TEST(EWGroundStabTest, SwitchedOffItEndsDownForGood) {
  SpikeEnv env;
  ASSERT_TRUE(env.game);
  EWGroundStab* spike = env.addSpike(Vec2(100, 0));
  spike->firstStartCrash();
  env.h.step(30);
  spike->setIsActive(false);
  play_test::putHeroAt(env.game, env.game->getLevelNode()->convertToNodeSpace(
                                     SpikeEnv::centre(spike) + Vec2(0, 13)));
  env.h.stepSeconds(5);
  EXPECT_EQ(spike->getSpikeSprite()->getPosition(), spike->downPosition());
  EXPECT_EQ(spike->getSpikeSprite()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(env.outs(), 1u);
  EXPECT_FALSE(env.game->getHero()->getIsDead());

  EWGroundStab* waiting = env.addSpike(Vec2(150, 0), "delay:1,");
  waiting->firstStartCrash();
  env.h.step(30);
  waiting->setIsActive(false);
  env.h.stepSeconds(3);
  EXPECT_EQ(waiting->getSpikeSprite()->getPosition(), waiting->downPosition());
  EXPECT_EQ(env.outs(), 1u);
}

// The heroine leaving the block a spike rides on switches it off; the
// darkness taking that block carries the spike down with it.
TEST(EWGroundStabTest, LeavingItsBlockEndsItAndItFallsWithTheBlock) {
  play_test::LevelEnv env;
  EWGame* game =
      env.play({play_test::block(0, 0, "1"), play_test::block(40, 0, "2"),
                play_test::hazard("EWGroundStab", 41, -20, "delay:5,"),
                play_test::block(80, 0, "1"), play_test::block(120, 0, "2", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  auto* spike = dynamic_cast<EWGroundStab*>(game->getLevelNode()->getChildren().at(2));
  ASSERT_TRUE(spike);
  EWBlock* carrier = play_test::LevelEnv::blockAt(game, 1);
  ASSERT_EQ(spike->getAttachToNode(), carrier);
  EXPECT_EQ(spike->getLocalZOrder(), -1);
  EXPECT_EQ(spike->getPosition(), Vec2(40, 21.5f));
  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  env.h.stepSeconds(0.5);
  EXPECT_TRUE(spike->getIsActive());
  ASSERT_TRUE(game->colorButtonTappedAsType(1));
  EXPECT_FALSE(spike->getIsActive());
  // The darkness takes her first block 2 s after her first jump; it is
  // down and out of sight 0.8 s later.
  env.h.stepSeconds(3);
  EXPECT_FALSE(carrier->getBlockActive());
  EXPECT_EQ(spike->getPosition(), carrier->getPosition() + Vec2(0, 21.5f));
  EXPECT_LT(spike->getPositionY(), -100);
}

}  // namespace
