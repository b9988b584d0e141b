// Actions on a single property: rotation (the shorter way), blink (restores
// the starting visibility), fades and tints from the current value, scale.
#include <gtest/gtest.h>

#include "action_fixture.h"

namespace action_test {
namespace {

using kite::Vec2;

class ActionProperties : public ActionFixture {};

TEST_F(ActionProperties, RotateToTurnsTheShorterWay) {
  // RotateTo wraps the turn to at most 180 degrees either way and leaves the end value unwrapped.
  // From 350 to 10 the difference is -340, taken as +20, so half is 360 and the end 370. A start
  // of 370 is first reduced to 10, hence 5 at half time. A turn of exactly 180, as from 90 to 270,
  // keeps its direction.
  struct Case {
    float start, to, half, end;
  } cases[] = {
      {0, 90, 45, 90}, {350, 10, 360, 370}, {10, 350, 0, -10},  {-170, 170, -180, -190},
      {370, 0, 5, 0},  {0, 720, 0, 0},      {0, -90, -45, -90}, {90, 270, 180, 270},
  };
  for (const Case& c : cases) {
    kite::Node* node = addNode();
    node->setRotation(c.start);
    node->runAction(kite::RotateTo::create(1, c.to));
    tick(30);
    EXPECT_NEAR(node->getRotation(), c.half, 1e-3) << c.start << " -> " << c.to;
    tick(30);
    EXPECT_NEAR(node->getRotation(), c.end, 1e-3) << c.start << " -> " << c.to;
    node->removeFromParent();
  }
}

TEST_F(ActionProperties, RotateByAddsToTheCurrentRotation) {
  kite::Node* node = addNode();
  node->setRotation(30);
  // RotateBy takes the angle as given, with no shorter way: 30 - 400 = -370.
  node->runAction(kite::RotateBy::create(0.5f, -400));
  tick(30);
  EXPECT_NEAR(node->getRotation(), -370, 1e-3);
}

TEST_F(ActionProperties, BlinkTogglesAndRestoresTheStartingVisibility) {
  for (bool startVisible : {true, false}) {
    kite::Node* node = addNode();
    node->setVisible(startVisible);
    node->runAction(kite::Blink::create(1, 2));
    std::vector<bool> seen;
    for (int i = 0; i < 59; ++i) {
      tick();
      // seen[i] is the state after i + 1 frames, so the checks below look at 0.1, 0.35, 0.6 and
      // 0.85 s. The 60th frame is left out because it ends the action.
      seen.push_back(node->isVisible());
    }
    // Slices of 0.5 s: toggled in the first quarter-second, as started in the second.
    EXPECT_EQ(seen[5], !startVisible);
    EXPECT_EQ(seen[20], startVisible);
    EXPECT_EQ(seen[35], !startVisible);
    EXPECT_EQ(seen[50], startVisible);
    tick();
    EXPECT_EQ(node->isVisible(), startVisible);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->removeFromParent();
  }
}

TEST_F(ActionProperties, StoppingABlinkRestoresTheVisibility) {
  kite::Node* node = addNode();
  node->runAction(kite::Blink::create(1, 2));
  // Five frames are about 0.08 s, inside the first toggled quarter-second, so the stop finds a
  // hidden node to restore.
  tick(5);
  ASSERT_FALSE(node->isVisible());
  node->stopAllActions();
  EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionProperties, FadesStartFromTheCurrentOpacity) {
  struct Case {
    const char* name;
    // The captureless lambdas convert to this plain function pointer because the casts make them
    // return exactly FiniteTimeAction*.
    kite::FiniteTimeAction* (*make)();
    uint8_t start, half, end;
  } cases[] = {
      {"fade in", [] { return static_cast<kite::FiniteTimeAction*>(kite::FadeIn::create(1)); }, 100,
       177, 255},
      {"fade out", [] { return static_cast<kite::FiniteTimeAction*>(kite::FadeOut::create(1)); },
       100, 50, 0},
      {"fade to", [] { return static_cast<kite::FiniteTimeAction*>(kite::FadeTo::create(1, 200)); },
       100, 150, 200},
      {"fade to lower",
       [] { return static_cast<kite::FiniteTimeAction*>(kite::FadeTo::create(1, 130)); }, 255, 192,
       130},
  };
  for (const Case& c : cases) {
    kite::Node* node = addNode();
    node->setOpacity(c.start);
    node->runAction(c.make());
    tick(30);
    // Fading in from 100 passes 177.5 at half time, which an integer opacity cannot hold, so a
    // difference of one is allowed. The end value must be exact.
    EXPECT_NEAR(node->getOpacity(), c.half, 1) << c.name;
    tick(30);
    EXPECT_EQ(node->getOpacity(), c.end) << c.name;
    node->removeFromParent();
  }
}

TEST_F(ActionProperties, TintToAndTintByStartFromTheCurrentColour) {
  kite::Node* node = addNode();
  node->setColor(kite::Color3B(200, 100, 0));
  node->runAction(kite::TintTo::create(1, 0, 100, 250));
  tick(30);
  const kite::Color3B half = node->getColor();  // channels are truncated
  EXPECT_NEAR(half.r, 100, 1);
  EXPECT_EQ(half.g, 100);
  EXPECT_NEAR(half.b, 125, 1);
  tick(30);
  EXPECT_EQ(node->getColor(), kite::Color3B(0, 100, 250));

  // This tint starts from (0, 100, 250): 100 - 200 stops at 0 and 250 + 10 stops at 255.
  node->runAction(kite::TintBy::create(1, 100, -200, 10));
  tick(60);
  EXPECT_EQ(node->getColor(), kite::Color3B(100, 0, 255)) << "channels clamp";
}

TEST_F(ActionProperties, ScaleByMultipliesAndScaleToSetsEachAxis) {
  kite::Node* node = addNode();
  node->setScale(2);
  node->runAction(kite::ScaleBy::create(1, 3));
  tick(60);
  EXPECT_FLOAT_EQ(node->getScaleX(), 6);
  EXPECT_FLOAT_EQ(node->getScaleY(), 6);
  // From 6 the axes run to -1 and 0.5, which gives 2.5 and 3.25 after 15 of the 30 frames.
  node->runAction(kite::ScaleTo::create(0.5f, -1, 0.5f));
  tick(15);
  EXPECT_NEAR(node->getScaleX(), 2.5f, 1e-4);
  EXPECT_NEAR(node->getScaleY(), 3.25f, 1e-4);
  tick(15);
  EXPECT_FLOAT_EQ(node->getScaleX(), -1);
  EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);
  // The reverse divides by the factors: -1 / 2 = -0.5 and 0.5 / 4 = 0.125.
  node->runAction(kite::ScaleBy::create(0.5f, 2, 4)->reverse());
  tick(30);
  EXPECT_FLOAT_EQ(node->getScaleX(), -0.5f);
  EXPECT_FLOAT_EQ(node->getScaleY(), 0.125f);
}

TEST_F(ActionProperties, InstantVisibilityAndPlacement) {
  kite::Node* node = addNode();
  // runAction alone changes nothing; the first tick then runs both instant actions in one frame.
  node->runAction(kite::Sequence::create(kite::Hide::create(), kite::Place::create(Vec2(7, 8))));
  EXPECT_TRUE(node->isVisible());
  tick();
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getPosition(), Vec2(7, 8));
  node->runAction(kite::ToggleVisibility::create());
  tick();
  EXPECT_TRUE(node->isVisible());
  // The reverse of Show hides the node, which the toggle above has just made visible.
  node->runAction(kite::Show::create()->reverse());
  tick();
  EXPECT_FALSE(node->isVisible());
  kite::Node* seen = nullptr;
  node->runAction(kite::CallFuncN::create([&](kite::Node* n) { seen = n; }));
  tick();
  EXPECT_EQ(seen, node);
}

}  // namespace
}  // namespace action_test
