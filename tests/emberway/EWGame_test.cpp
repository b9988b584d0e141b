// The play layer: its scene, the process-wide pointer, construction values,
// the time thresholds of "times.plist", the title-skip after a death and the
// once-only steps of its entry into the running scene.
#include "EWGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWHero.h"
#include "QFLoaderLibrary.h"
#include "VisibleRect.h"
#include "kite/Log.h"
#include "kite/Physics.h"
#include "kite/PlatformChannel.h"
#include "kite/Settings.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;
using play_test::plistOfStrings;

// Opening the home page asks the platform for a full-screen ad.
size_t homePageOpenings() {
  size_t count = 0;
  for (const std::string& text : kite::PlatformChannel::shared().sent())
    if (text.find("\"ShowFullScreenAd\"") != std::string::npos) ++count;
  return count;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(EWGameTest, SceneHasGravityAndHoldsTheNewPlayLayer) {
  PlayEnv env;
  kite::Scene* scene = EWGame::createScene();
  ASSERT_TRUE(scene);
  ASSERT_TRUE(scene->getPhysicsWorld());
  EXPECT_EQ(scene->getPhysicsWorld()->getGravity(), kite::Vec2(0, -98));
  EWGame* game = EWGame::getGame();
  ASSERT_TRUE(game);
  EXPECT_EQ(game->getParent(), scene);
  EXPECT_EQ(scene->getChildrenCount(), 1u);
}

// The pointer names the newest layer; an older layer going away leaves it,
// the newest one going away clears it, so nothing reaches a freed layer.
TEST(EWGameTest, GetGameIsNullOnceTheNewestLayerIsReleased) {
  PlayEnv env;
  kite::RefPtr<kite::Scene> first(EWGame::createScene());
  EWGame* firstLayer = EWGame::getGame();
  kite::RefPtr<kite::Scene> second(EWGame::createScene());
  EWGame* secondLayer = EWGame::getGame();
  ASSERT_TRUE(firstLayer && secondLayer);
  EXPECT_NE(firstLayer, secondLayer);
  env.h.step();  // the factories' autoreleases are drained

  first.reset();
  EXPECT_EQ(EWGame::getGame(), secondLayer);
  second.reset();
  EXPECT_EQ(EWGame::getGame(), nullptr);
}

TEST(EWGameTest, GetGameIsNullAfterTheRunningPlaySceneIsReplaced) {
  PlayEnv env;
  env.h.runScene(EWGame::createScene());
  ASSERT_TRUE(EWGame::getGame());
  env.h.runScene(kite::Scene::create());
  env.h.step();
  EXPECT_EQ(EWGame::getGame(), nullptr);
}

TEST(EWGameTest, ConstructionAndInitialisationValues) {
  PlayEnv env;
  ASSERT_TRUE(EWGame::createScene());
  const EWGame* game = EWGame::getGame();
  ASSERT_TRUE(game);
  EXPECT_FLOAT_EQ(game->getHp(), 0.5f);
  EXPECT_FALSE(game->getHasEntered());
  EXPECT_FALSE(game->getCanInteractGame());
  EXPECT_TRUE(game->getIsCameraFollowingHero());
  EXPECT_FALSE(game->getShouldEnterHomeFirst());
  EXPECT_FALSE(game->getIsGameOver());
  EXPECT_EQ(game->getTapSeq(), "");
  EXPECT_TRUE(game->getDialogs().empty());
  EXPECT_TRUE(game->getHeroHasBeenOnBlocks().empty());
  EXPECT_EQ(game->getSaveBlock(), nullptr);
  EXPECT_EQ(game->getHeroLastPos(), kite::Vec2(0, 0));
}

// Entry n of "times.plist" belongs to level n - 1; anything that is not two
// pieces keeps 1.0 and 3.0. Empty pieces between commas are dropped.
TEST(EWGameTest, TimeThresholdsForTheCurrentLevel) {
  const std::vector<std::string> five = {"0,0", "2.5,4", "5,6", "7,8.25", "9,10"};
  const struct {
    const char* name;
    std::vector<std::string> entries;
    int level;
    float t1, t2;
    bool logged;  // a bad entry is named in one log line
  } cases[] = {
      {"first level, entry 1", five, 0, 2.5f, 4.0f, false},
      {"fourth level, last entry", five, 3, 9.0f, 10.0f, false},
      {"level past the list", five, 4, 1.0f, 3.0f, false},
      {"entry 0 is never read", {"100,200"}, 0, 1.0f, 3.0f, false},
      {"one number", {"0,0", "2.5"}, 0, 1.0f, 3.0f, true},
      {"three numbers", {"0,0", "1,2,3"}, 0, 1.0f, 3.0f, true},
      {"two commas count as one", {"0,0", "2.5,,4"}, 0, 2.5f, 4.0f, false},
      {"blanks around the numbers", {"0,0", " 2.5 , +4"}, 0, 2.5f, 4.0f, false},
      {"not a number", {"0,0", "abc,4"}, 0, 1.0f, 3.0f, true},
      {"a number with a tail", {"0,0", "2.5s,4"}, 0, 1.0f, 3.0f, true},
      {"not finite", {"0,0", "nan,inf"}, 0, 1.0f, 3.0f, true},
      {"empty list", {}, 0, 1.0f, 3.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayEnv env;
    env.h.writeResource("times.plist", plistOfStrings(c.entries));
    PlayEnv::setLevel(c.level);
    kite::LogCapture log;
    ASSERT_TRUE(EWGame::createScene());
    EXPECT_FLOAT_EQ(EWGame::getGame()->getStarTime1(), c.t1);
    EXPECT_FLOAT_EQ(EWGame::getGame()->getStarTime2(), c.t2);
    EXPECT_EQ(log.contains("\"times.plist\" entry 1"), c.logged);
  }
}

TEST(EWGameTest, TimeThresholdsOfTheShippedList) {
  PlayEnv env;
  ASSERT_TRUE(EWGame::createScene());
  EXPECT_FLOAT_EQ(EWGame::getGame()->getStarTime1(), 8.0f);
  EXPECT_FLOAT_EQ(EWGame::getGame()->getStarTime2(), 14.0f);
}

TEST(EWGameTest, TimeThresholdsFileWhoseRootIsNotAListKeepsTheDefaults) {
  PlayEnv env;
  env.h.writeResource(
      "times.plist",
      "<plist version=\"1.0\"><dict><key>a</key><string>2,4</string></dict></plist>");
  ASSERT_TRUE(EWGame::createScene());
  EXPECT_FLOAT_EQ(EWGame::getGame()->getStarTime1(), 1.0f);
  EXPECT_FLOAT_EQ(EWGame::getGame()->getStarTime2(), 3.0f);
}

// After a death the next play scene loads its level at once, without the
// title, and clears the flag so the scene after it shows the title again.
TEST(EWGameTest, SkipLevelOpenLoadsTheLevelAtOnceAndClearsTheFlag) {
  const struct {
    bool skip;
    bool titleShown;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skip ? "after a death" : "normal start");
    PlayEnv env;
    setupQFLoaderLibrary();  // the level classes, as the launch step registers them
    env.useLevelCount(6);
    PlayEnv::setLevel(2);
    QFHelper::getInstance()->setSkipLevelOpen(c.skip);
    ASSERT_TRUE(EWGame::createScene());
    EXPECT_FALSE(QFHelper::getInstance()->getSkipLevelOpen());
    // The title delays the level file; without it the level stands at once.
    ASSERT_TRUE(EWGame::getGame());
    EXPECT_EQ(EWGame::getGame()->getLevelNode() == nullptr, c.titleShown);

    ASSERT_TRUE(EWGame::createScene());
    ASSERT_TRUE(EWGame::getGame());
    EXPECT_EQ(EWGame::getGame()->getLevelNode(), nullptr);
  }
}

std::vector<std::string> bridgeMessagesOfEntry(int attempts, int level) {
  return {
      R"({"calling_method_name":"reportScore","calling_method_params":{"attempts":")" +
          std::to_string(attempts) + R"("}})",
      R"({"calling_method_name":"logInUmeng","calling_method_params":{"event":"playLevel","sub":")" +
          std::to_string(level + 1) + R"("}})"};
}

