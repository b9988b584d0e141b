// The circle base: the final speed (pushed away from zero by the bonus,
// never below 60, truncated), the base's own turn and hit test, the colours
// recorded on entry, the landing and take-off looks and sounds, and the
// switch into and out of the inverted phase (which pauses the circle on
// Android only).
#include "GameCircle.h"

#include <gtest/gtest.h>

#include <string>

#include "CircleType1.h"
#include "kite/Actions.h"
#include "kite/GLProgram.h"
#include "kite/Platform.h"
#include "kite/Sprite.h"
#include "tovin_fixture.h"

namespace {

using kite::Color3B;
using kite::Vec2;

TEST(GameCircleTest, FinalSpeedIsPushedAwayFromZeroAndFloored) {
  struct Case {
    float speed, bonus;
    int expected;
  };
  const Case cases[] = {
      {80, 0, 80},     {80, 5, 85},      {80, 2.5f, 82},   {80, -100, 60},  {-150, 30, -180},
      {-80, -30, -60}, {0, 0, 60},       {-80.5f, 0, -80}, {60, 0, 60},     {-60, 0, -60},
      {59.9f, 0, 60},  {-59.9f, 0, -60}, {200.9f, 0, 200}, {-1, -100, -60},
  };
  kite::RefPtr<GameCircle> circle = GameCircle::create();
  for (const Case& c : cases) {
    circle->setRotatingSpeed(c.speed);
    EXPECT_EQ(circle->getFinalSpeed(c.bonus), c.expected) << c.speed << " with " << c.bonus;
  }
}

TEST(GameCircleTest, BaseStartsAtSixtyAndSeventyThreeAndTurnsWithoutFloor) {
  kite::RefPtr<GameCircle> circle = GameCircle::create();
  EXPECT_EQ(circle->getRotatingSpeed(), 60);
  EXPECT_EQ(circle->getRadius(), 73);
  EXPECT_FALSE(circle->getIsActive());
  EXPECT_EQ(circle->getDiscColor(), Color3B(0, 0, 0));
  circle->setRotatingSpeed(10);
  circle->doRotate(0.5f, 5);
  EXPECT_FLOAT_EQ(circle->getRotation(), 7.5f);
  circle->setRotatingSpeed(-10);
  circle->doRotate(1, 5);
  EXPECT_FLOAT_EQ(circle->getRotation(), -7.5f);
  // The base's own test: at most the radius from its position.
  circle->setPosition(100, 100);
  EXPECT_EQ(circle->checkCollisionType(Vec2(173, 100)), GameCircle::kContactLand);
  EXPECT_EQ(circle->checkCollisionType(Vec2(173.1f, 100)), GameCircle::kContactNone);
  EXPECT_FALSE(circle->onTouchBegan(nullptr, nullptr));
}

// A kind 1 circle with a disc (99) coloured disc and a second child
// coloured other, entered into the running scene.
struct CircleEnv : tovin_test::TovinEnv {
  static constexpr Color3B kDisc{63, 169, 245};
  static constexpr Color3B kOther{10, 20, 30};
  CircleEnv() {
    writeScene(GameCircle::kHaloFile, R"({"root": {"kind": "node", "contentSize": [10, 10]}})");
    runHolder(Vec2(40, 60));
    circle = CircleType1::create();
    disc = kite::Sprite::create("circles_type1.png");
    disc->setTag(GameCircle::kTagDisc);
    disc->setColor(kDisc);
    other = kite::Sprite::create("circles_pickup.png");
    other->setColor(kOther);
    circle->addChild(other);
    circle->addChild(disc);
    circle->setPosition(200, 300);
    holder->addChild(circle);
    audio->clear();
  }
  size_t effects(const char* name) const {
    size_t n = 0;
    for (const kite::AudioCall& c : audio->callsNamed("playEffect")) {
      if (c.file.size() >= std::string(name).size() &&
          c.file.compare(c.file.size() - std::string(name).size(), std::string::npos, name) == 0) {
        EXPECT_FALSE(c.loop);
        EXPECT_EQ(c.pitch, 1);
        EXPECT_EQ(c.pan, 0);
        EXPECT_EQ(c.gain, 1);
        ++n;
      }
    }
    return n;
  }
  // The children the landing added under the disc, in child order.
  kite::Node* discChild(size_t i) const {
    return i < disc->getChildrenCount() ? disc->getChildren().at(i) : nullptr;
  }
  CircleType1* circle = nullptr;
  kite::Sprite* disc = nullptr;
  kite::Sprite* other = nullptr;
};

TEST(GameCircleTest, EntryRecordsChildColoursAndDiscColour) {
  CircleEnv env;
  ASSERT_TRUE(env.disc);
  EXPECT_EQ(env.circle->getChildColors(),
            (std::vector<Color3B>{CircleEnv::kOther, CircleEnv::kDisc}));
  EXPECT_EQ(env.circle->getDiscColor(), CircleEnv::kDisc);
  EXPECT_TRUE(env.h.log().contains("r=63,g=169,b=245"));
  EXPECT_TRUE(env.circle->isCascadeOpacityEnabled());
}

TEST(GameCircleTest, LandingLightsTheDiscAndTakeOffPutsItsColourBack) {
  CircleEnv env;
  env.circle->activateCircle(true);
  EXPECT_TRUE(env.circle->getIsActive());
  EXPECT_EQ(env.disc->getColor(), GameCircle::kWhite);
  EXPECT_EQ(env.effects(GameCircle::kLandSound), 1u);
  // The halo, then the flash ring, both behind the disc at its centre.
  ASSERT_EQ(env.disc->getChildrenCount(), 2u);
  kite::Node* halo = env.discChild(0);
  auto* ring = dynamic_cast<kite::Sprite*>(env.discChild(1));
  ASSERT_TRUE(ring);
  const kite::Size size = env.disc->getContentSize();
  EXPECT_EQ(size, kite::Size(146, 146));
  for (kite::Node* n : {halo, static_cast<kite::Node*>(ring)}) {
    EXPECT_EQ(n->getLocalZOrder(), -1);
    EXPECT_EQ(n->getPosition(), Vec2(73, 73));
  }
  EXPECT_FLOAT_EQ(ring->getScale(), 1.0f);  // radius 73 / 73
  EXPECT_EQ(ring->getOpacity(), 255);
  env.h.step(6);  // 0.1 s shown, then the 0.15 s fade
  EXPECT_EQ(ring->getOpacity(), 255);
  env.h.step(9);
  EXPECT_EQ(ring->getOpacity(), 0);
  // The halo lives 0.5 s.
  env.h.step(14);
  EXPECT_EQ(env.disc->getChildrenCount(), 2u);
  env.h.step(2);
  EXPECT_EQ(env.disc->getChildrenCount(), 1u);

  env.circle->activateCircle(false);
  EXPECT_FALSE(env.circle->getIsActive());
  EXPECT_EQ(env.disc->getColor(), CircleEnv::kDisc);
  EXPECT_EQ(env.effects(GameCircle::kShotSound), 1u);
}

TEST(GameCircleTest, FlashRingScalesWithTheRadius) {
  CircleEnv env;
  env.circle->setRadius(36.5f);
  env.circle->activateCircle(true);
  auto* ring = dynamic_cast<kite::Sprite*>(env.discChild(1));
  ASSERT_TRUE(ring);
  EXPECT_FLOAT_EQ(ring->getScale(), 0.5f);
}

TEST(GameCircleTest, InvertedPhaseGreysEveryChildAndRestoresTheirColours) {
  CircleEnv env;
  env.circle->inverseCircle(true);
  for (kite::Node* child : env.circle->getChildren()) {
    EXPECT_EQ(child->getColor(), GameCircle::kGrey);
    EXPECT_NE(child->getGLProgram(), nullptr);
  }
  // Landing while inverted leaves the disc grey; the effects still come.
  env.circle->activateCircle(true);
  EXPECT_EQ(env.disc->getColor(), GameCircle::kGrey);
  EXPECT_EQ(env.effects(GameCircle::kLandSound), 1u);
  EXPECT_EQ(env.disc->getChildrenCount(), 2u);
  // Ending the phase while the dot sits on it: the disc turns white.
  env.circle->inverseCircle(false);
  EXPECT_EQ(env.disc->getColor(), GameCircle::kWhite);
  EXPECT_EQ(env.other->getColor(), CircleEnv::kOther);
  for (kite::Node* child : env.circle->getChildren()) EXPECT_EQ(child->getGLProgram(), nullptr);
  // Not active: the disc takes its saved colour.
  env.circle->activateCircle(false);
  env.circle->inverseCircle(true);
  env.circle->inverseCircle(false);
  EXPECT_EQ(env.disc->getColor(), CircleEnv::kDisc);
}

TEST(GameCircleTest, InvertedCircleHaltsItsOwnActionsOnAndroidOnly) {
  struct Case {
    int os;
    bool halts;
  };
  for (const Case& c : {Case{static_cast<int>(kite::TargetPlatform::Android), true},
                        Case{static_cast<int>(kite::TargetPlatform::IPhone), false}}) {
    testing_support::HarnessOptions o = tovin_test::portrait();
    o.targetOs = c.os;
    tovin_test::TovinEnv env(o);
    env.runHolder();
    GameCircle* circle = CircleType1::create();
    env.holder->addChild(circle);
    circle->runAction(kite::FadeOut::create(1.0f));
    env.h.step(30);
    const uint8_t half = circle->getOpacity();
    circle->inverseCircle(true);
    EXPECT_EQ(circle->isPaused(), c.halts) << c.os;
    env.h.step(10);
    EXPECT_EQ(circle->getOpacity() == half, c.halts) << c.os;
    circle->inverseCircle(false);
    EXPECT_FALSE(circle->isPaused());
    env.h.step(60);
    EXPECT_EQ(circle->getOpacity(), 0) << c.os;
  }
}

TEST(GameCircleTest, CircleWithoutDiscStillSoundsAndLogsOnce) {
  tovin_test::TovinEnv env;
  env.runHolder();
  GameCircle* circle = CircleType1::create();
  env.holder->addChild(circle);
  env.audio->clear();
  circle->activateCircle(true);
  circle->activateCircle(false);
  circle->activateCircle(true);
  circle->inverseCircle(true);
  circle->inverseCircle(false);
  EXPECT_EQ(env.audio->callsNamed("playEffect").size(), 3u);
  EXPECT_EQ(env.h.log().count("GameCircle: a circle at (0.0, 0.0) has no child 99 (disc: no "
                              "landing look)"),
            1u);
}

}  // namespace
