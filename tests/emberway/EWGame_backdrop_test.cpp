// The play backdrop: the strips of each art set, which of them follow the
// camera and how fast, and the nodes laid around them (dark cover, scene
// light, game node, hidden heroine).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWGame.h"
#include "QFInfiniteScrollNode.h"
#include "kite/Sprite.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;

// The level count and level have to be set before createScene, since the tests read the strips
// straight after it. The scene is never run, so they see the layer as it was built, before its
// first frame. Gives null when no scene could be made.
EWGame* makeGame(PlayEnv& env, int levels, int level) {
  env.useLevelCount(levels);
  PlayEnv::setLevel(level);
  return EWGame::createScene() ? EWGame::getGame() : nullptr;
}

// Children of the backdrop that are not scroll strips are left out. The child order is kept, and
// the art set test relies on it.
std::vector<QFInfiniteScrollNode*> stripsOf(const EWGame* game) {
  std::vector<QFInfiniteScrollNode*> strips;
  for (kite::Node* child : game->getBackgroundNode()->getChildren())
    if (auto* strip = dynamic_cast<QFInfiniteScrollNode*>(child)) strips.push_back(strip);
  return strips;
}

// The first strip showing the picture wins. Null means the art set has no such strip, so callers
// assert the result before using it.
QFInfiniteScrollNode* stripNamed(const EWGame* game, const std::string& picture) {
  for (QFInfiniteScrollNode* strip : stripsOf(game))
    if (strip->getFileName() == picture) return strip;
  return nullptr;
}

