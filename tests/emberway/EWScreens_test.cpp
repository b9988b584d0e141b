// The Emberway screens around the play scene, reached and stepped as a
// scripted host run would: from the launch through the title's tap and the
// opening story into the first level, a stored level entered from the
// title, the ending story back to a locked title. The screens' own layouts
// and timelines are in EWTitle_test, EWStories_test and EWPromo_test; the
// level select has its own file.
#include <gtest/gtest.h>

#include <string>

#include "EWGame.h"
#include "EWLogoScene.h"
#include "EWOpenAnimationLayer.h"
#include "EWOverAnimationLayer.h"
#include "QFButton.h"
#include "QFLoadingNode.h"
#include "QFLogoScene.h"
#include "VisibleRect.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;

using play_test::childOfType;

kite::SceneManager& scenes() { return kite::SceneManager::shared(); }
kite::Scene* running() { return scenes().getRunningScene(); }

// Steps until the running fade ends; the number of frames it took.
int stepThroughFade(PlayEnv& env) {
  int frames = 0;
  while (scenes().isInTransition() && frames < 600) {
    env.h.step();
    ++frames;
  }
  return frames;
}

// Steps until a play layer other than `previous` exists and its scene has
// taken over.
EWGame* stepUntilPlayScene(PlayEnv& env, const EWGame* previous = nullptr) {
  for (int frames = 0; frames < 2000; ++frames) {
    EWGame* game = EWGame::getGame();
    if (game && game != previous && !scenes().isInTransition() &&
        childOfType<EWGame>(running()) == game)
      return game;
    env.h.step();
  }
  return nullptr;
}

// A running title on a six-level list with "currentLevel" stored as given.
EWLogoScene* runTitle(PlayEnv& env, int storedLevel) {
  env.useLevelCount(6);
  kite::Settings::shared().setIntegerForKey(QFHelper::kCurrentLevelKey, storedLevel);
  env.h.runScene(EWLogoScene::createScene());
  return childOfType<EWLogoScene>(running());
}

const kite::Vec2 kAnywhere(100, 100);

TEST(EWLogoSceneTapTest, TapDuringTheIntroDoesNothing) {
  PlayEnv env;
  EWLogoScene* title = runTitle(env, 0);
  ASSERT_TRUE(title);
  kite::Scene* scene = running();
  const size_t replaces = scenes().getReplaceCount();
  EXPECT_TRUE(title->isTouchLocked());

  env.h.stepSeconds(6.9);
  env.h.tap(kAnywhere);
  env.h.step();
  EXPECT_EQ(running(), scene);
  EXPECT_FALSE(scenes().isInTransition());
  EXPECT_EQ(scenes().getReplaceCount(), replaces);
  EXPECT_TRUE(title->isTouchLocked());

  // The intro's end opens the title for the tap.
  env.h.stepSeconds(0.3);
  EXPECT_FALSE(title->isTouchLocked());
}

// A new player: the tap plays the opening story, whose end enters the first
// level without a fade; a second tap during the fade does nothing.
TEST(EWLogoSceneTapTest, FirstLevelGoesThroughTheOpeningStory) {
  PlayEnv env;
  EWLogoScene* title = runTitle(env, 0);
  ASSERT_TRUE(title);
  env.h.stepSeconds(7.2);
  env.h.tap(kAnywhere);
  ASSERT_TRUE(scenes().isInTransition());
  EXPECT_EQ(scenes().getTransitionColor(), kite::Color3B::black());
  EXPECT_TRUE(title->isTouchLocked());
  const size_t replaces = scenes().getReplaceCount();
  env.h.tap(kAnywhere);
  title->onTouchEnded(nullptr, nullptr);  // also one the fade would not hold back
  EXPECT_EQ(scenes().getReplaceCount(), replaces);

  // The story's scene enters as the fade starts; its time counts from there.
  const int fadeFrames = stepThroughFade(env);
  EXPECT_NEAR(fadeFrames, 36, 2);
  kite::Scene* story = running();
  ASSERT_EQ(story->getChildrenCount(), 1u);
  ASSERT_TRUE(childOfType<EWOpenAnimationLayer>(story));
  EXPECT_FALSE(story->getPhysicsWorld());

  // The story runs 28 s from its entry, then the level's art loads over it.
  env.h.stepSeconds(EWOpenAnimationLayer::kStorySeconds -
                    fadeFrames * testing_support::Harness::kDt - 0.2);
  EXPECT_FALSE(childOfType<QFLoadingNode>(story));
  EXPECT_EQ(EWGame::getGame(), nullptr);
  env.h.stepSeconds(0.4);
  EXPECT_TRUE(childOfType<QFLoadingNode>(story));
  EXPECT_TRUE(childOfType<EWOpenAnimationLayer>(story)->hasEnteredLevel());

  EWGame* game = stepUntilPlayScene(env);
  ASSERT_TRUE(game);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 0);
}

