// Waves: which layout lists the waves draw from, what a layout's marker,
// rock groups and enemies give, the speed-up from wave 3 on, the tutorial's
// pop-in, liner group tags, and layouts that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "NomObjectLiner.h"
#include "NomObjectNinja.h"
#include "NomWaveLayout.h"
#include "VisibleRect.h"
#include "enemy_fixture.h"
#include "kite/Random.h"

namespace {

using nom_test::EnemyEnv;

// Builds one JSON node. The extra text is pasted in as it is before the closing brace, so it has
// to begin with a comma.
std::string node(int tag, float x, float y, const std::string& extra = "") {
  return R"({"kind":"node","tag":)" + std::to_string(tag) + R"(,"position":[)" + std::to_string(x) +
         "," + std::to_string(y) + "]" + extra + "}";
}

// The marker carries the wave's settings in its placement: x is the length and y the delay, both
// in seconds. A rotation of 50 means that the layout's rocks are not used.
std::string marker(float length, float delay, bool rocks) {
  return node(NomWaveLayout::kTagMarker, length, delay, rocks ? "" : R"(,"rotation":50)");
}

// The tag selects the kind; the scale holds two separate factors, x for size and y for speed. As
// the tests below show, size 1 is 15 units and speed 1 is 200 units a second before any wave
// speed-up.
std::string enemy(int kind, float x, float y, float size, float speed) {
  return node(kind, x, y,
              R"(,"scale":[)" + std::to_string(size) + "," + std::to_string(speed) + "]");
}

// A corner group holding one shape of the given corners.
std::string group(int tag, std::initializer_list<kite::Vec2> corners) {
  std::string shape = R"({"kind":"node","children":[)";
  bool first = true;
  for (const kite::Vec2& c : corners) {
    // The comma goes before each corner but the first, as JSON allows none after the last.
    shape += (first ? "" : ",") + node(-1, c.x, c.y);
    first = false;
  }
  // The tail closes four levels: the shape's corner list, the shape, the group's list and the
  // group.
  return R"({"kind":"node","tag":)" + std::to_string(tag) + R"(,"children":[)" + shape + "]}]}";
}

std::string layout(const std::string& children) {
  return R"({"version":1,"root":{"kind":"node","children":[)" + children + "]}}";
}

struct WaveEnv : EnemyEnv {
  void write(const std::string& name, const std::string& children) {
    // The extension is added here, so tests pass the same bare name to this method and to
    // loadWaveFromFile.
    env.h.writeResource(name + ".scene", layout(children));
  }
  // The files the "wave N loads" lines name, in order.
  std::vector<std::string> loaded() {
    std::vector<std::string> names;
    for (const std::string& text : env.h.log().texts()) {
      const size_t at = text.find(" loads \"");
      if (at == std::string::npos) continue;
      // The searched text is 8 characters long including its opening quote, so this is the first
      // character of the name; the name runs up to the next quote.
      const size_t start = at + 8;
      names.push_back(text.substr(start, text.find('"', start) - start));
    }
    return names;
  }
  kite::Vec2 mapped(float x, float y) const {
    // Layouts use a 320 x 480 design space that is stretched over the visible area, each axis by
    // itself. (160, 600) becomes half the width and 1.25 times the height, which is above the top
    // edge.
    return kite::Vec2(x / 320 * VisibleRect::right().x, y / 480 * VisibleRect::top().y);
  }
};

TEST(NomGameWavesTest, WavesOneAndTwoDrawFromTheOpeningListLaterOnesFromTheMainList) {
  const std::set<std::string> opening = {"l4", "l5", "l1", "l7", "l9"};
  std::set<std::string> early, later;
  for (long seed : {1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L}) {
    WaveEnv e;
    // Fixed seeds give the same draws in each run, while eight of them spread the draws: 16 for
    // the first two waves and 80 for the later ones.
    kite::random::seed(seed);
    for (int wave = 1; wave <= 12; ++wave) e.game->nextWave();
    const std::vector<std::string> files = e.loaded();
    ASSERT_EQ(files.size(), 12u);
    // One file is logged per wave, so the first two names belong to waves 1 and 2 and the other
    // ten to waves 3 to 12.
    early.insert(files.begin(), files.begin() + 2);
    later.insert(files.begin() + 2, files.end());
    EXPECT_EQ(e.game->getWaveNumber(), 12);
  }
  for (const std::string& f : early) EXPECT_TRUE(opening.count(f)) << f;
  for (const std::string& f : later) {
    const std::vector<std::string>& main = NomWaveLayout::mainList();
    EXPECT_NE(std::find(main.begin(), main.end(), f), main.end()) << f;
  }
  // These two are on neither list, so no wave may draw them. The check after the loop covers l5,
  // which is on the opening list only.
  for (const char* never : {"l2", "l3"}) {
    EXPECT_FALSE(early.count(never)) << never;
    EXPECT_FALSE(later.count(never)) << never;
  }
  EXPECT_FALSE(later.count("l5"));
  // An even draw of 80 from 31 files would meet about 29 different ones, so 20 leaves ample room
  // for chance while a draw that favours a few files still fails.
  EXPECT_GE(later.size(), 20u);  // every file is drawn alike
}

TEST(NomGameWavesTest, TheListsAreTheGamesOwn) {
  EXPECT_EQ(NomWaveLayout::openingList(), (std::vector<std::string>{"l4", "l5", "l1", "l7", "l9"}));
  std::vector<std::string> main = {"l1", "l4"};
  // The numbers 6 to 34 give 29 names, which with l1 and l4 make the 31 checked below.
  for (int i = 6; i <= 34; ++i) main.push_back("l" + std::to_string(i));
  EXPECT_EQ(NomWaveLayout::mainList(), main);
  EXPECT_EQ(NomWaveLayout::mainList().size(), 31u);
  EXPECT_EQ(NomWaveLayout::tutorialList(),
            (std::vector<std::string>{"tut_1", "tut_2", "tut_3", "tut_4"}));
}

TEST(NomGameWavesTest, EveryShippedLayoutLoads) {
  WaveEnv e;
  for (const std::string& name : NomWaveLayout::allFiles()) {
    // Cleared for each layout, so that a message found below belongs to the one just loaded.
    e.env.h.log().clear();
    e.game->loadWaveFromFile(name);
    EXPECT_FALSE(e.env.h.log().contains("spawns nothing")) << name;
    EXPECT_FALSE(e.env.h.log().contains("no rock group")) << name;
    // No wave has been started, so the game still adds the early bonus to the marker's length; it
    // has to come off before the length itself is judged.
    const float length = e.game->getWaveDuration() - NomWaveLayout::kEarlyWaveBonus;
    EXPECT_TRUE(NomWaveLayout::isSoundLength(length)) << name;
    // Asks for both directions: tutorial layouts are longer than the limit and all others are not.
    // rfind with position 0 tests whether the name begins with the prefix.
    EXPECT_EQ(length > NomWaveLayout::kUntimedAbove, name.rfind("tut_", 0) == 0) << name;
  }
}

TEST(NomGameWavesTest, AnEarlyWaveLayoutsNinjaComesFromAboveAfterTheDelay) {
  WaveEnv e;
  e.write("probe", marker(20, 0.5f, false) + "," + enemy(3, 160, 600, 2, 0.5f));
  e.game->loadWaveFromFile("probe");
  // The marker's 20 s plus the early bonus of 2 s.
  EXPECT_FLOAT_EQ(e.game->getWaveDuration(), 22);
  EXPECT_FALSE(e.game->getWaveSpawned());
  // The delay runs as an action on the field, so nothing is on the list of enemies until it ends.
  EXPECT_GT(e.field()->getNumberOfRunningActions(), 0u);
  EXPECT_TRUE(e.game->getMovingObjs().empty());
  // The delay of 0.5 s takes 30 frames; one more makes sure the spawn has happened.
  e.step(31);
  EXPECT_TRUE(e.game->getWaveSpawned());
  ASSERT_EQ(e.game->getMovingObjs().size(), 1u);
  auto* ninja = dynamic_cast<NomObjectNinja*>(e.game->getMovingObjs().at(0));
  ASSERT_NE(ninja, nullptr);
  EXPECT_EQ(ninja->getParent(), e.field());
  EXPECT_EQ(ninja->getLocalZOrder(), 0);
  // Size 2 times 15 gives 30, and in the next checks speed 0.5 times 200 gives 100, pointing down.
  EXPECT_EQ(ninja->getMSize(), kite::Size(30, 30));
  EXPECT_FLOAT_EQ(ninja->getMaxHP(), 120);
  EXPECT_EQ(ninja->getOriginalSpeed(), kite::Vec2(0, -100));
  EXPECT_FLOAT_EQ(ninja->getNormalRotatingSpeedPerSecond(), 300);
  EXPECT_FALSE(ninja->getshouldContactWall());
  EXPECT_FLOAT_EQ(ninja->getScale(), 1);
  const kite::Vec2 place = e.mapped(160, 600);
  EXPECT_FLOAT_EQ(place.x, VisibleRect::right().x / 2);
  EXPECT_FLOAT_EQ(place.y, 1.25f * VisibleRect::top().y);
  EXPECT_NEAR(ninja->getPositionX(), place.x, 1e-3);
  // It has moved down for at most two physics steps since.
  EXPECT_NEAR(ninja->getPositionY(), place.y, 2 * 100.0f / 60 + 1e-3);
  EXPECT_NEAR(ninja->getPhysicsBody()->getVelocity().y, -100, 1e-3);
  // The number is 0 because the layout was loaded directly, without nextWave.
  EXPECT_TRUE(e.env.h.log().contains("wave 0 spawned 1 enemies"));
}

TEST(NomGameWavesTest, KindsSizesAndHpOfTheSpawn) {
  WaveEnv e;
  // Kinds 0 and 6 lie just outside the range of 1 to 5. They must be passed over without stopping
  // the others, which leaves five of seven.
  e.write("probe", marker(20, 0, false) + "," + enemy(1, 10, 600, 1, 1) + "," +
                       enemy(2, 20, 600, 1, 1) + "," + enemy(3, 30, 600, 1, 1) + "," +
                       enemy(4, 40, 600, 1, 1) + "," + enemy(5, 50, 600, 1.5f, 1) + "," +
                       enemy(0, 60, 600, 1, 1) + "," + enemy(6, 70, 600, 1, 1));
  e.game->loadWaveFromFile("probe");
  e.step(2);
  const kite::RefVector<NomObject> live = e.game->getMovingObjs();
  ASSERT_EQ(live.size(), 5u);
  for (size_t i = 0; i < live.size(); ++i) {
    EXPECT_EQ(live.at(i)->getKindNumber(), static_cast<int>(i) + 1);
    // Index 4 is kind 5, which has half the hit points of the others. Its larger size factor of
    // 1.5 does not raise them.
    EXPECT_FLOAT_EQ(live.at(i)->getMaxHP(), i == 4 ? 60 : 120);
  }
  EXPECT_EQ(live.at(4)->getMSize(), kite::Size(22.5f, 22.5f));
}

TEST(NomGameWavesTest, ALayoutBringsItsRocksUnlessItsMarkerIsTurnedBy50) {
  WaveEnv e;
  const std::string groups = group(10, {{0, 120}, {50, 170}, {0, 220}}) + "," +
                             group(11, {{320, 260}, {270, 310}, {320, 360}}) + "," +
                             group(13, {{130, 480}, {160, 445}, {190, 480}}) + "," +
                             group(12, {{60, 0}, {100, 45}, {140, 0}});
  e.write("rocky", marker(20, 0, true) + "," + groups);
  e.write("calm", marker(20, 0, false) + "," + groups);
  // The turned layout goes first, while there are no wave rocks yet, to show that it adds none
  // even though it holds the same groups.
  e.game->loadWaveFromFile("calm");
  EXPECT_TRUE(e.game->getRockWithTag(NomGameScene::kTagWaveRock).empty());
  e.game->loadWaveFromFile("rocky");
  const std::vector<NomRock*> rocks = e.game->getRockWithTag(NomGameScene::kTagWaveRock);
  ASSERT_EQ(rocks.size(), 4u);
  // Left, right, top, bottom, each mapped from the design space.
  const kite::Vec2 firsts[] = {e.mapped(0, 120), e.mapped(320, 260), e.mapped(130, 480),
                               e.mapped(60, 0)};
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(rocks[i]->getPoints().size(), 3u);
    EXPECT_EQ(rocks[i]->getPoints()[0], firsts[i]) << i;
  }
  // A turned marker leaves the rocks as they are.
  e.game->loadWaveFromFile("calm");
  // Still four: the turned layout has neither cleared the rocks of the one before nor added its
  // own.
  EXPECT_EQ(e.game->getRockWithTag(NomGameScene::kTagWaveRock).size(), 4u);
}