// The entry steps run once per layer: a later entry only opens the home
// page. A layer made for the home page counts "atps" but no level attempt.
TEST(EWGameTest, FirstEntryCountsReportsAndStoresOnceOnly) {
  const struct {
    bool homeFirst;
    int attemptsOfLevel;
    size_t homeOpened;
  } cases[] = {{false, 1, 0}, {true, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.homeFirst ? "home first" : "straight into the level");
    PlayEnv env;
    env.h.writeResource("bgm_01.mp3", "music");
    env.useLevelCount(6);
    PlayEnv::setLevel(2);
    QFHelper* helper = QFHelper::getInstance();
    kite::Scene* scene = EWGame::createScene();
    kite::RefPtr<EWGame> game(EWGame::getGame());
    ASSERT_TRUE(game);
    game->setShouldEnterHomeFirst(c.homeFirst);
    game->setPusDisTime(3);
    game->setWrongInputTimes(4);
    kite::PlatformChannel::shared().clearRecord();
    env.h.runScene(scene);

    EXPECT_TRUE(game->getHasEntered());
    EXPECT_EQ(helper->getCountOfThings(EWGame::kKeyAttempts), 1);
    EXPECT_EQ(helper->getCountOfThings(EWGame::levelAttemptsKey(2)), c.attemptsOfLevel);
    const auto& sent = kite::PlatformChannel::shared().sent();
    ASSERT_EQ(sent.size(), 2u + c.homeOpened);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2),
              bridgeMessagesOfEntry(1, 2));
    EXPECT_EQ(kite::Settings::shared().getIntegerForKey(QFHelper::kCurrentLevelKey, -1), 2);
    EXPECT_FLOAT_EQ(game->getPusDisTime(), 0);
    EXPECT_EQ(game->getWrongInputTimes(), 0);
    const auto music = env.audio->callsNamed("playMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(endsWith(music[0].file, "bgm_01.mp3"));
    EXPECT_TRUE(music[0].loop);
    EXPECT_EQ(homePageOpenings(), c.homeOpened);

    // The same layer entering again: only the home page opens.
    game->removeFromParentAndCleanup(false);
    scene->addChild(game.get());
    env.h.step();
    EXPECT_EQ(helper->getCountOfThings(EWGame::kKeyAttempts), 1);
    EXPECT_EQ(helper->getCountOfThings(EWGame::levelAttemptsKey(2)), c.attemptsOfLevel);
    EXPECT_EQ(kite::PlatformChannel::shared().sent().size(), 2u + c.homeOpened + 1);
    EXPECT_EQ(env.audio->callsNamed("playMusic").size(), 1u);
    EXPECT_EQ(homePageOpenings(), c.homeOpened + 1);
  }
}

