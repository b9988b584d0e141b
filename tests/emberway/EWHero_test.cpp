// The heroine: construction, facing, the stored last position, and death
// (once only, in mid-jump, and the revive offer after it).
#include "EWHero.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "EWBlock.h"
#include "EWGame.h"
#include "QFHelper.h"
#include "kite/Log.h"
#include "kite/Scene.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;

// Puts a heroine on a bare level inside a plain running scene, while the play layer stays outside
// that scene. playScene keeps the layer alive: without this reference, game would dangle once a
// step drains the factory's autorelease.
struct HeroStage {
  PlayEnv env;
  kite::RefPtr<kite::Scene> playScene;
  EWGame* game = nullptr;
  kite::Node* level = nullptr;
  EWHero* hero = nullptr;

  HeroStage() {
    playScene = EWGame::createScene();
    game = EWGame::getGame();
    kite::Scene* stage = env.h.runScene(kite::Scene::create());
    kite::Node* gameNode = kite::Node::create();
    stage->addChild(gameNode);
    // createScene() already gave the layer a game node and a heroine of its own; this call and
    // setHero() below replace them with the bare ones.
    game->setGameNode(gameNode);
    level = kite::Node::create();
    gameNode->addChild(level);
    hero = EWHero::create();
    level->addChild(hero);
    game->setHero(hero);
    game->setCanInteractGame(true);
    env.h.step();
  }
};

TEST(EWHeroTest, ConstructionGivesAHiddenBody) {
  PlayEnv env;
  EWHero* hero = EWHero::create();
  ASSERT_TRUE(hero);
  ASSERT_TRUE(hero->getSpriteBody());
  EXPECT_EQ(hero->getSpriteBody()->getParent(), hero);
  EXPECT_FALSE(hero->getSpriteBody()->isVisible());
  EXPECT_FALSE(hero->getIsDead());
  EXPECT_FALSE(hero->getDirIsRight());
  EXPECT_FALSE(hero->isUpdateScheduled());
}

TEST(EWHeroTest, FacingFollowsTheFlagNotThePreviousFacing) {
  PlayEnv env;
  EWHero* hero = EWHero::create();
  kite::Node* figure = kite::Node::create();
  figure->setScale(0.6f);
  hero->addChild(figure);
  hero->setAnimateNode(figure);
  struct Step {
    bool right;
    float scaleX;
  };
  // The repeats matter: from 0.6, false gives -0.6 and a second false must still give -0.6. Merely
  // negating the current scale would bring back 0.6 on that second step.
  const Step steps[] = {{false, -0.6f}, {false, -0.6f}, {true, 0.6f}, {true, 0.6f}, {false, -0.6f}};
  for (const Step& s : steps) {
    hero->turnRight(s.right);
    EXPECT_EQ(hero->getDirIsRight(), s.right);
    EXPECT_FLOAT_EQ(figure->getScaleX(), s.scaleX);
    EXPECT_FLOAT_EQ(figure->getScaleY(), 0.6f);
  }
}

