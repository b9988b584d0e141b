// The nineteen chunk files of the "tovin" root as the game reads them (the
// shared registry with the circle kinds): each starts with a circle and has
// a content height; together they use every circle kind, both pickup sorts,
// groups, launchers and tagged speeds; every disc spans its circle's hit
// radius; there is no "l17"; and "l1", which Kelvey stacks too, meets
// Kelvey's rules.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

#include "CircleGame.h"
#include "CircleKinds.h"
#include "CircleType5.h"
#include "GameCircle.h"
#include "kite/FileUtils.h"
#include "kite/SceneReader.h"
#include "tovin_fixture.h"

namespace {

struct Seen {
  std::set<std::string> kinds;
  int pointPickups = 0, absorbPickups = 0, groupedCircles = 0, launchers = 0, taggedSpeeds = 0,
      negativeSpeeds = 0;
};

void checkCircle(GameCircle* circle, const std::string& where, Seen* seen) {
  seen->kinds.insert(typeid(*circle).name());
  kite::Node* disc = circle->getChildByTag(GameCircle::kTagDisc);
  ASSERT_TRUE(disc) << where;
  EXPECT_FLOAT_EQ(disc->getContentSize().width, 2 * circle->getRadius()) << where;
  if (auto* launcher = dynamic_cast<CircleType5*>(circle)) {
    ++seen->launchers;
    EXPECT_TRUE(launcher->getShootingSprite()) << where;
    EXPECT_TRUE(launcher->getInsideCircle()) << where;
  }
}

TEST(ChunkFilesTest, EveryFileMeetsTheChunkRulesAndTogetherTheyUseEveryPiece) {
  tovin_test::TovinEnv env;
  Seen seen;
  EXPECT_EQ(CircleGame::kChunkFileCount, 19);
  for (const char* name : CircleGame::kChunkFiles) {
    SCOPED_TRACE(name);
    kite::Node* root = tovin_test::TovinEnv::read(name);
    ASSERT_TRUE(root);
    EXPECT_GT(root->getContentSize().height, 0);
    EXPECT_EQ(root->getContentSize().width, 480);
    ASSERT_GT(root->getChildrenCount(), 0u);
    EXPECT_TRUE(dynamic_cast<GameCircle*>(root->getChildren().at(0)));
    for (kite::Node* child : root->getChildren()) {
      if (auto* circle = dynamic_cast<GameCircle*>(child)) {
        EXPECT_NE(child->getTag(), CircleGame::kTagPickup);
        if (child->getTag() != CircleGame::kTagDefaultSpeed) ++seen.taggedSpeeds;
        if (child->getTag() < CircleGame::kTagDefaultSpeed) ++seen.negativeSpeeds;
        checkCircle(circle, name, &seen);
      } else if (child->getTag() == CircleGame::kTagPickup) {
        const kite::Color3B c = child->getColor();
        if (c.r >= 250 && c.g <= 249) {
          EXPECT_EQ(c, kite::Color3B(255, 0, 67));
          ++seen.pointPickups;
        } else {
          EXPECT_EQ(c, kite::Color3B(132, 242, 0));
          ++seen.absorbPickups;
        }
      } else {
        for (kite::Node* member : child->getChildren()) {
          auto* circle = dynamic_cast<GameCircle*>(member);
          ASSERT_TRUE(circle) << "a group holds only circles";
          EXPECT_EQ(member->getTag(), CircleGame::kTagDefaultSpeed);
          ++seen.groupedCircles;
          checkCircle(circle, name, &seen);
        }
      }
    }
  }
  EXPECT_EQ(seen.kinds.size(), size_t(CircleKinds::kCount));
  EXPECT_GT(seen.pointPickups, 0);
  EXPECT_GT(seen.absorbPickups, 0);
  EXPECT_GT(seen.groupedCircles, 0);
  EXPECT_GT(seen.launchers, 1);
  EXPECT_GT(seen.taggedSpeeds, 0);
  EXPECT_GT(seen.negativeSpeeds, 0);
  EXPECT_FALSE(kite::FileUtils::shared().isFileExist(kite::SceneReader::withExtension("l17")));
}

// Kelvey's rules: the first child circles at the speed of its tag (1 to 4),
// by the radius of its disc, with the dot (which starts 100 above the
// centre of the view) not straight above it and never below the fall-out
// line; a node tagged 4 has children 5 and 55 for Kelvey to turn.
TEST(ChunkFilesTest, FirstChunkAlsoMeetsKelveysRules) {
  tovin_test::TovinEnv env;
  kite::Node* root = tovin_test::TovinEnv::read(CircleGame::kChunkFiles[0]);
  ASSERT_TRUE(root);
  ASSERT_GT(root->getChildrenCount(), 0u);
  kite::Node* first = root->getChildren().at(0);
  EXPECT_GE(first->getTag(), 1);
  EXPECT_LE(first->getTag(), 4);
  kite::Node* disc = first->getChildByTag(GameCircle::kTagDisc);
  ASSERT_TRUE(disc);
  const float radius = disc->getContentSize().width / 2;
  EXPECT_NE(first->getPositionX(), 240);  // the dot's start x on a 480 view
  EXPECT_GT(first->getPositionY() - radius, -10);
  for (kite::Node* child : root->getChildren()) {
    if (child->getTag() != 4) continue;
    EXPECT_TRUE(child->getChildByTag(5));
    EXPECT_TRUE(child->getChildByTag(55));
  }
}

}  // namespace
