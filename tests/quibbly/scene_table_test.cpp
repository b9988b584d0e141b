// Quibbly's rows of the scene table: the host enters the home and the play
// scene by class name and reads them on the "quibbly" root.
#include <gtest/gtest.h>

#include <string>

#include "QuibGame.h"
#include "QuibMain.h"
#include "SceneTable.h"

TEST(QuibblySceneTableTest, HomeAndPlayAreEnteredOnTheQuibblyRoot) {
  EXPECT_EQ(std::string(SceneTable::kQuibblyResources), "quibbly");
  EXPECT_EQ(SceneTable::find("QuibMain"), &QuibMain::createScene);
  EXPECT_EQ(SceneTable::find("QuibGame"), &QuibGame::createScene);
  EXPECT_EQ(SceneTable::resourceSet("QuibMain"), "quibbly");
  EXPECT_EQ(SceneTable::resourceSet("QuibGame"), "quibbly");
}