TEST(EWHeroTest, LastPosTextRoundTripsInEveryLocale) {
  // A locale with a decimal comma, when the system has one, must not change
  // the text.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the storage the returned pointer refers
  // to.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  struct Case {
    kite::Vec2 pos;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0}, "0.00,0.00"},
      {{12.5f, -3.25f}, "12.50,-3.25"},
      {{-0.004f, 0.006f}, "-0.00,0.01"},
      // Halfway cases round to even, as the C library's "%.2f" does.
      {{0.125f, -0.001f}, "0.12,-0.00"},
      {{0.375f, -2.625f}, "0.38,-2.62"},
      {{-0.5f, 1234.567f}, "-0.50,1234.57"},
      {{100, 7.1f}, "100.00,7.10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EWHero::formatLastPos(c.pos), c.text);
    kite::Vec2 back;
    ASSERT_TRUE(EWHero::parseLastPos(c.text, back)) << c.text;
    // Rounding to two decimals loses up to 0.005, as 0.125 written as 0.12 does; 0.006 leaves a
    // little room for float error.
    EXPECT_NEAR(back.x, c.pos.x, 0.006) << c.text;
    EXPECT_NEAR(back.y, c.pos.y, 0.006) << c.text;
  }
  for (const char* bad : {"", "1.0", "1,0,", "a,b", "1.5;2", ",2"}) {
    // The 9,9 start value shows that a failed parse leaves the caller's position untouched, even
    // for "1,0," whose first two pieces are valid numbers.
    kite::Vec2 pos(9, 9);
    EXPECT_FALSE(EWHero::parseLastPos(bad, pos)) << bad;
    EXPECT_EQ(pos, kite::Vec2(9, 9)) << bad;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Two hits in one frame: one death, one stored position, one revive offer.
TEST(EWHeroTest, DiesOnceAndStoresTheLastBlockReached) {
  HeroStage s;
  QFHelper::getInstance()->setCurrentLevel(2);
  s.game->setHeroLastPos(kite::Vec2(76, 19.5f));
  // Her place of death differs from the last block position set above, so the stored text
  // 76.00,19.50 shows which of the two is saved; getDeadPos() keeps the other.
  s.hero->setPosition(90, 40);
  const size_t levelChildren = s.level->getChildrenCount();
  s.env.audio->clear();
  s.hero->die();
  s.hero->die();
  size_t puffs = 0;
  for (const kite::AudioCall& call : s.env.audio->callsNamed("playEffect"))
    if (call.file.find("disappear.mp3") != std::string::npos) {
      ++puffs;
      EXPECT_FLOAT_EQ(call.gain, 1.0f);
    }
  EXPECT_EQ(puffs, 1u);
  // Both calls write this line, so the count is 2; the once-only rule shows in the single puff
  // instead.
  EXPECT_EQ(s.env.h.log().count("hero die"), 2u);
  EXPECT_TRUE(s.hero->getIsDead());
  EXPECT_FALSE(s.hero->isVisible());
  EXPECT_FALSE(s.game->getCanInteractGame());
  EXPECT_EQ(s.hero->getDeadPos(), kite::Vec2(90, 40));
  EXPECT_TRUE(QFHelper::getInstance()->getSkipLevelOpen());
  EXPECT_EQ(kite::Settings::shared().getStringForKey(EWHero::lastPosKey(2)), "76.00,19.50");
  EXPECT_LE(s.level->getChildrenCount(), levelChildren + 1);  // at most one puff
  s.env.h.stepSeconds(0.3);
  // Without the video revive the failed complete page follows.
  EXPECT_FALSE(s.env.h.log().contains("show game com"));
  // The page is absent at 0.3 s and must have come exactly once by 0.5 s, which brackets its
  // delay.
  s.env.h.stepSeconds(0.2);
  EXPECT_EQ(s.env.h.log().count("show game com"), 1u);
  EXPECT_FLOAT_EQ(s.hero->getScale(), 0);
}

// Death in mid-jump: no landing, the target's dip stops, no visit.
TEST(EWHeroTest, DeathInMidJumpNeverLands) {
  HeroStage s;
  EWBlock* target = EWBlock::create();
  target->setPosition(38, 0);
  s.level->addChild(target);
  s.hero->setPosition(0, 19);
  target->willLand();
  // Checked first, because the later check that death stopped the dip would also pass for one that
  // never began.
  ASSERT_TRUE(target->getActionByTag(EWBlock::kTagBlockDip));
  s.env.h.stepSeconds(0.1);
  s.hero->die();
  EXPECT_EQ(s.hero->getNextStandingBlock(), nullptr);
  EXPECT_FALSE(target->getActionByTag(EWBlock::kTagBlockDip));
  // Gives a landing left pending after her death time to show in the two checks below.
  s.env.h.stepSeconds(0.5);
  EXPECT_EQ(s.hero->getStandingBlock(), nullptr);
  EXPECT_EQ(s.game->getHeroHasBeenOnBlocks().size(), 0u);
}

}  // namespace
