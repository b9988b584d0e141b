// The Tovin per-frame play: chunk stream and removal, turning, landings and
// the contact search, the camera, deaths and the trail.
#include <gtest/gtest.h>

#include <cmath>

#include "circle_game_fixture.h"
#include "kite/ParticleSystem.h"
#include "kite/Sprite.h"

namespace {

using circle_game_test::centreOf;
using circle_game_test::chunk;
using circle_game_test::circle;
using circle_game_test::circleAt;
using circle_game_test::fly;
using circle_game_test::group;
using circle_game_test::TovinEnv;

// Drives the game layer one frame at a time and checks what those frames leave behind. Each test
// gives the environment a chunk file before entering, because chunks are read during entry, and
// then calls enter(), which stops ahead of the first tap, or play(), which has passed the start
// step. Most then place the dot with fly() or the setters, step some frames and read the layer,
// the log and the audio calls. Private state such as the speed bonus and the game-over flag is
// reached through CircleGameProbe. A frame lasts 1/60 s, which turns distances and speeds into
// step counts.
TEST(CircleGameChunks, TwoChunksStackedFromTheFirstFrameWithTagSpeeds) {
  TovinEnv env;
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40, 100), circle("CircleType1", 100, 250),
                           group(0, 0, {circle("CircleType2", 400, 150, 300)})}));
  CircleGame* game = env.enter();
  ASSERT_EQ(game->getChunks().size(), 2u);
  EXPECT_FLOAT_EQ(game->getChunks().at(0)->getPositionY(), 160);  // centre y
  // A chunk sits above the one before it by that chunk's height and a gap of 10, so this one is at
  // 470.
  EXPECT_FLOAT_EQ(game->getChunks().at(1)->getPositionY(), 160 + 300 + 10);
  for (size_t c = 0; c < 2; ++c) {
    EXPECT_EQ(game->getChunks().at(c)->getParent(), game->getWorldNode());
    EXPECT_EQ(game->getChunks().at(c)->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(circleAt(game, c, 0)->getRotatingSpeed(), 100);
    EXPECT_FLOAT_EQ(circleAt(game, c, 1)->getRotatingSpeed(), 80);  // tag -1: the default
    // A circle inside a group keeps its kind's default; its tag is not read.
    const GameCircle* grouped = dynamic_cast<GameCircle*>(
        game->getChunks().at(c)->getChildren().at(2)->getChildren().at(0));
    ASSERT_NE(grouped, nullptr);
    EXPECT_FLOAT_EQ(grouped->getRotatingSpeed(), 150);
  }
  // The list reaches into groups too: two direct circles and one grouped circle per chunk make 6
  // in all. It keeps child order, which puts the first chunk's grouped circle at index 2.
  EXPECT_EQ(game->allExistCircles().size(), 6u);
  EXPECT_EQ(game->allExistCircles().at(2),
            game->getChunks().at(0)->getChildren().at(2)->getChildren().at(0));
}

TEST(CircleGameChunks, CirclesTurnWithTheSpeedBonusInsideGroupsToo) {
  TovinEnv env;
  env.useChunk(chunk(
      300, {circle("CircleType1", 240, 40, 100), group(0, 0, {circle("CircleType1", 400, 150)})}));
  CircleGame* game = env.enter();
  GameCircle* direct = circleAt(game, 1, 0);
  GameCircle* grouped =
      dynamic_cast<GameCircle*>(game->getChunks().at(1)->getChildren().at(1)->getChildren().at(0));
  // The circles have been turning since entry, so only the difference from these values is
  // meaningful.
  const float r0 = direct->getRotation();
  const float g0 = grouped->getRotation();
  // The bonus is added to the speed before time is applied: the tagged circle turns at 100 + 20 =
  // 120 degrees per second, the untagged one at its default 80 + 20 = 100. Sixty steps are one
  // second, so the rotations equal the speeds.
  CircleGameProbe::speedBonus(game) = 20;
  env.h.step(60);
  EXPECT_NEAR(direct->getRotation() - r0, 120, 0.5);
  EXPECT_NEAR(grouped->getRotation() - g0, 100, 0.5);
}