TEST(NomGameWavesTest, ALayoutThatCannotBeUsedSpawnsNothing) {
  struct Case {
    const char* what;
    const char* file;
    bool inTutorial;
    float duration;
  };
  // A layout that fails ends up with a duration of 0 in normal play, without the early bonus, but
  // with 1000 in the tutorial.
  const Case cases[] = {
      {"missing file", "no_such_wave", false, 0},
      {"no marker", "unmarked", false, 0},
      {"missing file in the tutorial", "no_such_wave", true, 1000},
      {"no marker in the tutorial", "unmarked", true, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveEnv e;
    // The enemy and the rock group are sound in themselves, so the missing marker is the only
    // thing that can keep them out.
    e.write("unmarked", enemy(1, 160, 600, 1, 1) + "," + group(10, {{0, 0}, {40, 40}, {0, 80}}));
    QFHelper::getInstance()->setIsInTut(c.inTutorial);
    // The field may have rocks of its own, so the count is compared with the one before rather
    // than with zero.
    const size_t rocks = e.game->getRocks().size();
    e.game->setWaveSpawned(false);
    e.env.h.log().clear();
    e.game->loadWaveFromFile(c.file);
    e.step(5);
    // The wave counts as spawned although it brought nothing; the flag was set to false above so
    // that this change can be seen.
    EXPECT_TRUE(e.game->getWaveSpawned());
    EXPECT_FLOAT_EQ(e.game->getWaveDuration(), c.duration);
    EXPECT_EQ(e.game->getRocks().size(), rocks);
    EXPECT_TRUE(e.game->getMovingObjs().empty());
    size_t lines = 0;
    for (const std::string& text : e.env.h.log().texts())
      lines += text.find("wave layout \"" + std::string(c.file) + "\"") != std::string::npos;
    EXPECT_EQ(lines, 1u);
  }
}

TEST(NomGameWavesTest, AMissingCornerGroupIsEmpty) {
  WaveEnv e;
  // Group 13, the top one, is left out. The other three still become rocks, and the missing one is
  // only logged.
  e.write("three", marker(20, 0, true) + "," + group(10, {{0, 120}, {50, 170}, {0, 220}}) + "," +
                       group(11, {{320, 260}, {270, 310}, {320, 360}}) + "," +
                       group(12, {{60, 0}, {100, 45}, {140, 0}}));
  e.game->loadWaveFromFile("three");
  EXPECT_EQ(e.game->getRockWithTag(NomGameScene::kTagWaveRock).size(), 3u);
  EXPECT_TRUE(e.env.h.log().contains("\"three\" has no rock group 13"));
}

TEST(NomGameWavesTest, TutorialEnemiesInsideTheFieldPopIn) {
  for (bool tutorial : {true, false}) {
    SCOPED_TRACE(tutorial);
    WaveEnv e;
    // Of the two enemies one stands in the middle of the field and the other above its top edge at
    // 480. Their speed of 0 keeps them where they are.
    e.write("probe", marker(1000, 0, false) + "," + enemy(1, 160, 240, 1, 0) + "," +
                         enemy(1, 160, 600, 1, 0));
    QFHelper::getInstance()->setIsInTut(tutorial);
    e.game->loadWaveFromFile("probe");
    e.step(2);
    ASSERT_EQ(e.game->getMovingObjs().size(), 2u);
    NomObject* inside = e.game->getMovingObjs().at(0);
    NomObject* above = e.game->getMovingObjs().at(1);
    EXPECT_FLOAT_EQ(above->getScale(), 1);
    // Outside the tutorial there is no growing: an enemy inside the field has its full size at
    // once as well.
    if (!tutorial) {
      EXPECT_FLOAT_EQ(inside->getScale(), 1);
      continue;
    }
    // Two frames in, the enemy is still growing; 18 frames later it has reached full size and must
    // have a physics body.
    EXPECT_LT(inside->getScale(), 0.5f);
    e.step(18);
    EXPECT_FLOAT_EQ(inside->getScale(), 1);
    EXPECT_NE(inside->getPhysicsBody(), nullptr);
  }
}

TEST(NomGameWavesTest, EachLayoutsLinersShareATagOfTheirOwn) {
  WaveEnv e;
  // The third enemy is of another kind and is filtered out below, since the shared tag concerns
  // liners only.
  e.write("liners", marker(20, 0, false) + "," + enemy(5, 100, 600, 1, 1) + "," +
                        enemy(5, 200, 600, 1, 1) + "," + enemy(1, 150, 600, 1, 1));
  EXPECT_EQ(e.game->getLinerGroupCounter(), 20);
  e.game->loadWaveFromFile("liners");
  e.step(2);
  e.game->loadWaveFromFile("liners");
  e.step(2);
  // Each load uses up one value however many liners it holds, so two loads move the counter from
  // 20 to 22 and give the tags 20 and 21.
  EXPECT_EQ(e.game->getLinerGroupCounter(), 22);
  std::vector<int> tags;
  for (NomObject* enemy : e.game->getMovingObjs())
    if (dynamic_cast<NomObjectLiner*>(enemy)) tags.push_back(enemy->getTag());
  EXPECT_EQ(tags, (std::vector<int>{20, 20, 21, 21}));
}

TEST(NomGameWavesTest, FromWaveThreeEnemiesGetFaster) {
  // The rows fit steps counted from wave 3: the chance grows by 0.1 a wave up to 0.7, the fast
  // factor by 0.3 up to 3, the other by 0.05 up to 3. Wave 8 is five steps on: 0.5, 2.5 and 1.25.
  // Wave 10 would give a fast factor of 3.1 and is held at 3.
  const struct {
    int wave;
    float chance, fast, other;
  } cases[] = {{3, 0, 1, 1},         {5, 0.2f, 1.6f, 1.1f}, {8, 0.5f, 2.5f, 1.25f},
               {10, 0.7f, 3, 1.35f}, {20, 0.7f, 3, 1.85f},  {43, 0.7f, 3, 3},
               {60, 0.7f, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wave);
    // In wave 3 the chance is 0, so no draw can fall below it and there is no fast case to check.
    if (c.chance > 0) {
      EXPECT_NEAR(NomWaveLayout::speedFactorForWave(c.wave, 1, c.chance - 0.01), c.fast, 1e-5);
    }
    // The last argument is the random draw. A draw equal to the chance already counts as not fast,
    // so the comparison has to be strict.
    EXPECT_NEAR(NomWaveLayout::speedFactorForWave(c.wave, 1, c.chance), c.other, 1e-5);
    // The enemy's own factor is multiplied in after the limit: in wave 43 a factor of 2 gives 6,
    // not 3.
    EXPECT_NEAR(NomWaveLayout::speedFactorForWave(c.wave, 2, 0.99), 2 * c.other, 1e-5);
  }
}

TEST(NomGameWavesTest, InWaveEightAnEnemyMovesAt500Or250) {
  WaveEnv e;
  std::string enemies;
  // Forty equal enemies with an even chance each make it practically certain that both speeds turn
  // up without a fixed seed.
  for (int i = 0; i < 40; ++i) enemies += "," + enemy(1, 300, 700, 1, 1);
  e.write("probe", marker(20, 0, false) + enemies);
  // Brings the wave number to 8 for the speed-up. The layouts drawn on the way can spawn enemies
  // too, so the loop below picks out the probe's by their x.
  for (int wave = 1; wave <= 8; ++wave) e.game->nextWave();
  e.game->loadWaveFromFile("probe");
  e.step(1);
  int fast = 0, slow = 0;
  const float x = e.mapped(300, 700).x;
  for (NomObject* enemy : e.game->getMovingObjs()) {
    if (std::abs(enemy->getPositionX() - x) > 1e-3) continue;
    // Enemies move down, so the sign is turned. The base speed of 200 times 2.5 gives 500, and
    // times 1.25 gives 250.
    const float v = -enemy->getOriginalSpeed().y;
    fast += std::abs(v - 500) < 1e-3;
    slow += std::abs(v - 250) < 1e-3;
  }
  // All forty have one of the two speeds, so there is no third value in between.
  EXPECT_EQ(fast + slow, 40);
  EXPECT_GT(fast, 0);
  EXPECT_GT(slow, 0);
}

}  // namespace
