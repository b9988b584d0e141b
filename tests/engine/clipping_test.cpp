// Clipping nodes on the headless renderer: normal and inverted stencils,
// the alpha threshold with a soft-edged stencil image, nesting, the stencil
// following the clipping node and its own actions, and drawing after a
// clipping node being unclipped again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kite/ActionsInterval.h"
#include "kite/ClippingNode.h"
#include "kite/RenderTexture.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "render_fixture.h"

namespace {

using namespace render_test;
using kite::ClippingNode;
using kite::Color4B;
using kite::LayerColor;
using kite::Vec2;

kite::Scene* running() { return kite::SceneManager::shared().getRunningScene(); }

// An opaque box (a colour layer placed by its bottom-left corner).
LayerColor* box(float x, float y, float w, float height, const Color4B& color = kWhite) {
  LayerColor* l = LayerColor::create(color, w, height);
  l->setPosition(x, y);
  return l;
}

// 64x64 pixels, white, alpha falling from 255 at the centre to 0 at radius 32.
std::string writeSoftCircle(const testing_support::Harness& h) {
  kite::Image image;
  image.initWithSize(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32);
      const float a = std::max(0.f, 1.f - r / 32);
      image.setPixel(x, y, Color4B(255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))));
    }
  return writeImage(h, "soft.png", image);
}

class ClippingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    runBackground();
  }
  // A clipping node whose one child is a red box over the whole view.
  ClippingNode* clipper(kite::Node* stencil) {
    ClippingNode* c = ClippingNode::create(stencil);
    c->addChild(box(0, 0, 480, 320, kRed));
    running()->addChild(c);
    return c;
  }
};

TEST_F(ClippingTest, ChildrenShowOnlyInsideTheStencil) {
  clipper(box(100, 100, 40, 40));
  h.step();
  EXPECT_TRUE(colorNear(at(120, 120), kRed));
  EXPECT_TRUE(colorNear(at(101, 139), kRed));
  EXPECT_TRUE(colorNear(at(99, 120), kGrey));
  EXPECT_TRUE(colorNear(at(141, 120), kGrey));
  EXPECT_TRUE(colorNear(at(300, 200), kGrey));
}

TEST_F(ClippingTest, InvertedShowsChildrenOnlyOutsideTheStencil) {
  clipper(box(100, 100, 40, 40))->setInverted(true);
  h.step();
  EXPECT_TRUE(colorNear(at(120, 120), kGrey));
  EXPECT_TRUE(colorNear(at(99, 120), kRed));
  EXPECT_TRUE(colorNear(at(300, 200), kRed));
}

TEST_F(ClippingTest, WithoutAStencilNothingOrEverythingShows) {
  ClippingNode* c = clipper(nullptr);
  h.step();
  EXPECT_TRUE(colorNear(at(240, 160), kGrey));
  c->setInverted(true);
  h.step();
  EXPECT_TRUE(colorNear(at(240, 160), kRed));
  kite::Node* hidden = box(0, 0, 480, 320);
  hidden->setVisible(false);
  c->setStencil(hidden);  // a hidden stencil covers nothing either
  h.step();
  EXPECT_TRUE(colorNear(at(240, 160), kRed));
}

struct ThresholdCase {
  float threshold;
  bool shown[4];  // radius 8 (alpha ~0.75), radius 20 (~0.375), radius 28 (~0.125), corner (0)
};

TEST_F(ClippingTest, AlphaThresholdCutsASoftStencilByItsAlpha) {
  kite::Sprite* stencil = kite::Sprite::create(writeSoftCircle(h));
  ASSERT_TRUE(stencil);
  stencil->setPosition(240, 160);
  ClippingNode* c = clipper(stencil);
  const ThresholdCase cases[] = {
      {1.f, {true, true, true, true}},      // no test: the whole rectangle
      {0.5f, {true, false, false, false}},  // alpha above one half
      {0.25f, {true, true, false, false}},
      {0.f, {true, true, true, false}},  // anything not fully transparent
  };
  const Vec2 probes[4] = {{248, 160}, {240, 180}, {212, 160}, {211, 131}};
  for (const ThresholdCase& tc : cases) {
    c->setAlphaThreshold(tc.threshold);
    h.step();
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(colorNear(at(probes[i].x, probes[i].y), tc.shown[i] ? kRed : kGrey))
          << "threshold " << tc.threshold << " probe " << i;
  }
}