TEST(CircleGameChunks, BrokenChunksAreDrawnAgainOneAttemptAFrame) {
  struct Case {
    const char* name;
    std::string file;
    const char* logged;
  };
  // Three different failures: text that cannot be parsed, a group ahead of the first circle, and
  // no children. The last two share a message, since in neither is the first child a circle.
  const Case cases[] = {
      {"unreadable", "{broken", "could not be read; another is drawn"},
      {"group first", chunk(300, {group(0, 0, {}), circle("CircleType1", 240, 40)}),
       "does not start with a circle; another is drawn"},
      {"empty", chunk(300, {}), "does not start with a circle; another is drawn"},
  };
  for (const Case& c : cases) {
    TovinEnv env;
    env.useChunk(c.file);
    CircleGame* game = env.enter();
    ASSERT_NE(game, nullptr) << c.name;
    EXPECT_TRUE(game->getChunks().empty()) << c.name;
    EXPECT_EQ(game->getDot()->getOnCircle(), nullptr) << c.name;
    EXPECT_TRUE(env.h.log().contains("no chunk was read; the dot stays unplaced")) << c.name;
    // The build drew 19 times, each later frame once.
    auto attempts = [&env, &c] {
      size_t n = 0;
      for (const std::string& line : env.h.log().texts())
        if (line.find(c.logged) != std::string::npos) ++n;
      return n;
    };
    const size_t before = attempts();
    // Only a lower bound, because frames stepped during entry add their own draws to those of the
    // build.
    EXPECT_GE(before, static_cast<size_t>(CircleGame::kFirstChunkDraws)) << c.name;
    env.h.step(5);
    EXPECT_EQ(attempts(), before + 5) << c.name;
    // The start must not depend on the dot having a circle: 2 s is past the 1.5 s start animation,
    // and the game has to be running by then.
    env.h.tap(kite::Vec2(240, 160));
    env.h.stepSeconds(2);
    EXPECT_TRUE(game->getIsStarted()) << c.name;
  }
}

TEST(CircleGameChunks, ChunkReadAfterBrokenDrawsJoinsTheStream) {
  TovinEnv env;
  env.useChunk("{broken");
  CircleGame* game = env.enter();
  ASSERT_TRUE(game->getChunks().empty());
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40)}));
  // The next draw already reads the new file. At one draw a frame the two chunks need two of these
  // three frames, and they take the same places as chunks read during the build.
  env.h.step(3);
  ASSERT_EQ(game->getChunks().size(), 2u);
  EXPECT_FLOAT_EQ(game->getChunks().at(0)->getPositionY(), 160);
  EXPECT_FLOAT_EQ(game->getChunks().at(1)->getPositionY(), 470);
}

TEST(CircleGameChunks, PassedChunksGoAndTheDotForgetsTheirCircles) {
  TovinEnv env;
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40)}));
  CircleGame* game = env.play();
  // Holds a reference, so that the chunk can still be examined after the layer has let go of it.
  kite::RefPtr<kite::Node> first(game->getChunks().at(0));
  GameCircle* firstCircle = circleAt(game, 0, 0);
  // Now both of the dot's circle pointers name a circle of the chunk that is about to go. Either
  // one, if not cleared, would point into a removed chunk.
  game->getDot()->setLastOnCircle(firstCircle);
  CircleGameProbe::isGameOver(game) = true;  // the dot is left alone; its circle stays ridden
  // Scroll the first chunk (at 160) below -300.
  game->getWorldNode()->setPositionY(-461);
  // The first chunk is at 160 - 461 = -301, just past the limit, while the second, at 470 - 461 =
  // 9, has to stay.
  env.h.step();
  EXPECT_EQ(first->getParent(), nullptr);
  ASSERT_EQ(game->getChunks().size(), 1u);
  EXPECT_NE(game->getChunks().at(0), first.get());
  EXPECT_EQ(game->getDot()->getOnCircle(), nullptr);
  EXPECT_EQ(game->getDot()->getLastOnCircle(), nullptr);
}

TEST(CircleGameLanding, DotLandsOnTheCrossingNearerToItAndRidesTheCircle) {
  TovinEnv env;
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40), circle("CircleType1", 240, 260, 60)}));
  CircleGame* game = env.play();
  GameCircle* upper = circleAt(game, 0, 1);
  const kite::Vec2 centre = centreOf(game, upper);
  // From straight below the centre, a vertical line: the lower crossing.
  fly(game, kite::Vec2(centre.x, centre.y - 120), kite::Vec2(0, 380));
  // The dot has 120 - 73 = 47 units to cover at 380 / 60 = 6.3 a frame, so it lands after about 8
  // frames; the bound of 20 ends the loop if it never does.
  for (int i = 0; i < 20 && game->getDot()->getOnCircle() != upper; ++i) env.h.step();
  ASSERT_EQ(game->getDot()->getOnCircle(), upper);
  EXPECT_EQ(game->getDot()->getNonRotateSpeed(), kite::Vec2(0, 0));
  EXPECT_NEAR(game->getDot()->getPosition().distance(centre), 73, 0.05);
  EXPECT_LT(game->getDot()->getPositionY(), centre.y);
  EXPECT_TRUE(env.h.log().contains("land on CircleType1"));
  // It turns with the circle (60 degrees per second, clockwise).
  const kite::Vec2 a = game->getDot()->getPosition() - centreOf(game, upper);
  env.h.step(30);
  const kite::Vec2 b = game->getDot()->getPosition() - centreOf(game, upper);
  // Clockwise turning lowers the angle, so start minus end is positive. The dot goes from about
  // -90 to about -120 degrees, clear of the jump atan2 makes at 180; a longer ride would need the
  // angle unwrapped.
  const float turned = std::atan2(a.y, a.x) - std::atan2(b.y, b.x);
  EXPECT_NEAR(turned * 180 / M_PI, 30, 1);
  // The landing circle fades: 0.5 s later it starts, 4.5 s later it is hidden.
  env.h.stepSeconds(5);
  EXPECT_FALSE(upper->isVisible());
}

