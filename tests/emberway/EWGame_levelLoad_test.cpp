// Level loading: the level file's vocabulary as the play layer reads it
// (classes, tags, properties, name parameters), the ordered path and collapse
// interval, the placement rules, the refused files, the title timeline, the
// last-death marker and the demo levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWCrashingBoom.h"
#include "EWFallingBoom.h"
#include "EWGame.h"
#include "EWGroundStab.h"
#include "QFLoaderLibrary.h"
#include "QFO.h"
#include "QFTrigger.h"
#include "kite/Log.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneReader.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using play_test::block;
using play_test::level;
using play_test::LevelEnv;
using play_test::PlayEnv;
using play_test::rootMarker;

// Takes either trace as proof: a bridge message holding the quoted method name, or the log line.
// The quotes are part of the search text, so a longer method name containing the same word does
// not match.
bool homePageOpened(const kite::LogCapture& log) {
  for (const std::string& text : kite::PlatformChannel::shared().sent())
    if (text.find("\"ShowFullScreenAd\"") != std::string::npos) return true;
  return log.contains("openBeforeGameUI");
}

// The level lists eleven root children, and the checks below address them by their index in that
// list: 0 and 1 are markers, 2, 4 and 10 are blocks, 3, 5 and 6 are hazards, 7 is the trigger.
TEST(EWGameLevelLoadTest, FixtureLevelBuildsItsClassesAndFillsTheOrderedPath) {
  LevelEnv env;
  EWGame* game = env.load(level({
      rootMarker(EWGame::kTagOrderedPath),
      rootMarker(EWGame::kTagCollapseInterval, 0.5f),
      block(0, 0, "1"),
      "{\"kind\": \"sprite\", \"class\": \"EWGroundStab\", \"name\": \"delay:1.5,\", "
      "\"position\": [2, -25]}",
      block(60, 10, "2", EWBlock::kTagArrowLeft),
      "{\"kind\": \"sprite\", \"class\": \"EWCrashingBoom\", \"position\": [56, 44]}",
      "{\"kind\": \"sprite\", \"class\": \"EWFallingBoom\", \"position\": [90, 80]}",
      "{\"kind\": \"sprite\", \"class\": \"QFTrigger\", \"name\": \"t:showDialog,delay:0.5,\", "
      "\"properties\": [{\"name\": \"pString\", \"type\": \"text\", \"value\": \"a//b\"}]}",
      "{\"kind\": \"node\", \"class\": \"QFO\"}",
      "{\"kind\": \"sprite\"}",
      block(120, 20, "1", EWBlock::kTagGoal),
  }));
  ASSERT_TRUE(game);
  kite::Node* root = game->getLevelNode();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getParent(), game->getGameNode());
  EXPECT_EQ(game->getGameNode()->getPosition(), kite::Vec2(20, -20));

  const auto& kids = root->getChildren();
  // Markers and the classless sprite stay in the tree as children, so the count is eleven and an
  // index here equals the place in the file. The later checks rely on that.
  ASSERT_EQ(kids.size(), 11u);
  // Asserted, not just expected, because the next line uses a static_cast on the same child.
  ASSERT_TRUE(dynamic_cast<EWBlock*>(kids.at(2)));
  EXPECT_EQ(static_cast<EWBlock*>(kids.at(2))->getType(), "1");
  EXPECT_EQ(static_cast<EWBlock*>(kids.at(4))->getType(), "2");
  EXPECT_TRUE(dynamic_cast<EWGroundStab*>(kids.at(3)));
  // Parameters travel in the node name as key, value and closing comma: "delay:1.5," read with
  // "delay:" and "," gives "1.5".
  EXPECT_EQ(QFHelper::findPropertyFrom(kids.at(3)->getName(), "delay:", ","), "1.5");
  EXPECT_EQ(kids.at(4)->getTag(), EWBlock::kTagArrowLeft);
  EXPECT_TRUE(dynamic_cast<EWCrashingBoom*>(kids.at(5)));
  EXPECT_TRUE(dynamic_cast<EWFallingBoom*>(kids.at(6)));
  ASSERT_TRUE(dynamic_cast<QFTrigger*>(kids.at(7)));
  EXPECT_EQ(QFHelper::findPropertyFrom(kids.at(7)->getName(), "t:", ","), "showDialog");
  // A key that the name does not hold reads as an empty string, not as an error.
  EXPECT_EQ(QFHelper::findPropertyFrom(kids.at(7)->getName(), "tm:", ","), "");
  EXPECT_TRUE(dynamic_cast<QFO*>(kids.at(8)));
  EXPECT_FALSE(dynamic_cast<EWBlock*>(kids.at(9)));  // decoration
  EXPECT_EQ(kids.at(10)->getTag(), EWBlock::kTagGoal);
  // The cube is a child that the start block cannot do without: the refused files below include
  // one whose first block lacks it.
  EXPECT_TRUE(kids.at(2)->getChildByTag(EWBlock::kTagCube));

  // The path keeps file order and takes blocks only: children 2, 4 and 10 become entries 0, 1 and
  // 2, skipping the hazards between them.
  ASSERT_EQ(game->getOrderedBlocks().size(), 3u);
  EXPECT_EQ(game->getOrderedBlocks().at(0), kids.at(2));
  EXPECT_EQ(game->getOrderedBlocks().at(2), kids.at(10));
  // The count is one less than the number of blocks, so the three blocks here give 2.
  EXPECT_EQ(game->getLevelBlockCount(), 2);
  EXPECT_FLOAT_EQ(game->getCollapseInterval(), 0.5f);
  // The penalty follows the collapse interval, so the one marker value of 0.5 sets both.
  EXPECT_FLOAT_EQ(game->getWrongTapPenalty(), 0.5f);
  // Spikes are drawn behind the blocks.
  EXPECT_EQ(kids.at(3)->getLocalZOrder(), -1);
}

