// The dot: its two halo files at their depths, its accessors' starting
// values, facing the way it moved (and keeping its rotation while still),
// and the eat effect, the halo's timeline "hit_circles".
#include "GameDot.h"

#include <gtest/gtest.h>

#include "kite/AnimationManager.h"
#include "tovin_fixture.h"

namespace {

using kite::Vec2;

struct DotEnv : tovin_test::TovinEnv {
  explicit DotEnv(bool halos = true) {
    if (halos) {
      writeScene(GameDot::kSquareHaloFile, R"({"root": {"kind": "node", "name": "square"}})");
      writeScene(GameDot::kEatHaloFile,
                 R"({"root": {"kind": "node", "id": "eat", "name": "eat"}, "sequences": [
                    {"name": "hit_circles", "duration": 0.5, "tracks": [{"node": "eat",
                     "property": "scale", "keyframes": [{"time": 0, "value": 1},
                     {"time": 0.5, "value": 2}]}]}]})");
    }
    runHolder();
    dot = GameDot::create();
    holder->addChild(dot);
  }
  GameDot* dot = nullptr;
};

TEST(GameDotTest, BuildsFromItsTwoHaloFiles) {
  DotEnv env;
  ASSERT_TRUE(env.dot);
  kite::Node* square = env.dot->getSquareHalo();
  kite::Node* eat = env.dot->getEatHalo();
  ASSERT_TRUE(square && eat);
  EXPECT_EQ(square->getName(), "square");
  EXPECT_EQ(eat->getName(), "eat");
  EXPECT_EQ(square->getParent(), env.dot);
  EXPECT_EQ(square->getLocalZOrder(), 3);
  EXPECT_EQ(eat->getLocalZOrder(), 2);
  EXPECT_EQ(env.dot->getOnCircle(), nullptr);
  EXPECT_EQ(env.dot->getLastOnCircle(), nullptr);
  EXPECT_EQ(env.dot->getNonRotateSpeed(), Vec2(0, 0));
  EXPECT_EQ(env.dot->getPosOnCircle(), Vec2(0, 0));
  EXPECT_EQ(env.dot->getLastPos(), Vec2(0, 0));
  EXPECT_FALSE(env.dot->getIgnorePositioning());
  EXPECT_FALSE(env.dot->onTouchBegan(nullptr, nullptr));
}

TEST(GameDotTest, FacesTheWayItMoved) {
  DotEnv env;
  struct Case {
    Vec2 move;
    float rotation;
  };
  const Case cases[] = {{{5, 0}, 90}, {{0, 5}, 0}, {{0, -5}, 180}, {{-5, 0}, -90}, {{3, 3}, 45}};
  env.dot->setPosition(100, 100);
  env.h.step();
  for (const Case& c : cases) {
    env.dot->setPosition(env.dot->getPosition() + c.move);
    env.h.step();
    EXPECT_FLOAT_EQ(env.dot->getRotation(), c.rotation) << c.move.x << ", " << c.move.y;
    EXPECT_EQ(env.dot->getLastPos(), env.dot->getPosition());
  }
  // Standing still keeps the rotation.
  env.h.step(5);
  EXPECT_FLOAT_EQ(env.dot->getRotation(), 45);
}

TEST(GameDotTest, FirstFrameFacesAwayFromTheOrigin) {
  DotEnv env;
  env.dot->setPosition(0, -40);
  env.h.step();
  EXPECT_FLOAT_EQ(env.dot->getRotation(), 180);
  DotEnv still;
  still.h.step(2);
  EXPECT_EQ(still.dot->getRotation(), 0);
}

TEST(GameDotTest, EatEffectRunsTheHalosTimeline) {
  DotEnv env;
  auto* manager = dynamic_cast<kite::AnimationManager*>(env.dot->getEatHalo()->getUserObject());
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->getRunningSequenceName(), "");
  env.dot->playEatEffect();
  EXPECT_EQ(manager->getRunningSequenceName(), GameDot::kEatTimeline);
  env.h.step(15);
  EXPECT_GT(env.dot->getEatHalo()->getScale(), 1.0f);
}

TEST(GameDotTest, MissingHaloFilesAreLoggedAndLeaveAWorkingDot) {
  // The generated root holds no halo files of this fixture's names? It does
  // when the art is there, so a root of its own is used.
  tovin_test::TovinEnv env;
  kite::FileUtils::shared().reset();
  kite::FileUtils::shared().setResourceRoot(env.h.resourceDir());
  env.runHolder();
  GameDot* dot = GameDot::create();
  ASSERT_TRUE(dot);
  env.holder->addChild(dot);
  EXPECT_EQ(dot->getSquareHalo(), nullptr);
  EXPECT_EQ(dot->getEatHalo(), nullptr);
  EXPECT_TRUE(env.h.log().contains("GameDot: the halo \"c_quare_halo\" could not be read"));
  dot->playEatEffect();
  EXPECT_TRUE(env.h.log().contains("GameDot: no eat effect to play"));
  dot->setPosition(10, 0);
  env.h.step();
  EXPECT_FLOAT_EQ(dot->getRotation(), 90);
}

}  // namespace
