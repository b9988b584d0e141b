// The Tovin score: labels, climb points, pickups, pop-ups and level-ups, the
// absorb sweep and the inverted phase.
#include <gtest/gtest.h>

#include "QFButton.h"
#include "circle_game_fixture.h"
#include "kite/Label.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"

namespace {

using circle_game_test::chunk;
using circle_game_test::circle;
using circle_game_test::circleAt;
using circle_game_test::fly;
using circle_game_test::kAbsorbColor;
using circle_game_test::kPointColor;
using circle_game_test::pickup;
using circle_game_test::TovinEnv;

// Drives the Tovin layer from outside: a test gives the environment a chunk, enters or plays the
// game, sets state through CircleGameProbe and then steps frames or calls a method. Points arrive
// by two routes, showScoreNearPos, which also checks for a level-up, and climbStep, which does
// not. Level-ups and the inverted phase both write the speed bonus, so the last tests follow how
// one overrides the other and which value remains. The chunk has to be set before the game is
// entered.
const std::string kOneCircle = chunk(300, {circle("CircleType1", 240, 40)});

// Row i holds the score that ends level index i and the bonus that takes effect then: reaching 50
// at index 1 leads to index 2 with a bonus of 5.
TEST(CircleGameLevels, TableHoldsNineRows) {
  const std::vector<GameLevelInfo> rows = CircleGame::levelTable();
  const int scores[] = {30, 50, 100, 150, 200, 300, 400, 500, 600};
  const float bonuses[] = {0, 5, 5, 10, 15, 15, 20, 25, 30};
  ASSERT_EQ(rows.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(rows[i].score, scores[i]);
    EXPECT_FLOAT_EQ(rows[i].speedBonus, bonuses[i]);
  }
}

// The text shows the index plus one, padded to two digits; from index 99 on it simply grows to
// three.
TEST(CircleGameLevels, LevelLabelTextHasALeadingZeroBelowTen) {
  struct Case {
    int index;
    const char* text;
  };
  for (const Case& c : {Case{0, "LEVEL 01"}, Case{8, "LEVEL 09"}, Case{9, "LEVEL 10"},
                        Case{10, "LEVEL 11"}, Case{99, "LEVEL 100"}})
    EXPECT_EQ(CircleGame::levelText(c.index), c.text);
}

// Writes the fields without calling any game method, so the labels can be right only if the frame
// step refreshes them.
TEST(CircleGameLevels, LabelsShowScoreAndLevelEveryFrame) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  CircleGameProbe::score(game) = 46;
  CircleGameProbe::levelIndex(game) = 9;
  env.h.step();
  EXPECT_EQ(game->getScoreLabel()->getString(), "46");
  EXPECT_EQ(game->getLevelLabel()->getString(), "LEVEL 10");
}

struct LevelCase {
  int scoreBefore;
  int levelIndexBefore;
  float bonusBefore;
  int levelIndexAfter;
  float bonusAfter;
};

class CircleGameLevelUp : public ::testing::TestWithParam<LevelCase> {};

