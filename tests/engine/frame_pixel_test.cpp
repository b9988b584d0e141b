// Renderer::readFramePixel: one pixel of the last completed frame, read on
// its own, in frame-buffer pixels (origin bottom-left); the same answer as
// the whole-frame read, transparent black outside, the previous frame
// during a frame's steps.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kite/Renderer.h"
#include "kite/Scene.h"
#include "render_fixture.h"

namespace {

using namespace render_test;
using kite::Color4B;

struct PixelCase {
  int x, y;
  Color4B expected;
};

TEST_F(RenderTest, FramePixelReadsTheLastCompletedFrame) {
  renderer->setClearColor(Color4B(10, 20, 30, 255));
  EXPECT_EQ(renderer->readFramePixel(5, 5), Color4B(10, 20, 30, 255));

  // Red left half, blue right half (240 units are 480 pixels).
  kite::Scene* scene = runBackground(kRed);
  kite::LayerColor* right = kite::LayerColor::create(kBlue, 240, 320);
  right->setPosition(240, 0);
  scene->addChild(right);
  h.step();
  const PixelCase cases[] = {
      {0, 0, kRed},           {479, 639, kRed},        {480, 0, kBlue},
      {959, 639, kBlue},      {-1, 10, {0, 0, 0, 0}},  {960, 10, {0, 0, 0, 0}},
      {10, -1, {0, 0, 0, 0}}, {10, 640, {0, 0, 0, 0}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(renderer->readFramePixel(c.x, c.y), c.expected);
    EXPECT_EQ(renderer->readFramePixel(c.x, c.y), renderer->readPixel(c.x, c.y));
  }
}

// Samples one pixel during its own per-frame step, as a game does.
class FramePixelSampler : public kite::Node {
 public:
  static FramePixelSampler* create() { return kite::create<FramePixelSampler>(); }
  bool init() override {
    scheduleUpdate();
    return true;
  }
  void update(float) override {
    seen.push_back(kite::Renderer::shared()->readFramePixel(10, 10));
    if (onStep) onStep();
  }
  std::vector<Color4B> seen;
  std::function<void()> onStep;
};

TEST_F(RenderTest, FramePixelDuringStepsSeesThePreviousFrame) {
  kite::Scene* scene = kite::Scene::create();
  kite::LayerColor* layer = kite::LayerColor::create(kRed);
  scene->addChild(layer);
  FramePixelSampler* sampler = FramePixelSampler::create();
  scene->addChild(sampler);
  int step = 0;
  sampler->onStep = [&] {
    if (++step == 2) layer->setColor(kite::Color3B(0, 255, 0));
  };
  h.runScene(scene);
  h.step(3);
  ASSERT_EQ(sampler->seen.size(), 3u);
  EXPECT_EQ(sampler->seen[0], kRed);
  EXPECT_EQ(sampler->seen[1], kRed);
  EXPECT_EQ(sampler->seen[2], kGreen);
}

}  // namespace