// One row of root markers with the outcome expected of them. The interval is compared with both
// the collapse interval and the wrong tap penalty; ordered decides whether the path holds both
// blocks or none.
struct VocabularyCase {
  const char* what;
  std::vector<std::string> markers;
  float interval;
  bool ordered;
};

TEST(EWGameLevelLoadTest, RootMarkersSetTheIntervalAndTheOrderedPath) {
  // A marker value must be above zero to count: -2 and 0 both leave the interval at 1.0, the same
  // as having no marker. The last row shows that the ordered path marker is known by its tag, even
  // on a sprite.
  const VocabularyCase cases[] = {
      {"no markers", {}, 1.0f, false},
      {"interval 0.5", {rootMarker(EWGame::kTagCollapseInterval, 0.5f)}, 0.5f, false},
      {"interval -2", {rootMarker(EWGame::kTagCollapseInterval, -2)}, 1.0f, false},
      {"interval 0", {rootMarker(EWGame::kTagCollapseInterval, 0)}, 1.0f, false},
      {"decoration sprite as ordered marker",
       {rootMarker(EWGame::kTagOrderedPath, 0, "sprite")},
       1.0f,
       true},
  };
  for (const VocabularyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new environment for each row keeps one row's interval or path from reaching the next.
    LevelEnv env;
    std::vector<std::string> children = c.markers;
    children.push_back(block(0, 0, "1"));
    children.push_back(block(60, 0, "2"));
    EWGame* game = env.load(level(children));
    ASSERT_TRUE(game && game->getLevelNode());
    EXPECT_FLOAT_EQ(game->getCollapseInterval(), c.interval);
    EXPECT_FLOAT_EQ(game->getWrongTapPenalty(), c.interval);
    // Without the marker the path stays empty although both blocks were loaded, so an empty path
    // does not mean an empty level.
    EXPECT_EQ(game->getOrderedBlocks().size(), c.ordered ? 2u : 0u);
  }
}

// The tags only tell the hazards apart in the results. All five hazards lie around the block at
// (0, 0), at offsets chosen to fall on either side of the rules.
TEST(EWGameLevelLoadTest, SpikesAndStonesNearABlockFollowThePlacementRules) {
  LevelEnv env;
  EWGame* game = env.load(level({
      block(0, 0, "1"),
      block(200, 0, "2"),
      "{\"kind\": \"sprite\", \"class\": \"EWGroundStab\", \"tag\": 1, \"position\": [-2, -25]}",
      "{\"kind\": \"sprite\", \"class\": \"EWGroundStab\", \"tag\": 2, \"position\": [4, -10]}",
      "{\"kind\": \"sprite\", \"class\": \"EWCrashingBoom\", \"tag\": 3, \"position\": [4, 33.75]}",
      "{\"kind\": \"sprite\", \"class\": \"EWCrashingBoom\", \"tag\": 4, \"position\": [0, 36]}",
      "{\"kind\": \"sprite\", \"class\": \"EWGroundStab\", \"tag\": 5, \"position\": [1, 29.5]}",
  }));
  ASSERT_TRUE(game && game->getLevelNode());
  // Tag 1 at (-2, -25) and tag 5 at (1, 29.5) are accepted, one below and one above the block. Tag
  // 2 at (4, -10) is refused. The results come in file order, which the two index checks need.
  const std::vector<EWGroundStab*> stabs = game->findNearbyAvailableStabs(kite::Vec2(0, 0));
  ASSERT_EQ(stabs.size(), 2u);
  EXPECT_EQ(stabs[0]->getTag(), 1);
  EXPECT_EQ(stabs[1]->getTag(), 5);
  // Tag 3 is 33.75 above the block and counts although it is 4 off to the side; tag 4 is straight
  // above, but 36 is too high.
  const std::vector<EWCrashingBoom*> booms = game->findNearbyAvailableCrashBoom(kite::Vec2(0, 0));
  ASSERT_EQ(booms.size(), 1u);
  EXPECT_EQ(booms[0]->getTag(), 3);
  // The search depends on the position passed in: the second block is 200 away from the hazards,
  // so it gets an empty list.
  EXPECT_TRUE(game->findNearbyAvailableStabs(kite::Vec2(200, 0)).empty());
}