// Awards 2 points and expects at most one level-up per call. With 200 points at index 0 the new
// score of 202 passes five rows, yet the index only goes to 1. Beyond the table the steps are 100
// points apart, 700 for index 9 and 800 for index 10, and the bonus stays at 30.
TEST_P(CircleGameLevelUp, PointsCheckOneLevelAtATime) {
  const LevelCase& c = GetParam();
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  CircleGameProbe::score(game) = c.scoreBefore;
  CircleGameProbe::levelIndex(game) = c.levelIndexBefore;
  CircleGameProbe::speedBonus(game) = c.bonusBefore;
  // The score pop-up goes to the world node, so the level notice is the only child this call can
  // add to the layer itself.
  const size_t children = game->getChildrenCount();
  game->showScoreNearPos(2, kite::Vec2(100, 100));
  EXPECT_EQ(game->getScore(), c.scoreBefore + 2);
  EXPECT_EQ(game->getLevelIndex(), c.levelIndexAfter);
  EXPECT_FLOAT_EQ(game->getSpeedBonus(), c.bonusAfter);
  if (c.levelIndexAfter == c.levelIndexBefore) {
    EXPECT_EQ(game->getChildrenCount(), children);
    return;
  }
  ASSERT_EQ(game->getChildrenCount(), children + 1);
  // The reference keeps the notice alive after the layer removes it, so its parent can still be
  // read at the end.
  kite::RefPtr<kite::Label> notice(dynamic_cast<kite::Label*>(game->getChildren().back()));
  ASSERT_NE(notice, nullptr);
  // Unlike the level label, the notice has no leading zero: index 1 gives "LEVEL 2".
  EXPECT_EQ(notice->getString(), "LEVEL " + std::to_string(c.levelIndexAfter + 1));
  EXPECT_EQ(notice->getLocalZOrder(), 99);
  EXPECT_FLOAT_EQ(notice->getFontSize(), 25);
  EXPECT_EQ(notice->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_EQ(notice->getTextColor(), kite::Color4B(252, 0, 67, 255));
  // The place depends on the level being left: (240, 160) while the table still has a row for it,
  // (290, 300) from index 9 on.
  const kite::Vec2 at = c.levelIndexBefore < 9 ? kite::Vec2(240, 160) : kite::Vec2(260 + 30, 300);
  EXPECT_EQ(notice->getPosition(), at);
  // Gone after 0.4 s and a 0.3 s fade.
  env.h.stepSeconds(0.75);
  EXPECT_EQ(notice->getParent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, CircleGameLevelUp,
                         ::testing::Values(LevelCase{26, 0, 0, 0, 0},       // 28: not yet
                                           LevelCase{28, 0, 0, 1, 0},       // 30: level 2
                                           LevelCase{48, 1, 0, 2, 5},       // 50: level 3
                                           LevelCase{298, 5, 15, 6, 15},    // 300: level 7
                                           LevelCase{598, 8, 25, 9, 30},    // 600: level 10
                                           LevelCase{696, 9, 30, 9, 30},    // 698: not yet
                                           LevelCase{698, 9, 30, 10, 30},   // 700: level 11
                                           LevelCase{798, 10, 30, 11, 30},  // 800: level 12
                                           // A long climb leaves the level behind: one a point.
                                           LevelCase{200, 0, 0, 1, 0}, LevelCase{202, 1, 0, 2, 5}));

TEST(CircleGameScore, PopUpShowsPlusNWithAHaloAndGoes) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  const size_t before = game->getWorldNode()->getChildrenCount();
  game->showScoreNearPos(2, kite::Vec2(120, 130));
  ASSERT_EQ(game->getWorldNode()->getChildrenCount(), before + 2);
  // The label is added first and the halo after it, so they sit at before and before + 1. The
  // references keep both readable once the world node has dropped them.
  kite::RefPtr<kite::Label> label(
      dynamic_cast<kite::Label*>(game->getWorldNode()->getChildren().at(before)));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "+2");
  EXPECT_FLOAT_EQ(label->getFontSize(), 15);
  EXPECT_EQ(label->getLocalZOrder(), 5);
  EXPECT_EQ(label->getTextColor(), kite::Color4B(255, 255, 255, 255));
  EXPECT_EQ(label->getAnchorPoint(), kite::Vec2(0, 0.5f));
  EXPECT_EQ(label->getOpacity(), 0);
  kite::RefPtr<kite::Node> halo(game->getWorldNode()->getChildren().at(before + 1));
  EXPECT_EQ(halo->getPosition(), kite::Vec2(120, 130));
  EXPECT_FLOAT_EQ(halo->getScale(), 2);
  EXPECT_EQ(halo->getLocalZOrder(), 5);
  env.h.stepSeconds(0.7);
  EXPECT_EQ(label->getParent(), nullptr);
  EXPECT_EQ(halo->getParent(), nullptr);
}