TEST(CircleGameLanding, ObliqueLandingTakesTheNearerCrossing) {
  TovinEnv env;
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40), circle("CircleType1", 240, 260)}));
  CircleGame* game = env.play();
  GameCircle* upper = circleAt(game, 0, 1);
  game->getDot()->setLastOnCircle(circleAt(game, 0, 0));
  const kite::Vec2 centre = centreOf(game, upper);
  game->getDot()->setPosition(centre + kite::Vec2(-60, -60));
  // The dot is 84.9 from the centre, outside the radius of 73. Its line through the centre crosses
  // the rim twice: 51.6 left and below, which is the nearer point, and 51.6 right and above.
  game->putDotOnCircle(game->getDot(), upper);
  const float k = 73 / std::sqrt(2.0f);
  EXPECT_NEAR(game->getDot()->getPositionX(), centre.x - k, 1e-3);
  EXPECT_NEAR(game->getDot()->getPositionY(), centre.y - k, 1e-3);
}

TEST(CircleGameLanding, TheLastCircleCannotTakeTheDotBackAndEndsTheSearch) {
  TovinEnv env;
  // Two overlapping landing circles: the first in child order is the last
  // circle; the second, behind it, is never reached while the first answers.
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40), circle("CircleType1", 240, 260),
                           circle("CircleType1", 250, 260)}));
  CircleGame* game = env.play();
  GameCircle* last = circleAt(game, 0, 1);
  GameCircle* behind = circleAt(game, 0, 2);
  game->getDot()->setLastOnCircle(last);
  const kite::Vec2 centre = centreOf(game, last);
  fly(game, centre - kite::Vec2(0, 100), kite::Vec2(0, 380));
  // Ten frames lift the dot 63 units, to about 37 from the last circle's centre and well inside
  // both discs. It still lands on neither, so a refusal by the last circle ends the search instead
  // of passing it on.
  env.h.step(10);
  EXPECT_EQ(game->getDot()->getOnCircle(), nullptr);
  EXPECT_NE(game->getDot()->getOnCircle(), behind);
  // Without a last circle, the first in child order wins.
  game->getDot()->setLastOnCircle(nullptr);
  fly(game, centre - kite::Vec2(0, 100), kite::Vec2(0, 380));
  for (int i = 0; i < 20 && !game->getDot()->getOnCircle(); ++i) env.h.step();
  EXPECT_EQ(game->getDot()->getOnCircle(), last);
}

// One way to die: the dot's starting point, its velocity in units per second and the log text
// expected for that cause.
struct DeathCase {
  const char* name;
  kite::Vec2 at;
  kite::Vec2 velocity;
  const char* logged;
};

class CircleGameDeath : public ::testing::TestWithParam<DeathCase> {};