TEST(EWGameLevelLoadTest, MissingFileAndFileWithoutABlockLeaveTheLevelUnloaded) {
  struct Case {
    const char* what;
    const char* file;  // null: no level file at all
    const char* logged;
  };
  // Each row stops the load for a different reason, told apart by the logged text. The last file
  // has two blocks, so it gets past the block check and is refused for the missing cube.
  const Case cases[] = {
      {"missing file", nullptr, "could not be read"},
      {"no block",
       "{\"version\": 1, \"root\": {\"kind\": \"node\", \"children\": ["
       "{\"kind\": \"sprite\"}]}}",
       "has no active block"},
      {"start block without its cube",
       "{\"version\": 1, \"root\": {\"kind\": \"node\", \"children\": ["
       "{\"kind\": \"node\", \"class\": \"EWBlock\"}, {\"kind\": \"node\", \"class\": "
       "\"EWBlock\", \"position\": [60, 0]}]}}",
       "has no cube"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelEnv env;
    // A name that no demo file has.
    env.h.writeResource("lv.plist", play_test::plistOfStrings({"missing_fixture"}));
    // The reset follows the writing of the list, so a helper created afterwards finds the
    // one-level list. It also has to precede the skip flag, which is set on the helper used for
    // this run.
    QFHelper::resetForTesting();
    if (c.file) env.h.writeResource("level_missing_fixture.scene", c.file);
    // Capture starts before the scene runs, because the refusal is logged while the scene is
    // starting.
    kite::LogCapture log;
    // Skipping the title makes the load happen as the scene starts, so the log can be checked
    // without stepping time.
    QFHelper::getInstance()->setSkipLevelOpen(true);
    PlayEnv::setLevel(0);
    env.h.runScene(EWGame::createScene());
    EWGame* game = EWGame::getGame();
    ASSERT_TRUE(game);
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(game->getLevelNode(), nullptr);
    EXPECT_TRUE(homePageOpened(log));
    // After a good load the heroine shows and lands within 0.8 + 0.5 = 1.3 s. Three seconds would
    // therefore reveal a start that was still scheduled after the refusal.
    env.h.stepSeconds(3);
    EXPECT_FALSE(game->getCanInteractGame());
    // Passes both when there is no heroine and when she exists but is hidden.
    EXPECT_FALSE(game->getHero() && game->getHero()->isVisible());
  }
}

// Title 1.8 s, then the file; 0.8 s later the heroine shows, 0.5 s later
// she has landed and taps count.
TEST(EWGameLevelLoadTest, TitleThenLevelThenHeroineOnTheFirstBlock) {
  LevelEnv env;
  env.h.writeResource("level_1.scene", level({block(0, 0, "1"), block(60, 0, "2")}));
  PlayEnv::setLevel(0);
  env.h.runScene(EWGame::createScene());
  EWGame* game = EWGame::getGame();
  ASSERT_TRUE(game);
  // Stops 0.1 s short of the 1.8 s title, so the level must not be there yet.
  env.h.stepSeconds(1.7);
  EXPECT_EQ(game->getLevelNode(), nullptr);
  // The clock is now at 1.9 s, just past the title. The load happened at about 1.8 s, and the
  // heroine's delay counts from there.
  env.h.stepSeconds(0.2);
  ASSERT_TRUE(game->getLevelNode());
  EXPECT_FALSE(game->getHero()->isVisible());
  // 2.57 s in total, just before 1.8 + 0.8 = 2.6 s.
  env.h.stepSeconds(0.67);
  EXPECT_FALSE(game->getHero()->isVisible());
  // 2.75 s in total: she is visible, but her landing at about 3.1 s is still ahead, so taps must
  // be refused.
  env.h.stepSeconds(0.18);
  EXPECT_TRUE(game->getHero()->isVisible());
  EXPECT_FALSE(game->getCanInteractGame());
  // 3.35 s in total, past the landing.
  env.h.stepSeconds(0.6);
  EXPECT_TRUE(game->getCanInteractGame());
  // The file is matched by substring, so a folder in front of the sound's name does not matter.
  bool sounded = false;
  for (const kite::AudioCall& call : env.audio->callsNamed("playEffect"))
    sounded = sounded || call.file.find("disappear.mp3") != std::string::npos;
  EXPECT_TRUE(sounded);
}

// One stored position and the marker expected from it. The field at is compared only when shown is
// true.
struct MarkerCase {
  const char* what;
  const char* stored;
  int passed;
  bool shown;
  kite::Vec2 at;
  int soulTimes;  // the count of readable stored positions afterwards
};

TEST(EWGameLevelLoadTest, LastDeathMarkerSnapsToANearBlock) {
  // The marker sits at (-2, +12) from its anchor. Stored (12, 40.5) is 7.5 from the block at (12,
  // 48), so the block is the anchor and gives (10, 60). Stored (12, 37) is 11 away, so the stored
  // point itself is the anchor and gives (10, 49).
  const MarkerCase cases[] = {
      {"snapped to the block at (12, 48)", "12.00,40.50", 0, true, kite::Vec2(10, 60), 1},
      {"no block within 10", "12.00,20.00", 0, true, kite::Vec2(10, 32), 1},
      {"block 11 units away", "12.00,37.00", 0, true, kite::Vec2(10, 49), 1},
      {"passed level", "12.00,40.50", 1, false, kite::Vec2(), 0},
      {"too short", "12", 0, false, kite::Vec2(), 0},
      {"one piece", "12.00", 0, false, kite::Vec2(), 0},
      // Two pieces are counted before the numbers are read.
      {"second piece not a number", "12,abc", 0, false, kite::Vec2(), 1},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.what);
    LevelEnv env;
    // The position and the pass count go in before the load, so that the whole of loading sees
    // them.
    kite::Settings::shared().setStringForKey(EWHero::lastPosKey(0), c.stored);
    if (c.passed) QFHelper::getInstance()->changeCountOfThings(EWGame::levelRateKey(0), c.passed);
    // The start block is far off at x = -200, which leaves the second block as the only one the
    // marker can snap to.
    EWGame* game = env.load(level({block(-200, 0, "1"), block(12, 48, "2")}));
    ASSERT_TRUE(game && game->getLevelNode());
    env.h.stepSeconds(1.0);
    ASSERT_EQ(game->getLastDeathMarker() != nullptr, c.shown);
    // For "12,abc" the count rises to 1 while no marker appears, so the count alone does not prove
    // that a marker was shown. A passed level leaves it at 0.
    EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(EWGame::kKeySoulTimes), c.soulTimes);
    if (c.shown) {
      EXPECT_EQ(game->getLastDeathMarker()->getParent(), game->getLevelNode());
      EXPECT_NEAR(game->getLastDeathMarker()->getPosition().x, c.at.x, 1e-3);
      EXPECT_NEAR(game->getLastDeathMarker()->getPosition().y, c.at.y, 1e-3);
    }
  }
}

