// Past the goal nothing kills the heroine: with the game over, a hazard in
// reach still finds her, but her death does nothing (no puff, no stored
// last position, no revive offer).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EWCrashingBoom.h"
#include "EWFallingBoom.h"
#include "EWFlyingBoom.h"
#include "EWGame.h"
#include "EWHero.h"
#include "kite/Settings.h"
#include "play_fixture.h"

namespace {

using kite::Vec2;

TEST(EWHazardsGameOverTest, NoHazardKillsOnceTheGameIsOver) {
  // Each row pairs a placement function with the log line its hazard writes on finding her, so one
  // loop puts all three kinds through the same checks.
  struct Case {
    const char* what;
    const char* line;
    std::function<void(EWGame*, const Vec2&)> place;
  };
  const Case cases[] = {
      {"crashing stone", "die from crashing stone",
       [](EWGame* game, const Vec2& at) {
         EWCrashingBoom* stone = EWCrashingBoom::create();
         stone->setPosition(at);
         stone->setIsActive(true);
         game->getLevelNode()->addChild(stone);
       }},
      {"falling stone", "die from fall stone",
       [](EWGame* game, const Vec2& at) { game->createFallingBoomAtPoint(at, "normal"); }},
      {"flying stone", "die from fly stab",
       [](EWGame* game, const Vec2& at) { game->createFlyingBoomAtY(at.y, "normal"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    play_test::LevelEnv env;
    EWGame* game =
        env.play({play_test::block(0, 0, "1"), play_test::block(60, 0, "2", EWBlock::kTagGoal)});
    ASSERT_TRUE(game && game->getCanInteractGame());
    EWHero* hero = game->getHero();
    // The placement functions work in the level node's space, so her position is converted out of
    // her own parent's space first. The flying stone uses only its y.
    const Vec2 at =
        EWGame::convertBetween(hero->getParent(), game->getLevelNode(), hero->getPosition());
    const std::string key = EWHero::lastPosKey(0);
    // Emptied first, so that the empty read at the end shows nothing was written by this run.
    kite::Settings::shared().setStringForKey(key, "");
    env.audio->clear();
    // Set before the hazard exists, so no frame runs with a stone in reach and the game still on.
    game->setIsGameOver(true);
    c.place(game, at);
    env.h.stepSeconds(2.5);
    // Proves the hazard did reach her; without it the checks below would also pass for a stone
    // that missed.
    EXPECT_TRUE(env.h.log().contains(c.line));
    EXPECT_FALSE(hero->getIsDead());
    EXPECT_TRUE(hero->isVisible());
    EXPECT_EQ(env.effects("disappear.mp3"), 0u);
    EXPECT_EQ(kite::Settings::shared().getStringForKey(key, ""), "");
    EXPECT_FALSE(env.h.log().contains("showPreGameCompleteRelife"));
  }
}

}  // namespace
