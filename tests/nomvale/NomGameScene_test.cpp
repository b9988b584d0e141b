#include <gtest/gtest.h>

#include "kite/Physics.h"
#include "nom_fixture.h"

namespace {

TEST(NomGameSceneTest, SceneHoldsTheLayerWithAGravityFreeWorld) {
  nom_test::NomEnv env;
  NomGameScene* game = env.runGame();
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->getWorld(), nullptr);
  EXPECT_EQ(game->getWorld(), game->getScene()->getPhysicsWorld());
  EXPECT_EQ(game->getWorld()->getGravity(), kite::Vec2(0, 0));
}

}  // namespace
