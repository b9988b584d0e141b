// The opening and ending stories: their scene files placed and scaled for
// the visible height, the opening's second part at 10 s with the light in
// its child 116 and the first level at 28 s; the ending's rising nodes
// (paths, start delays, scale and fades), its closing text at 21 s and the
// title at 29 s; no input; and both stories ending on time when a scene
// file is missing or lacks its tagged child.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWGame.h"
#include "EWLogoScene.h"
#include "EWOpenAnimationLayer.h"
#include "EWOverAnimationLayer.h"
#include "QFLoadingNode.h"
#include "kite/Label.h"
#include "kite/Random.h"
#include "kite/SceneManager.h"
#include "play_fixture.h"

namespace {

using play_test::childOfType;
using play_test::PlayEnv;

kite::SceneManager& scenes() { return kite::SceneManager::shared(); }
kite::Scene* running() { return scenes().getRunningScene(); }

// A visible area of 480 x 360: the stories scale by 360 / 271.
constexpr float kTop = 360;
constexpr float kStoryScale = kTop / 271;

struct StoryEnv : PlayEnv {
  explicit StoryEnv(int language = 0) : PlayEnv(options(language)) { useLevelCount(6); }
  static testing_support::HarnessOptions options(int language) {
    testing_support::HarnessOptions o;
    o.frame = kite::Size(960, 720);
    o.language = language;
    return o;
  }
};

void expectPlacedStory(const kite::Node* node) {
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getPosition(), kite::Vec2(240, kTop / 2));
  EXPECT_FLOAT_EQ(node->getScaleX(), kStoryScale);
  EXPECT_FLOAT_EQ(node->getScaleY(), kStoryScale);
}

TEST(EWOpenStoryTest, TwoPartsThenTheFirstLevelAt28Seconds) {
  StoryEnv env;
  kite::Scene* scene = env.h.runScene(EWOpenAnimationLayer::createScene());
  EWOpenAnimationLayer* story = childOfType<EWOpenAnimationLayer>(scene);
  ASSERT_TRUE(story);
  EXPECT_FALSE(scene->getPhysicsWorld());
  EXPECT_FALSE(story->isTouchEnabled());
  EXPECT_FALSE(story->isUpdateScheduled());
  ASSERT_EQ(story->getChildrenCount(), 1u);
  kite::Node* first = story->getChildren().at(0);
  expectPlacedStory(first);
  const auto music = env.audio->callsNamed("playMusic");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_NE(music[0].file.find("home.mp3"), std::string::npos);
  EXPECT_TRUE(music[0].loop);

  env.h.stepSeconds(9.95);
  EXPECT_EQ(story->getChildrenCount(), 1u);
  env.h.stepSeconds(0.1);
  ASSERT_EQ(story->getChildrenCount(), 2u);
  EXPECT_EQ(story->getChildren().at(0), first);  // stays, under the second
  kite::Node* second = story->getChildren().at(1);
  expectPlacedStory(second);
  EXPECT_EQ(second->getLocalZOrder(), first->getLocalZOrder());
  kite::Node* holder = second->getChildByTag(EWOpenAnimationLayer::kTagLightHolder);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->getChildrenCount(), 1u);  // the light

  // Taps change nothing.
  env.h.tap(kite::Vec2(240, 180));
  EXPECT_FALSE(scenes().isInTransition());

  env.h.stepSeconds(17.8);
  EXPECT_FALSE(childOfType<QFLoadingNode>(scene));
  EXPECT_EQ(EWGame::getGame(), nullptr);
  env.h.stepSeconds(0.2);
  QFLoadingNode* loading = childOfType<QFLoadingNode>(scene);
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading->getLocalZOrder(), EWGame::kLoadingOverlayDepth);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 0);
  EXPECT_TRUE(story->hasEnteredLevel());
}

