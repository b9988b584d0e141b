// The play layer's row of the scene table: the host enters it by class name
// and reads it on the "tovin" root, which Kelvey shares.
#include <gtest/gtest.h>

#include "CircleGame.h"
#include "SceneTable.h"

TEST(TovinSceneTableTest, CircleGameIsEnteredOnTheTovinRoot) {
  EXPECT_EQ(SceneTable::find("CircleGame"), &CircleGame::createScene);
  EXPECT_EQ(SceneTable::resourceSet("CircleGame"), "tovin");
  EXPECT_EQ(std::string(SceneTable::kTovinResources), "tovin");
}