TEST(EWGameTest, EveryPlaySceneCountsAnotherAttempt) {
  PlayEnv env;
  env.useLevelCount(6);
  PlayEnv::setLevel(4);
  env.h.runScene(EWGame::createScene());
  env.h.runScene(EWGame::createScene());
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(EWGame::kKeyAttempts), 2);
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(EWGame::levelAttemptsKey(4)), 2);
  const auto& sent = kite::PlatformChannel::shared().sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], bridgeMessagesOfEntry(2, 4)[0]);
}

// Levels 30, 60, 90 ... counted from 1 offer the rate prompt.
TEST(EWGameTest, RatePromptOnEveryThirtiethLevel) {
  const struct {
    int level;
    bool offered;
  } cases[] = {{0, false}, {28, false}, {29, true}, {30, false}, {59, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    PlayEnv env;
    env.useLevelCount(90);
    PlayEnv::setLevel(c.level);
    env.h.runScene(EWGame::createScene());
    EXPECT_EQ(QFHelper::getInstance()->getRateAlert() != nullptr, c.offered);
  }
}

// The named factory runs only the layer's own initialisation: nothing of the
// play is built and no per-frame step runs; the name is ignored.
TEST(EWGameTest, NamedFactoryBuildsNothing) {
  PlayEnv env;
  for (const char* name : {"", "level_3"}) {
    SCOPED_TRACE(name);
    kite::RefPtr<EWGame> game(EWGame::create(name));
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->isUpdateScheduled());
    EXPECT_EQ(game->getChildrenCount(), 0u);
    EXPECT_EQ(game->getHomeUI(), nullptr);
    EXPECT_EQ(game->getGameNode(), nullptr);
    EXPECT_EQ(game->getHero(), nullptr);
    EXPECT_FLOAT_EQ(game->getStarTime1(), 1.0f);
    EXPECT_FLOAT_EQ(game->getStarTime2(), 3.0f);
    EXPECT_EQ(game->getContentSize(), VisibleRect::getVisibleRect().size);
  }
  // The plain factory builds the layer.
  kite::RefPtr<EWGame> built(EWGame::create());
  ASSERT_TRUE(built);
  EXPECT_TRUE(built->isUpdateScheduled());
  EXPECT_TRUE(built->getHomeUI() && built->getGameNode() && built->getHero());
}

// The stored keys are the system's own texts: other screens and earlier
// versions of the game read them.
TEST(EWGameTest, StoredKeysOfThePlay) {
  const struct {
    std::string key, text;
  } keys[] = {
      {EWGame::kKeyAttempts, "atps"},          {EWGame::levelAttemptsKey(12), "attempt_lv_12"},
      {EWGame::levelRateKey(0), "lv_rate:0"},  {EWGame::kKeySoulTimes, "soulTimes"},
      {EWHero::lastPosKey(7), "lv_lastpos:7"},
  };
  for (const auto& k : keys) EXPECT_EQ(k.key, k.text);
}

}  // namespace