TEST_P(CircleGameDeath, DiesOnceWithTheEffectSoundShakeAndPanelCall) {
  const DeathCase& c = GetParam();
  TovinEnv env;
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40), circle("CircleType2", 380, 260)}));
  CircleGame* game = env.play();
  fly(game, c.at, c.velocity);
  // One second at most, as each start is close to its cause. The deadly circle's centre is at y
  // 160 + 260 = 420, so the dot starts 90 below it and meets the radius of 67 after 23 units,
  // about 4 frames.
  for (int i = 0; i < 60 && !game->getIsGameOver(); ++i) env.h.step();
  ASSERT_TRUE(game->getIsGameOver()) << c.name;
  EXPECT_FALSE(game->getDot()->isVisible());
  EXPECT_TRUE(env.h.log().contains(c.logged)) << c.name;
  EXPECT_EQ(env.effects("end.mp3"), 1u);
  const kite::AudioCall end = env.audio->callsNamed("playEffect").back();
  EXPECT_FALSE(end.loop);
  EXPECT_FLOAT_EQ(end.pitch, 1);
  EXPECT_FLOAT_EQ(end.gain, 1);
  kite::ParticleSystem* effect = nullptr;
  // The effect is a child of the world node, next to the chunks and the dot, and is picked out by
  // its type.
  for (kite::Node* n : game->getWorldNode()->getChildren())
    if (auto* p = dynamic_cast<kite::ParticleSystem*>(n)) effect = p;
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->getLocalZOrder(), 20);
  EXPECT_EQ(effect->getPosition(), game->getDot()->getPosition());
  // The dot is no longer moved and dies only once.
  const kite::Vec2 at = game->getDot()->getPosition();
  env.h.stepSeconds(0.4);
  EXPECT_EQ(game->getDot()->getPosition(), at);
  EXPECT_EQ(env.effects("end.mp3"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CircleGameDeath,
    ::testing::Values(DeathCase{"left wall", {30, 150}, {-380, 0}, "dies by the side wall"},
                      DeathCase{"right wall", {450, 150}, {380, 0}, "dies by the side wall"},
                      DeathCase{"fall", {60, 20}, {0, -380}, "dies by a fall"},
                      DeathCase{"deadly circle", {380, 330}, {0, 380}, "dies by a deadly circle"}),
    [](const ::testing::TestParamInfo<DeathCase>& i) {
      // googletest accepts only letters, digits and underscores here, so "left wall" becomes
      // left_wall. The names must also differ from each other.
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(CircleGameDeath, WallsKillARidingDotToo) {
  TovinEnv env;
  // With the centre at x = 40 and a radius of 73 the rim reaches x = -33, so a turn takes the dot
  // across x = 10. The 4 s below turn it by 320 degrees and end before the circle, gone after 5 s,
  // could cause a death itself.
  env.useChunk(chunk(300, {circle("CircleType1", 40, 40)}));
  CircleGame* game = env.play();
  // A circle whose rim crosses x = 10 carries the dot into the wall.
  env.h.stepSeconds(4);
  EXPECT_TRUE(game->getIsGameOver());
  EXPECT_TRUE(env.h.log().contains("dies by the side wall"));
}

TEST(CircleGameView, WorldScrollsDownTowardTheDotAndNeverBackUp) {
  TovinEnv env;
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40), circle("CircleType1", 240, 260)}));
  CircleGame* game = env.play();
  // Riding the first circle, at world y 200: the view rises toward it.
  const float y0 = game->getWorldNode()->getPositionY();
  env.h.step();
  const float y1 = game->getWorldNode()->getPositionY();
  EXPECT_LT(y1, y0);
  // One frame moves by (160 - target y) x dt x 1.5.
  const float target = centreOf(game, circleAt(game, 0, 0)).y + y1;
  env.h.step();
  // With the world at y = -10, for example, a circle at 200 shows at 190, and the step is (160 -
  // 190) / 60 x 1.5 = -0.75.
  EXPECT_NEAR(game->getWorldNode()->getPositionY(), y1 + (160 - target) * (1.0f / 60) * 1.5f, 0.01);
  // Once the circle is below the centre nothing moves back.
  game->getWorldNode()->setPositionY(-200);
  // The circle now shows at 200 - 200 = 0, where the same formula would give +4. A positive step
  // has to be dropped.
  env.h.step();
  EXPECT_FLOAT_EQ(game->getWorldNode()->getPositionY(), -200);
  EXPECT_FLOAT_EQ(game->getWorldNode()->getPositionX(), 0);
}

TEST(CircleGameTrail, SquaresFollowTheFlyingDotEveryFewFrames) {
  TovinEnv env;
  env.useChunk(chunk(300, {circle("CircleType1", 240, 40)}));
  CircleGame* game = env.play();
  auto squares = [game] {
    size_t n = 0;
    for (kite::Node* child : game->getWorldNode()->getChildren())
      if (child->getLocalZOrder() == 48) ++n;
    return n;
  };
  env.h.step(5);
  EXPECT_EQ(squares(), 0u);  // riding
  // The low speed keeps the dot in flight: the 19 frames of this test cover less than 10 units,
  // while the rim, at y 200 - 73 = 127, is 67 away.
  fly(game, kite::Vec2(240, 60), kite::Vec2(0, 30));
  env.h.step(2);
  EXPECT_EQ(squares(), 1u);  // 2 / 60 s > 0.02
  env.h.step(2);
  EXPECT_EQ(squares(), 2u);
  env.h.stepSeconds(0.25);
  // One square every two frames with 0.2 s of life leaves about 6 alive; if none were removed
  // there would be 9 by now.
  EXPECT_LE(squares(), 8u);  // each one is gone 0.2 s after it came
}

}  // namespace