// From the 11th readable stored position on, the marker shows the other
// image.
TEST(EWGameLevelLoadTest, LastDeathMarkerImageFromTheEleventhPosition) {
  // The load itself adds one to the count: 9 becomes 10 and keeps the usual image, 10 becomes 11
  // and switches.
  const struct {
    int before;
    const char* image;
  } cases[] = {{9, "wisp_last.png"}, {10, "wisp_last_now.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    LevelEnv env;
    kite::Settings::shared().setStringForKey(EWHero::lastPosKey(0), "12.00,40.50");
    QFHelper::getInstance()->changeCountOfThings(EWGame::kKeySoulTimes, c.before);
    EWGame* game = env.load(level({block(-200, 0, "1"), block(12, 48, "2")}));
    ASSERT_TRUE(game && game->getLevelNode());
    env.h.stepSeconds(1.0);
    ASSERT_TRUE(game->getLastDeathMarker());
    // Compares texture objects, not file names, so it relies on the shared cache returning the
    // same texture for the same image.
    EXPECT_EQ(game->getLastDeathMarker()->getTexture(),
              kite::TextureCache::shared().addImage(c.image));
  }
}

// Every level of the demo list reads cleanly and loads with at least two
// blocks and a goal block.
TEST(EWGameLevelLoadTest, EveryDemoLevelLoads) {
  PlayEnv env;
  // The reader below looks up classes in the shared library, so they have to be registered before
  // the first file is read.
  setupQFLoaderLibrary();
  const std::vector<std::string> levels = QFHelper::getInstance()->getLevels();
  // Guards the loop: with an empty list it would check nothing and still pass.
  ASSERT_GE(levels.size(), 5u);
  for (size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i]);
    // Reads the file directly first, since this gives access to the reader's error count. The game
    // then loads the same level in its own way.
    kite::RefPtr<kite::SceneReader> reader =
        kite::SceneReader::create(kite::NodeLoaderLibrary::shared());
    ASSERT_TRUE(reader->read(levels[i]));
    EXPECT_EQ(reader->getErrorCount(), 0u);

    QFHelper::getInstance()->setSkipLevelOpen(true);
    PlayEnv::setLevel(static_cast<int>(i));
    env.h.runScene(EWGame::createScene());
    EWGame* game = EWGame::getGame();
    ASSERT_TRUE(game && game->getLevelNode());
    // The count is one less than the number of blocks, so 1 stands for two blocks.
    EXPECT_GE(game->getLevelBlockCount(), 1);
    EXPECT_TRUE(game->getLevelNode()->getChildByTag<EWBlock>(EWBlock::kTagGoal));
    // Longer than the 1.3 s that the heroine needs to show and land.
    env.h.stepSeconds(1.5);
    EXPECT_TRUE(game->getCanInteractGame());
  }
}

