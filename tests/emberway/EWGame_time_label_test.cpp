// The in-game time line is rewritten every frame while it stays hidden: it
// must cost no layout until something shows it or reads its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWGame.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "play_fixture.h"

namespace {

using play_test::block;
using play_test::LevelEnv;

TEST(EWGameTimeLabelTest, TheHiddenTimeLineIsNeverLaidOutWhilePlaying) {
  LevelEnv env;
  EWGame* game =
      env.play({block(0, 0, "1"), block(38, 0, "2"), block(76, 0, "1", EWBlock::kTagGoal)});
  ASSERT_TRUE(game && game->getCanInteractGame());
  kite::Label* time = game->getTimeLabel();
  ASSERT_TRUE(time);
  ASSERT_FALSE(time->isVisible());
  game->colorButtonTapped(game->getStarButton(), kite::Control::EventType::TouchUpInside);
  const uint64_t layouts = time->getLayoutCount();
  const std::string before = time->getString();
  env.h.stepSeconds(2);
  EXPECT_NE(time->getString(), before);  // rewritten all along
  EXPECT_EQ(time->getLayoutCount(), layouts);
  // Read once, laid out once.
  EXPECT_GT(time->getContentSize().width, 0);
  EXPECT_EQ(time->getLayoutCount(), layouts + 1);
}

}  // namespace
