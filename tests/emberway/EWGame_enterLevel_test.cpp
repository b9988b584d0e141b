// Level entry from outside a play scene: where the loading overlay goes, the
// art set it preloads (also for level lists shorter than three), and the
// play scene that follows the last texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWGame.h"
#include "QFLoadingNode.h"
#include "kite/SceneManager.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;

using play_test::childOfType;

kite::Scene* running() { return kite::SceneManager::shared().getRunningScene(); }

// Frames a fade lasts after the frame in which it starts.
int framesOfFade(PlayEnv& env) {
  int frames = 0;
  while (kite::SceneManager::shared().isInTransition() && frames < 600) {
    env.h.step();
    ++frames;
  }
  return frames;
}

TEST(EWGameEnterLevelTest, PreloadListsOfTheThreeArtSets) {
  const struct {
    int set;
    size_t count;
    const char* first;
    const char* last;
  } cases[] = {
      {0, 14, "wisp_scene_forest_05.png", "wisp_scene_fog_01.png"},
      {1, 12, "wisp_scene_temple_05.png", "wisp_scene_fog_01.png"},
      {2, 7, "wisp_scene_lake_05.png", "wisp_scene_lake_07.png"},
      {3, 7, "wisp_scene_lake_05.png", "wisp_scene_lake_07.png"},
      {-1, 7, "wisp_scene_lake_05.png", "wisp_scene_lake_07.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    const std::vector<std::string> files = EWGame::getImageFilesRequireForSceneIndex(c.set);
    ASSERT_EQ(files.size(), c.count);
    EXPECT_EQ(files.front(), c.first);
    EXPECT_EQ(files.back(), c.last);
  }
  EXPECT_EQ(EWGame::getImageFilesRequireForSceneIndex(0)[9],
            "wisp_scene_forest_01wisp_scene_forest_10.png");
}

// Set = level / (levels / 3); fewer than three levels divide by 1.
TEST(EWGameEnterLevelTest, ArtSetOfTheEnteredLevel) {
  const struct {
    int levels, level, set;
  } cases[] = {{30, 0, 0},   {30, 9, 0}, {30, 10, 1}, {30, 29, 2}, {90, 59, 1},
               {100, 99, 3}, {2, 0, 0},  {2, 1, 1},   {1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, level " << c.level);
    PlayEnv env;
    env.useLevelCount(c.levels);
    ASSERT_EQ(QFHelper::getInstance()->levelCount(), c.levels);
    EWGame::enterLevel(c.level, false);
    env.h.step();
    EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), c.level);
    EXPECT_EQ(EWGame::artSetOfCurrentLevel(), c.set);
    const QFLoadingNode* loading = childOfType<QFLoadingNode>(running());
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->getFilesToLoad(), EWGame::getImageFilesRequireForSceneIndex(c.set));
  }
}

// Nothing running: the overlay's scene is the first scene. Over a running
// scene: without a fade an overlay at depth 99 of that scene, with a fade a
// new scene holding only the overlay, reached through 0.1 s of black.
TEST(EWGameEnterLevelTest, WhereTheLoadingOverlayGoes) {
  enum class Place { FirstScene, Overlay, FadedScene };
  const struct {
    const char* name;
    bool sceneRunning;
    bool withFade;
    Place place;
  } cases[] = {
      {"first scene, no fade asked", false, false, Place::FirstScene},
      {"first scene, fade asked", false, true, Place::FirstScene},
      {"from the level select", true, false, Place::Overlay},
      {"from the title", true, true, Place::FadedScene},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayEnv env;
    env.useLevelCount(6);
    kite::Scene* before = nullptr;
    if (c.sceneRunning) {
      before = env.h.runScene(kite::Scene::create());
      before->addChild(kite::Node::create());
    }
    EWGame::enterLevel(3, c.withFade);
    env.h.step();

    kite::SceneManager& sm = kite::SceneManager::shared();
    kite::Scene* scene = running();
    ASSERT_TRUE(scene);
    const QFLoadingNode* loading = childOfType<QFLoadingNode>(scene);
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->getPosition(), kite::Vec2(240, 160));
    switch (c.place) {
      case Place::FirstScene:
        EXPECT_FALSE(sm.isInTransition());
        EXPECT_EQ(scene->getChildrenCount(), 1u);
        break;
      case Place::Overlay:
        EXPECT_EQ(scene, before);
        EXPECT_FALSE(sm.isInTransition());
        EXPECT_EQ(loading->getLocalZOrder(), EWGame::kLoadingOverlayDepth);
        EXPECT_EQ(scene->getChildrenCount(), 2u);
        break;
      case Place::FadedScene:
        EXPECT_NE(scene, before);
        EXPECT_EQ(scene->getChildrenCount(), 1u);
        ASSERT_TRUE(sm.isInTransition());
        EXPECT_EQ(sm.getTransitionColor(), kite::Color3B::black());
        EXPECT_EQ(framesOfFade(env), 6);
        break;
    }
  }
}