TEST_F(ClippingTest, NestedClippingShowsTheIntersection) {
  ClippingNode* outer = ClippingNode::create(box(100, 100, 100, 100));
  ClippingNode* inner = ClippingNode::create(box(150, 150, 100, 100));
  inner->addChild(box(0, 0, 480, 320, kRed));
  outer->addChild(inner);
  outer->addChild(box(0, 0, 480, 320, kBlue), -1);  // under the inner one, outer clip only
  running()->addChild(outer);
  h.step();
  EXPECT_TRUE(colorNear(at(175, 175), kRed));   // in both
  EXPECT_TRUE(colorNear(at(125, 125), kBlue));  // outer only
  EXPECT_TRUE(colorNear(at(225, 225), kGrey));  // inner only
  EXPECT_TRUE(colorNear(at(50, 50), kGrey));
}

TEST_F(ClippingTest, InvertedInsideNormal) {
  ClippingNode* outer = ClippingNode::create(box(100, 100, 100, 100));
  ClippingNode* inner = ClippingNode::create(box(140, 140, 20, 20));
  inner->setInverted(true);
  inner->addChild(box(0, 0, 480, 320, kRed));
  outer->addChild(inner);
  running()->addChild(outer);
  h.step();
  EXPECT_TRUE(colorNear(at(110, 110), kRed));
  EXPECT_TRUE(colorNear(at(150, 150), kGrey));
  EXPECT_TRUE(colorNear(at(250, 250), kGrey));
}

TEST_F(ClippingTest, DrawingAfterAClippingNodeIsUnclipped) {
  clipper(box(100, 100, 40, 40));
  running()->addChild(box(300, 200, 20, 20, kGreen));
  h.step();
  EXPECT_TRUE(colorNear(at(310, 210), kGreen));
  EXPECT_TRUE(colorNear(at(120, 120), kRed));
}

TEST_F(ClippingTest, StencilIsDrawnInTheClippingNodesSpaceAndRunsItsActions) {
  kite::Node* stencil = box(0, 0, 20, 20);
  ClippingNode* c = clipper(stencil);
  c->setPosition(50, 50);  // the child box moves too: it still covers the view there
  h.step();
  EXPECT_TRUE(stencil->isRunning());
  EXPECT_TRUE(colorNear(at(60, 60), kRed));
  EXPECT_TRUE(colorNear(at(45, 45), kGrey));
  stencil->runAction(kite::MoveBy::create(0.5f, Vec2(100, 0)));
  h.step(32);
  EXPECT_TRUE(colorNear(at(160, 60), kRed));
  EXPECT_TRUE(colorNear(at(60, 60), kGrey));
  kite::RefPtr<kite::Node> keep(stencil);
  c->removeFromParent();
  EXPECT_FALSE(stencil->isRunning());
}

TEST_F(ClippingTest, ClipsInsideARenderTexture) {
  kite::RenderTexture* rt = kite::RenderTexture::create(64, 64);
  ASSERT_TRUE(rt);
  ClippingNode* c = ClippingNode::create(box(0, 0, 16, 16));
  c->setInverted(true);
  c->addChild(box(0, 0, 64, 64, kRed));
  rt->beginWithClear(0, 0, 0, 0);
  c->visit();
  rt->end();
  const std::vector<unsigned char> inside = rt->readPixels(8, 8, 1, 1);
  const std::vector<unsigned char> outside = rt->readPixels(40, 40, 1, 1);
  ASSERT_EQ(inside.size(), 4u);
  EXPECT_EQ(inside[3], 0);
  EXPECT_EQ(outside[0], 255);
  EXPECT_EQ(outside[3], 255);
}

}  // namespace