// A story file that cannot be read, or lacks its child 116, skips its step
// with a log line; the first level still comes at 28 s.
TEST(EWOpenStoryTest, MissingPartsAreSkippedAndTheStoryEndsOnTime) {
  const std::string broken = "not a scene file";
  const std::string noHolder =
      R"({"version": 1, "root": {"kind": "node", "children": [{"kind": "node", "tag": 5}]}})";
  struct Case {
    const char* file;
    std::string content;
    size_t children;  // of the story layer at 10 s
    const char* logged;
  };
  const Case cases[] = {
      {"wisp_begin.scene", broken, 1, "\"wisp_begin\" could not be read"},
      {"wisp_begin_01.scene", broken, 1, "\"wisp_begin_01\" could not be read"},
      {"wisp_begin_01.scene", noHolder, 2, "has no child 116"},
      {"wisp_begin_light.scene", broken, 2, "\"wisp_begin_light\" could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.logged);
    StoryEnv env;
    env.h.writeResource(c.file, c.content);
    kite::Scene* scene = env.h.runScene(EWOpenAnimationLayer::createScene());
    EWOpenAnimationLayer* story = childOfType<EWOpenAnimationLayer>(scene);
    ASSERT_TRUE(story);
    env.h.stepSeconds(10.05);
    EXPECT_EQ(story->getChildrenCount(), c.children);
    EXPECT_TRUE(env.h.log().contains(c.logged));
    env.h.stepSeconds(17.85);
    EXPECT_FALSE(childOfType<QFLoadingNode>(scene));
    env.h.stepSeconds(0.1);
    EXPECT_TRUE(childOfType<QFLoadingNode>(scene));
  }
}

// The ending's file with a group of `count` nodes at (10 i, -20) and the
// group at (0, -50) of the file's root.
std::string endingFile(int count) {
  std::string nodes;
  for (int i = 0; i < count; ++i)
    nodes += std::string(i ? "," : "") + R"({"kind": "node", "position": [)" +
             std::to_string(10 * i) + ", -20]}";
  return R"({"version": 1, "root": {"kind": "node", "children": [
    {"kind": "node", "tag": 111, "position": [0, -50], "children": [)" +
         nodes + "]}]}}";
}

TEST(EWEndingTest, ClosingTextIsTheTwoLinesCentredInBlack) {
  struct Case {
    int language;
    bool translated;
  };
  for (const Case c : {Case{0, false}, Case{2, true}, Case{9, true}}) {
    SCOPED_TRACE(c.language);
    StoryEnv env(c.language);
    kite::Scene* scene = env.h.runScene(EWOverAnimationLayer::createScene());
    EWOverAnimationLayer* ending = childOfType<EWOverAnimationLayer>(scene);
    ASSERT_TRUE(ending);
    kite::Label* text = ending->getText();
    ASSERT_TRUE(text);
    const std::string first = "A tomb stone lay right infront of her.";
    const std::string second = "And it's the end of her dreams.";
    const QFHelper* helper = QFHelper::getInstance();
    if (c.translated) {
      EXPECT_NE(helper->localizedString(first), first);
      EXPECT_NE(helper->localizedString(second), second);
    }
    EXPECT_EQ(text->getString(),
              helper->localizedString(first) + "\n" + helper->localizedString(second));
    EXPECT_EQ(text->getStringNumLines(), 2);
    EXPECT_NE(text->getTTFConfig().fontFilePath.find("ws.ttf"), std::string::npos);
    EXPECT_FLOAT_EQ(text->getFontSize(), 20);
    EXPECT_EQ(text->getTextColor(), kite::Color4B(0, 0, 0, 255));
    EXPECT_EQ(text->getHorizontalAlignment(), kite::TextHAlignment::Center);
    EXPECT_EQ(text->getLocalZOrder(), 99);
    EXPECT_EQ(text->getPosition(), kite::Vec2(240, kTop / 2));
    EXPECT_EQ(text->getOpacity(), 0);
  }
}

// The text fades in from 21 s; at 29 s a 0.6 s fade leads to a new title.
// The ending takes no input and plays no music of its own.
TEST(EWEndingTest, TextAt21SecondsAndTheTitleAt29) {
  StoryEnv env;
  kite::Scene* scene = env.h.runScene(EWOverAnimationLayer::createScene());
  EWOverAnimationLayer* ending = childOfType<EWOverAnimationLayer>(scene);
  ASSERT_TRUE(ending);
  EXPECT_FALSE(scene->getPhysicsWorld());
  EXPECT_FALSE(ending->isTouchEnabled());
  EXPECT_FALSE(ending->isUpdateScheduled());
  kite::Label* text = ending->getText();
  ASSERT_TRUE(text);
  env.h.tap(kite::Vec2(240, 180));
  env.h.stepSeconds(20.9);
  EXPECT_EQ(text->getOpacity(), 0);
  env.h.stepSeconds(0.35);
  EXPECT_NEAR(text->getOpacity(), 127, 20);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(text->getOpacity(), 255);
  env.h.stepSeconds(7.3);
  EXPECT_FALSE(scenes().isInTransition());
  EXPECT_TRUE(env.audio->callsNamed("playMusic").empty());
  int waited = 0;
  while (!scenes().isInTransition() && waited < 30) {
    env.h.step();
    ++waited;
  }
  EXPECT_NEAR(waited, 9, 2);  // 28.85 s + 9 frames: 29 s
  ASSERT_TRUE(scenes().isInTransition());
  EXPECT_EQ(scenes().getTransitionColor(), kite::Color3B::black());
  EXPECT_TRUE(ending->hasLeftForTitle());
  int frames = 0;
  while (scenes().isInTransition() && frames < 100) {
    env.h.step();
    ++frames;
  }
  EXPECT_NEAR(frames, 36, 2);
  EXPECT_TRUE(childOfType<EWLogoScene>(running()));
}

TEST(EWEndingTest, StoryNodeAndItsGroupArePlacedAndScaled) {
  StoryEnv env;
  kite::Scene* scene = env.h.runScene(EWOverAnimationLayer::createScene());
  EWOverAnimationLayer* ending = childOfType<EWOverAnimationLayer>(scene);
  ASSERT_TRUE(ending);
  kite::Node* story = nullptr;
  for (kite::Node* child : ending->getChildren())
    if (child != ending->getText()) story = child;
  expectPlacedStory(story);
  kite::Node* group = story->getChildByTag(EWOverAnimationLayer::kTagGroup);
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->isCascadeOpacityEnabled());
  // The demo's ending has at least 30 rising nodes, all grown from 0.
  EXPECT_GE(group->getChildrenCount(), 30u);
  for (kite::Node* node : group->getChildren()) EXPECT_FLOAT_EQ(node->getScale(), 0);
}

// The control points, drawn from the shared generator in the table's order.
TEST(EWEndingTest, FlightPathControlPoints) {
  PlayEnv env;
  QFHelper::getInstance();  // its initialisation seeds the generator
  kite::random::seed(1234);
  kite::Random48 copy(1234);
  const kite::Vec2 start(12, -30);
  const float ty = 200;
  const std::vector<kite::Vec2> points = EWOverAnimationLayer::flightPath(start, ty);
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[0], start);
  EXPECT_EQ(points[1], kite::Vec2(82.8f, 145.8f));
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const float dx = -30 + static_cast<float>(copy.next31() / 2147483648.0) * 60;
    const float r = static_cast<float>(copy.next31() / 2147483648.0);
    EXPECT_NEAR(points[static_cast<size_t>(k + 1)].x, 12 + dx, 1e-3);
    EXPECT_NEAR(points[static_cast<size_t>(k + 1)].y, -30 + (ty + 30) * k / 3 + r * 15, 1e-3);
  }
  // k = 3 lies at the exit height plus up to 15 units.
  EXPECT_GE(points[4].y, ty);
  EXPECT_LT(points[4].y, ty + 15);
}