// One texture every 5 frames; with the last one a 0.3 s fade to a new play
// scene of the entered level.
TEST(EWGameEnterLevelTest, PlaySceneFollowsTheLastTexture) {
  const struct {
    const char* name;
    bool withFade;
    int framesAfterTheLastTexture;  // the faded scene starts a frame later
  } cases[] = {{"overlay", false, 0}, {"faded scene", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayEnv env;
    env.useLevelCount(30);
    env.h.runScene(kite::Scene::create());
    EWGame::enterLevel(12, c.withFade);
    ASSERT_EQ(EWGame::getGame(), nullptr);

    // The play layer is built in the frame of the last texture.
    const int files = static_cast<int>(EWGame::getImageFilesRequireForSceneIndex(1).size());
    int frames = 0;
    while (!EWGame::getGame() && frames < 1000) {
      env.h.step();
      ++frames;
    }
    EXPECT_EQ(frames, files * 5 + c.framesAfterTheLastTexture);
    EWGame* game = EWGame::getGame();
    ASSERT_TRUE(game);
    env.h.step();  // the replacement starts
    ASSERT_TRUE(kite::SceneManager::shared().isInTransition());
    EXPECT_EQ(childOfType<EWGame>(running()), game);
    EXPECT_TRUE(running()->getPhysicsWorld());
    EXPECT_EQ(framesOfFade(env), 18);
    EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 12);
    EXPECT_TRUE(game->getHasEntered());
  }
}

// From the level select over a running play scene: the overlay lies over
// that scene, whose layer stays the play layer until the new one is built;
// the old layer going away afterwards leaves the new one in place.
TEST(EWGameEnterLevelTest, OverARunningPlaySceneTheNewLayerTakesOver) {
  PlayEnv env;
  env.useLevelCount(6);
  PlayEnv::setLevel(0);
  kite::Scene* oldScene = env.h.runScene(EWGame::createScene());
  EWGame* oldGame = EWGame::getGame();
  ASSERT_TRUE(oldGame);

  EWGame::enterLevel(5, false);
  const QFLoadingNode* loading = childOfType<QFLoadingNode>(oldScene);
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->getLocalZOrder(), EWGame::kLoadingOverlayDepth);
  EXPECT_EQ(loading->getFilesToLoad(), EWGame::getImageFilesRequireForSceneIndex(2));
  env.h.step();
  EXPECT_EQ(EWGame::getGame(), oldGame);

  int frames = 0;
  while (EWGame::getGame() == oldGame && frames < 1000) {
    env.h.step();
    ++frames;
  }
  EWGame* newGame = EWGame::getGame();
  ASSERT_TRUE(newGame);
  EXPECT_NE(newGame, oldGame);
  env.h.step();  // the replacement starts
  EXPECT_EQ(framesOfFade(env), 18);
  env.h.step();  // the old scene has gone
  EXPECT_NE(running(), oldScene);
  EXPECT_EQ(EWGame::getGame(), newGame);
  EXPECT_EQ(childOfType<EWGame>(running()), newGame);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 5);
}

}  // namespace
