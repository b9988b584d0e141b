// The circles as drawn from the chunk files: kind 4's ring fills its
// 126 x 126 square but for the upper right quarter (the gap), in the ring's
// colour, around the disc; a landing disc shows its file colour and turns
// white while the dot sits on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "CircleType4.h"
#include "GameCircle.h"
#include "kite/Renderer.h"
#include "kite/TextureCache.h"
#include "tovin_fixture.h"

namespace {

using kite::Color4B;

constexpr Color4B kBackdrop(20, 29, 54, 255);
constexpr Color4B kRing(0xFC, 0x00, 0x43, 255);
constexpr Color4B kRingDisc(0x2B, 0xD9, 0xA0, 255);

::testing::AssertionResult near(const Color4B& a, const Color4B& e) {
  const int d[3] = {a.r - e.r, a.g - e.g, a.b - e.b};
  for (int v : d)
    if (std::abs(v) > 6)
      return ::testing::AssertionFailure()
             << "got (" << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ")";
  return ::testing::AssertionSuccess();
}

struct ArtEnv : tovin_test::TovinEnv {
  ArtEnv() {
    renderer = kite::Renderer::create(kite::RenderMode::Headless, kite::Size(640, 1136));
    if (!renderer) return;
    runHolder();
    holder->addChild(kite::LayerColor::create(kBackdrop));
  }
  ~ArtEnv() { kite::TextureCache::shared().removeAllTextures(); }
  // The pixel under a design point (640 / 480 frame pixels a unit).
  Color4B at(float x, float y) const {
    const float s = 640.0f / 480;
    return renderer->readPixel(static_cast<int>(std::lround(x * s)),
                               static_cast<int>(std::lround(y * s)));
  }
  Color4B polar(const kite::Vec2& c, float r, float degrees) const {
    const float a = degrees * 3.14159265f / 180;
    return at(c.x + r * std::cos(a), c.y + r * std::sin(a));
  }
  std::unique_ptr<kite::Renderer> renderer;
};

TEST(CircleArtTest, RingHasItsGapInTheUpperRightQuarter) {
  ArtEnv env;
  ASSERT_TRUE(env.renderer) << "headless GL is unavailable";
  kite::Node* chunk = tovin_test::TovinEnv::read("l4");
  ASSERT_TRUE(chunk);
  env.holder->addChild(chunk);
  auto* ringed = dynamic_cast<CircleType4*>(chunk->getChildren().at(1));
  ASSERT_TRUE(ringed);
  ringed->setPosition(240, 400);
  env.h.step(2);
  const kite::Vec2 c(240, 400);
  // The arcs lie 47 to 63 from the centre.
  for (float degrees : {100.0f, 135.0f, 170.0f, 190.0f, 225.0f, 260.0f, 280.0f, 315.0f, 350.0f})
    EXPECT_TRUE(near(env.polar(c, 55, degrees), kRing)) << degrees;
  for (float degrees : {10.0f, 45.0f, 80.0f})
    EXPECT_TRUE(near(env.polar(c, 55, degrees), kBackdrop)) << degrees;
  // Between ring and disc, and the disc itself.
  EXPECT_TRUE(near(env.polar(c, 41, 200), kBackdrop));
  EXPECT_TRUE(near(env.polar(c, 25, 200), kRingDisc));
  // The gap turns with the ring.
  ringed->getChildByTag(CircleType4::kTagRing)->setRotation(90);
  env.h.step(2);
  EXPECT_TRUE(near(env.polar(c, 55, -45), kBackdrop));
  EXPECT_TRUE(near(env.polar(c, 55, 45), kRing));
}

TEST(CircleArtTest, LandingDiscTurnsWhiteAndBack) {
  ArtEnv env;
  ASSERT_TRUE(env.renderer) << "headless GL is unavailable";
  kite::Node* chunk = tovin_test::TovinEnv::read("l1");
  ASSERT_TRUE(chunk);
  env.holder->addChild(chunk);
  auto* first = dynamic_cast<GameCircle*>(chunk->getChildren().at(0));
  ASSERT_TRUE(first);
  env.h.step(2);
  const kite::Vec2 c = first->getPosition();
  EXPECT_TRUE(near(env.polar(c, 66, 30), Color4B(0x3F, 0xA9, 0xF5, 255)));
  first->activateCircle(true);
  env.h.step(2);
  EXPECT_TRUE(near(env.polar(c, 66, 30), Color4B(255, 255, 255, 255)));
  first->activateCircle(false);
  env.h.step(2);
  EXPECT_TRUE(near(env.polar(c, 66, 30), Color4B(0x3F, 0xA9, 0xF5, 255)));
}

}  // namespace