// The climb point adds 2 and takes the score to 30, which would end level index 0 had it come
// through showScoreNearPos; here the index stays at 0.
TEST(CircleGameScore, ClimbPointsEveryTwoHundredUnitsWithoutLevelCheck) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  CircleGameProbe::score(game) = 28;
  CircleGameProbe::climbStep(game, 150);
  EXPECT_EQ(game->getScore(), 28);
  CircleGameProbe::climbStep(game, 70);  // 220: a point, the rest dropped
  EXPECT_EQ(game->getScore(), 30);
  EXPECT_FLOAT_EQ(game->getClimbedDistance(), 0);
  EXPECT_EQ(game->getLevelIndex(), 0);
  // Shows that the surplus was dropped: had the 20 units beyond 200 been kept, this step would
  // reach 219.5 and score again.
  CircleGameProbe::climbStep(game, 199.5f);
  EXPECT_EQ(game->getScore(), 30);
}

TEST(CircleGamePickups, PointPickupScoresAndAbsorbPickupSweepsTheView) {
  TovinEnv env;
  // Pickups at chunk y 120 / 130 (world y 280 / 290), one far out of view.
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40), pickup(100, 120, kPointColor),
                           pickup(300, 120, kAbsorbColor), pickup(350, 130, kPointColor),
                           pickup(600, 130, kPointColor)}));
  CircleGame* game = env.play();
  CircleGameProbe::isGameOver(game) =
      true;  // the hidden dot still takes pickups; no walls, no moves
  game->getDot()->setVisible(false);
  game->getDot()->setOnCircle(nullptr);
  ASSERT_FALSE(game->getChunks().empty()) << env.logText();
  kite::Node* chunk0 = game->getChunks().at(0);
  const float worldY = game->getWorldNode()->getPositionY();
  game->getDot()->setPosition(kite::Vec2(100, 280 - worldY + 9.9f - 160 + 160));
  // Puts the dot 9 units above the first pickup, which lies at world y 280, so it is taken without
  // an exact hit.
  game->getDot()->setPosition(kite::Vec2(100, 160 + 120 + 9.0f));
  env.h.step();
  // Child 0 of the chunk is the circle, so the pickups are children 1 to 4 in the order they were
  // listed.
  EXPECT_FALSE(chunk0->getChildren().at(1)->isVisible());
  EXPECT_EQ(game->getScore(), 2);
  EXPECT_EQ(env.effects("hit.mp3"), 1u);
  const kite::AudioCall hit = env.audio->callsNamed("playEffect").back();
  EXPECT_FLOAT_EQ(hit.pitch, 0.6f);
  EXPECT_FLOAT_EQ(hit.gain, 0.5f);
  // The absorb pickup: every pickup in view, taken or not, is swept, 0.03 s
  // apart, 2 points each; the one out of view stays.
  game->getDot()->setPosition(kite::Vec2(300, 160 + 120));
  env.h.step();
  EXPECT_EQ(game->getAbsorbFlashLayer()->getOpacity() > 100, true);
  // The sweep replaces the pickup tag with 111, also on child 1, which was already taken, and on
  // the absorb pickup itself.
  for (size_t i : {1u, 2u, 3u}) EXPECT_EQ(chunk0->getChildren().at(i)->getTag(), 111);
  EXPECT_EQ(chunk0->getChildren().at(4)->getTag(), CircleGame::kTagPickup);
  // Three pickups at 0.03 s apart need about 0.09 s, so all of them have paid by now.
  env.h.stepSeconds(0.2);
  // The first pickup pays twice, once when touched and once in the sweep: 2 + 3 * 2 = 8.
  EXPECT_EQ(game->getScore(), 2 + 3 * 2);
  EXPECT_FALSE(chunk0->getChildren().at(3)->isVisible());
  EXPECT_TRUE(chunk0->getChildren().at(4)->isVisible());
  // A swept pickup is no pickup any more.
  game->getDot()->setPosition(kite::Vec2(350, 160 + 130));
  env.h.step();
  EXPECT_EQ(game->getScore(), 8);
}