// Node i starts 0.1 i s after the entry, grows to 0.3 and fades in, and
// ends its path at its last control point, a third of the climb above the
// exit height (30 units over the view's top), then fades out.
TEST(EWEndingTest, NodesRiseOneAfterTheOtherOutOfTheTop) {
  StoryEnv env;
  env.h.writeResource("wisp_over.scene", endingFile(30));
  QFHelper::getInstance();  // its initialisation seeds the generator
  kite::random::seed(99);
  kite::Random48 copy(99);
  kite::Scene* scene = env.h.runScene(EWOverAnimationLayer::createScene());
  EWOverAnimationLayer* ending = childOfType<EWOverAnimationLayer>(scene);
  ASSERT_TRUE(ending);
  kite::Node* story = ending->getChildren().at(0);
  kite::Node* group = story->getChildByTag(EWOverAnimationLayer::kTagGroup);
  ASSERT_TRUE(group);
  ASSERT_EQ(group->getChildrenCount(), 30u);
  // The world point (0, top + 30) in the group's space.
  const float ty = (kTop + 30 - kTop / 2) / kStoryScale + 50;
  // Node 0's draws: four points, then its path, scale and fade durations.
  float lastX = 0, lastY = 0;
  for (int k = 1; k <= 4; ++k) {
    lastX = -30 + static_cast<float>(copy.next31() / 2147483648.0) * 60;
    lastY = -20 + (ty + 20) * k / 3 + static_cast<float>(copy.next31() / 2147483648.0) * 15;
  }
  const float path = 4 + static_cast<float>(copy.next31() / 2147483648.0) * 1.8f;

  kite::Node* firstNode = group->getChildren().at(0);
  kite::Node* lastNode = group->getChildren().at(29);
  const kite::Vec2 lastStart = lastNode->getPosition();
  env.h.stepSeconds(2.85);
  EXPECT_EQ(lastNode->getPosition(), lastStart);
  EXPECT_FLOAT_EQ(lastNode->getScale(), 0);
  env.h.stepSeconds(0.1);
  EXPECT_NE(lastNode->getPosition(), lastStart);
  EXPECT_GT(lastNode->getScale(), 0);

  env.h.stepSeconds(path - 2.95 + 0.05);
  EXPECT_NEAR(firstNode->getPositionX(), lastX, 1e-2);
  EXPECT_NEAR(firstNode->getPositionY(), lastY, 1e-2);
  EXPECT_GT(lastY, ty);
  EXPECT_FLOAT_EQ(firstNode->getScale(), 0.3f);
  EXPECT_GT(firstNode->getOpacity(), 200);
  env.h.stepSeconds(0.5);
  EXPECT_EQ(firstNode->getOpacity(), 0);
}

// Without the file or its group the ending still shows its text at 21 s
// and returns to the title at 29 s.
TEST(EWEndingTest, MissingFileOrGroupStillEndsOnTime) {
  struct Case {
    const char* what;
    std::string content;
    const char* logged;
  };
  const Case cases[] = {
      {"unreadable", "not a scene file", "\"wisp_over\" could not be read"},
      {"no group",
       R"({"version": 1, "root": {"kind": "node", "children": [{"kind": "node", "tag": 7}]}})",
       "has no child 111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoryEnv env;
    env.h.writeResource("wisp_over.scene", c.content);
    kite::Scene* scene = env.h.runScene(EWOverAnimationLayer::createScene());
    EWOverAnimationLayer* ending = childOfType<EWOverAnimationLayer>(scene);
    ASSERT_TRUE(ending);
    EXPECT_TRUE(env.h.log().contains(c.logged));
    ASSERT_TRUE(ending->getText());
    env.h.stepSeconds(21.6);
    EXPECT_EQ(ending->getText()->getOpacity(), 255);
    env.h.stepSeconds(7.5);
    EXPECT_TRUE(scenes().isInTransition());
    EXPECT_TRUE(ending->hasLeftForTitle());
  }
}

}  // namespace