// The backdrop uses the same art set as the preload list; every picture of
// every set is in the demo art, so each strip gets its two copies.
TEST(EWGameBackdropTest, ArtSetOfTheLevel) {
  // The cases fit level / (levels / 3) in whole numbers, with a divisor of at least 1. Of 30
  // levels, 9 / 10 gives set 0 and 10 / 10 gives set 1. With 31 levels the divisor is still 10, so
  // level 30 lands in set 3, and with 2 levels the divisor 0 is raised to 1.
  const struct {
    int levels, level, set;
  } cases[] = {{30, 0, 0},  {30, 9, 0},  {30, 10, 1}, {30, 19, 1}, {30, 20, 2},
               {30, 29, 2}, {31, 30, 3}, {2, 1, 1},   {1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, level " << c.level);
    PlayEnv env;
    const EWGame* game = makeGame(env, c.levels, c.level);
    ASSERT_TRUE(game);
    std::vector<std::string> pictures;
    for (const QFInfiniteScrollNode* strip : stripsOf(game)) {
      pictures.push_back(strip->getFileName());
      EXPECT_EQ(strip->getTiles().size(), 2u) << strip->getFileName();
    }
    // Comparing whole lists catches a missing or extra strip as well as a changed order.
    EXPECT_EQ(pictures, EWGame::getImageFilesRequireForSceneIndex(c.set));
  }
}

TEST(EWGameBackdropTest, DepthsAndTagsOfSomeStrips) {
  // With three levels each level has an art set to itself, so the level also picks the set. The
  // tag doubles as the parallax factor in hundredths, and a negative tag marks a strip that stands
  // still.
  const struct {
    int levels, level;
    const char* picture;
    int depth, tag;
  } cases[] = {
      {3, 0, "wisp_scene_forest_05.png", 7, 35},     {3, 0, "wisp_scene_forest_11.png", 1, 5},
      {3, 0, "wisp_scene_stone.png", 15, 70},        {3, 0, "wisp_scene_fog_02.png", 14, -5},
      {3, 0, "wisp_scene_fog_01.png", 13, -6},       {3, 1, "wisp_scene_temple_09.png", 15, 45},
      {3, 1, "wisp_scene_temple_stone.png", 15, 70}, {3, 2, "wisp_scene_lake_05.png", 15, 25},
      {3, 2, "wisp_scene_lake_06.png", 14, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    PlayEnv env;
    const EWGame* game = makeGame(env, c.levels, c.level);
    ASSERT_TRUE(game);
    const QFInfiniteScrollNode* strip = stripNamed(game, c.picture);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->getLocalZOrder(), c.depth);
    EXPECT_EQ(strip->getTag(), c.tag);
  }
}

// Strips follow the camera at tag / 100 of its movement; the fog strips
// (and the lake's 06 and 07) never do.
TEST(EWGameBackdropTest, UpdateBackgroundScrollsByTheParallaxFactor) {
  // Each expected value is the camera movement of -10 times tag / 100. The stone strip has tag 70
  // and moves -7, forest 11 has tag 5 and moves -0.5. A negative tag must give exactly no
  // movement, not a slow scroll the other way.
  const struct {
    int level;  // of three levels: one per art set
    const char* picture;
    float moved;
  } cases[] = {
      {0, "wisp_scene_stone.png", -7.0f},     {0, "wisp_scene_forest_11.png", -0.5f},
      {0, "wisp_scene_forest_01.png", -5.5f}, {0, "wisp_scene_fog_01.png", 0.0f},
      {0, "wisp_scene_fog_02.png", 0.0f},     {1, "wisp_scene_temple_stone.png", -7.0f},
      {1, "wisp_scene_fog_01.png", 0.0f},     {2, "wisp_scene_lake_01.png", -0.5f},
      {2, "wisp_scene_lake_06.png", 0.0f},    {2, "wisp_scene_lake_07.png", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    PlayEnv env;
    EWGame* game = makeGame(env, 3, c.level);
    ASSERT_TRUE(game);
    const QFInfiniteScrollNode* strip = stripNamed(game, c.picture);
    ASSERT_TRUE(strip);
    ASSERT_FALSE(strip->getTiles().empty());
    const float before = strip->getTiles().at(0)->getPosition().x;
    game->updateBackground(-10.0f);
    EXPECT_NEAR(strip->getTiles().at(0)->getPosition().x - before, c.moved, 1e-4);
  }
}

// The scale 320 / 271, about 1.18, makes 271 units of the backdrop fill the view height of 320.
// Both axes share it, so the pictures keep their proportions.
TEST(EWGameBackdropTest, BackdropStartsDarkAndScaledToTheViewHeight) {
  PlayEnv env;
  EWGame* game = makeGame(env, 6, 0);
  ASSERT_TRUE(game);
  const kite::Node* backdrop = game->getBackgroundNode();
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(backdrop->getParent(), game);
  EXPECT_EQ(backdrop->getLocalZOrder(), -2);
  EXPECT_EQ(backdrop->getColor(), kite::Color3B(51, 51, 51));
  EXPECT_FLOAT_EQ(backdrop->getScaleX(), 320.0f / 271.0f);
  EXPECT_FLOAT_EQ(backdrop->getScaleY(), 320.0f / 271.0f);
  // The strips show the darkness through the cascading colour.
  EXPECT_EQ(stripsOf(game).front()->getDisplayedColor(), kite::Color3B(51, 51, 51));
}

TEST(EWGameBackdropTest, CoverLightGameNodeAndHiddenHeroine) {
  PlayEnv env;
  EWGame* game = makeGame(env, 6, 0);
  ASSERT_TRUE(game);

  const kite::Sprite* light = game->getSceneLight();
  ASSERT_TRUE(light);
  EXPECT_EQ(light->getLocalZOrder(), 20);
  EXPECT_EQ(light->getOpacity(), 180);
  const float height = light->getContentSize().height;
  // The light stands 30 units left of the middle of the 480 wide view. Half its height is taken
  // off 320 so that its top edge meets the top of the view.
  EXPECT_EQ(light->getPosition(), kite::Vec2(240 - 30, 320 - height / 2));

  const kite::Sprite* cover = nullptr;
  // The cover is looked up by its depth of -1, which puts it over the backdrop at -2 and under the
  // game node at 1.
  for (kite::Node* child : game->getChildren())
    if (child->getLocalZOrder() == -1) cover = dynamic_cast<kite::Sprite*>(child);
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->getPosition(), kite::Vec2(240, 160));
  // The bounding box includes the scale, so this checks the size on screen and not that of the
  // picture. The tolerance allows for rounding in the scaling.
  EXPECT_NEAR(cover->getBoundingBox().size.width, 480, 1e-3);
  EXPECT_NEAR(cover->getBoundingBox().size.height, 320, 1e-3);

  kite::Node* gameNode = game->getGameNode();
  ASSERT_TRUE(gameNode);
  EXPECT_EQ(gameNode->getParent(), game);
  EXPECT_EQ(gameNode->getLocalZOrder(), 1);
  const EWHero* hero = game->getHero();
  ASSERT_TRUE(hero);
  EXPECT_EQ(hero->getParent(), gameNode);
  EXPECT_EQ(hero->getLocalZOrder(), 3);
  // She is already a child of the game node at this point, but stays hidden while the layer has
  // not been run.
  EXPECT_FALSE(hero->isVisible());
}

}  // namespace