TEST(CircleGameInverse, PhaseBeginsAfter35SecondsOfPlayAndLastsEight) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.play();
  CircleGameProbe::isGameOver(game) = true;  // keep the dot out of the way
  CircleGameProbe::speedBonus(game) = 15;
  // The timer counts play time; the next frame takes it past 35 s.
  CircleGameProbe::inverseTimer(game) = 35 - 0.5f / 60;
  env.h.step();
  // The timer falls below zero when it fires, so the next phase has to wait for longer than the
  // first 35 s.
  EXPECT_FLOAT_EQ(game->getInverseTimer(), -17.912f);
  EXPECT_FALSE(game->getIsInverse());
  // The flash: shown at once, the switch 0.3 s later.
  env.h.step();
  EXPECT_TRUE(game->getInverseFlashLayer()->isVisible());
  // With the frame stepped above, about 0.267 s of the flash have passed, still short of the
  // switch at 0.3 s; the next 0.05 s bring it to about 0.317 s.
  env.h.stepSeconds(0.25);
  EXPECT_FALSE(game->getIsInverse());
  env.h.stepSeconds(0.05);
  ASSERT_TRUE(game->getIsInverse());
  EXPECT_EQ(game->getSavedSpeedBonus(), 15);
  // The phase halves the bonus and takes off 100: 15 becomes -92.5, while the 15 is kept aside for
  // the end.
  EXPECT_FLOAT_EQ(game->getSpeedBonus(), 7.5f - 100);
  EXPECT_FALSE(game->getPauseButton()->isVisible());
  EXPECT_TRUE(game->getPauseButtonDark()->isVisible());
  EXPECT_TRUE(game->getLightBackground()->isVisible());
  EXPECT_EQ(game->getScoreLabel()->getTextColor(), kite::Color4B(0, 0, 0, 255));
  // The cache hands out one texture per file name, so comparing the pointers tells which picture
  // the icon shows.
  EXPECT_EQ(game->getScoreIcon()->getTexture(),
            kite::TextureCache::shared().addImage("circles_score_black.png"));
  // A level-up during the phase sets the row's bonus; the end puts the saved
  // one back.
  CircleGameProbe::score(game) = 148;
  // At index 3 the 2 points below bring the score to 150, which that row asks for, so its bonus of
  // 10 replaces the -92.5.
  CircleGameProbe::levelIndex(game) = 3;
  game->showScoreNearPos(2, kite::Vec2(0, 0));
  EXPECT_FLOAT_EQ(game->getSpeedBonus(), 10);
  // 8 s after the opening flash began, the closing one; its switch 0.3 s on.
  env.h.stepSeconds(8.25 - 0.3 - 1.0 / 60);
  EXPECT_TRUE(game->getIsInverse());
  env.h.stepSeconds(0.1);
  EXPECT_FALSE(game->getIsInverse());
  // The value saved at the start wins over the 10 set by the level-up in between.
  EXPECT_FLOAT_EQ(game->getSpeedBonus(), 15);
  EXPECT_TRUE(game->getPauseButton()->isVisible());
  EXPECT_FALSE(game->getPauseButtonDark()->isVisible());
  EXPECT_FALSE(game->getLightBackground()->isVisible());
  EXPECT_EQ(game->getScoreLabel()->getTextColor(), kite::Color4B(255, 255, 255, 255));
  EXPECT_EQ(game->getScoreIcon()->getTexture(),
            kite::TextureCache::shared().addImage("circles_score.png"));
  env.h.stepSeconds(1);
  EXPECT_FALSE(game->getInverseFlashLayer()->isVisible());
}

TEST(CircleGameInverse, SwitchesAreIdempotentAndTheTimerWaitsForTheStart) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  // Longer than the 35 s that would begin the phase, but the game was only entered and not
  // started, so the timer must not have counted.
  env.h.stepSeconds(40);
  EXPECT_FALSE(game->getIsInverse());
  CircleGameProbe::speedBonus(game) = 30;
  game->letUsDoInverse();
  // The value that the phase makes of 30, as 30 / 2 - 100. Without the check for a phase already
  // on, the second call would save -85 and the restore would bring that back.
  CircleGameProbe::speedBonus(game) = -85;
  game->letUsDoInverse();  // already on: the saved bonus stays
  EXPECT_EQ(game->getSavedSpeedBonus(), 30);
  game->letUsRestoreInverse();
  EXPECT_FLOAT_EQ(game->getSpeedBonus(), 30);
  game->letUsRestoreInverse();
  EXPECT_FLOAT_EQ(game->getSpeedBonus(), 30);
}

}  // namespace