// A second load keeps nothing of the first: counts, the darkness, the jump
// target, the interval, and the first load's placement of the heroine.
TEST(EWGameLevelLoadTest, SecondLoadStartsTheAttemptAfresh) {
  LevelEnv env;
  EWGame* game =
      env.play({rootMarker(EWGame::kTagCollapseInterval, 0.5f), block(0, 0, "1"), block(38, 0, "2"),
                block(76, 0, "1"), block(114, 0, "2", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  // Type 2 is the type of the next block at x = 38, so this tap is a correct one and starts a
  // jump.
  ASSERT_TRUE(game->colorButtonTappedAsType(2));
  env.h.stepSeconds(0.4);
  // These asserts make sure there is something to forget: a counted jump and an interval other
  // than the default 1.0.
  ASSERT_EQ(game->getJumpCount(), 1);
  ASSERT_FLOAT_EQ(game->getCollapseInterval(), 0.5f);
  // Held, so that a new level node cannot reuse its address.
  kite::Node* firstLevel = game->getLevelNode();
  firstLevel->retain();

  // The new file has no interval marker, so an interval still at 0.5 after the load would be left
  // over from the first level.
  env.h.writeResource("level_1.scene",
                      level({block(0, 0, "2"), block(38, 0, "1"), block(76, 0, "2")}));
  // Drops the first level's sounds, so that the effect count at the end covers the reloads alone.
  env.audio->clear();
  // Loads twice, 0.3 s apart. The first call's placement of the heroine is due after 0.8 s, so it
  // is still pending when the second call has to cancel it.
  game->loadLevelFile("level_1");
  env.h.stepSeconds(0.3);
  game->loadLevelFile("level_1");
  ASSERT_TRUE(game->getLevelNode());
  EXPECT_NE(game->getLevelNode(), firstLevel);
  EXPECT_EQ(firstLevel->getParent(), nullptr);
  // Gives back the reference taken above, after the last use of the pointer.
  firstLevel->release();
  EXPECT_EQ(game->getGameNode()->getChildrenCount(), 2u);  // the level and the heroine
  EXPECT_EQ(game->getLevelBlockCount(), 2);
  EXPECT_EQ(game->getJumpCount(), 0);
  EXPECT_EQ(game->getTargetBlock(), nullptr);
  EXPECT_FLOAT_EQ(game->getCollapseInterval(), 1.0f);
  EXPECT_FLOAT_EQ(game->getWrongTapPenalty(), 1.0f);
  EXPECT_FALSE(game->getDarknessStarted());
  EXPECT_TRUE(game->getHeroHasBeenOnBlocks().empty());
  EXPECT_FALSE(game->getCanInteractGame());

  // Only the last load places her: one landing puff sound, on its start block.
  env.h.stepSeconds(1.5);
  // Exactly one: a second puff would mean that the placement from the earlier call had also run.
  EXPECT_EQ(env.effects("disappear.mp3"), 1u);
  EXPECT_EQ(game->getHero()->getStandingBlock(), LevelEnv::blockAt(game, 0));
  EXPECT_TRUE(game->getCanInteractGame());
}

}  // namespace