// From launch: the start-up logo hands over to the title, and taps alone
// lead through the opening story into the first level.
TEST(EWLogoSceneTapTest, LaunchReachesTheFirstLevelByTapping) {
  PlayEnv env;
  env.useLevelCount(6);
  QFLogoScene::setNextScene(&EWLogoScene::createScene);  // as the launch step sets it
  env.h.runScene(QFLogoScene::createScene());
  env.h.stepSeconds(QFLogoScene::kShowSeconds + 0.1);
  QFLogoScene::setNextScene(nullptr);
  EWLogoScene* title = childOfType<EWLogoScene>(running());
  ASSERT_TRUE(title);
  env.h.tap(kAnywhere);  // still in the intro
  EXPECT_EQ(childOfType<EWLogoScene>(running()), title);
  env.h.stepSeconds(EWLogoScene::kIntroSeconds);
  env.h.tap(kAnywhere);
  stepThroughFade(env);
  EXPECT_TRUE(childOfType<EWOpenAnimationLayer>(running()));
  ASSERT_TRUE(stepUntilPlayScene(env));
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 0);
}

// A returning player goes straight into the stored level through the
// loading scene; the title never shows the story.
TEST(EWLogoSceneTapTest, StoredLevelIsEnteredDirectly) {
  PlayEnv env;
  EWLogoScene* title = runTitle(env, 3);
  ASSERT_TRUE(title);
  kite::Scene* scene = running();
  env.h.stepSeconds(7.2);
  env.h.tap(kAnywhere);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 3);
  ASSERT_TRUE(scenes().isInTransition());
  stepThroughFade(env);
  EXPECT_NE(running(), scene);
  EXPECT_TRUE(childOfType<QFLoadingNode>(running()));
  EXPECT_FALSE(childOfType<EWOpenAnimationLayer>(running()));

  EWGame* game = stepUntilPlayScene(env);
  ASSERT_TRUE(game);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 3);
  EXPECT_TRUE(running()->getPhysicsWorld());
}

TEST(EWOverAnimationLayerTest, EndingStoryReturnsToTheTitleOnce) {
  PlayEnv env;
  env.useLevelCount(6);
  kite::Scene* ending = env.h.runScene(EWOverAnimationLayer::createScene());
  ASSERT_EQ(ending->getChildrenCount(), 1u);
  EWOverAnimationLayer* layer = childOfType<EWOverAnimationLayer>(ending);
  ASSERT_TRUE(layer);
  EXPECT_FALSE(ending->getPhysicsWorld());

  env.h.stepSeconds(EWOverAnimationLayer::kStorySeconds - 0.1);
  EXPECT_FALSE(scenes().isInTransition());
  EXPECT_FALSE(layer->hasLeftForTitle());
  int frames = 0;
  while (!scenes().isInTransition() && frames < 30) {
    env.h.step();
    ++frames;
  }
  EXPECT_LE(frames, 8);
  ASSERT_TRUE(scenes().isInTransition());
  EXPECT_EQ(scenes().getTransitionColor(), kite::Color3B::black());
  EXPECT_TRUE(layer->hasLeftForTitle());
  const size_t replaces = scenes().getReplaceCount();
  EXPECT_NEAR(stepThroughFade(env), 36, 2);
  env.h.stepSeconds(1);
  EXPECT_EQ(scenes().getReplaceCount(), replaces);
  ASSERT_EQ(running()->getChildrenCount(), 1u);
  EWLogoScene* title = childOfType<EWLogoScene>(running());
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->isTouchLocked());
}

}  // namespace
