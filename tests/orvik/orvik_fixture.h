// Shared set-up of the Orvik tests: a harness on a portrait phone (640 x 1136
// frame, 480 x 852 units, 4/3 pixel a unit) with a headless renderer of the
// frame's size, reading the generated "orvik" root, the bridge's handlers
// and record cleared; and the scene's layer once run.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Harness.h"
#include "OrvikMain.h"
#include "PlatformBridge.h"
#include "kite/PlatformChannel.h"
#include "kite/Renderer.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace orvik_test {

inline testing_support::HarnessOptions portrait() {
  testing_support::HarnessOptions o;
  o.frame = kite::Size(640, 1136);
  return o;
}

class OrvikTest : public ::testing::Test {
 protected:
  OrvikTest() {
    h.useGameResources(KITE_ORVIK_RESOURCES);
    PlatformBridge::shared().reset();
    kite::PlatformChannel::shared().clearRecord();
  }
  void SetUp() override { ASSERT_TRUE(renderer) << "headless GL is unavailable"; }
  void TearDown() override {
    kite::TextureCache::shared().removeAllTextures();
    kite::SpriteFrameCache::shared().removeSpriteFrames();
  }

  // Runs a new scene and steps one frame: the scene is running, and the
  // layer's first step comes with the next frame.
  OrvikMain* run() {
    kite::Scene* scene = OrvikMain::createScene();
    EXPECT_TRUE(scene);
    if (!scene) return nullptr;
    layer = dynamic_cast<OrvikMain*>(scene->getChildren().at(0));
    h.runScene(scene);
    return layer;
  }

  // A point on the touch pad at x, at the pad's middle height.
  kite::Vec2 onPad(float x) const { return kite::Vec2(x, layer->getTouchPad()->getPosition().y); }
  // Moves the dot sideways as the pad would, without starting the run.
  void placeDot(float x) const {
    layer->getDot()->setPosition(x, layer->getDot()->getPosition().y);
  }
  // Starts the run with a tap on the pad at x (two frames).
  void start(float x) { h.tap(onPad(x)); }

  testing_support::Harness h{portrait()};
  std::unique_ptr<kite::Renderer> renderer =
      kite::Renderer::create(kite::RenderMode::Headless, kite::Size(640, 1136));
  OrvikMain* layer = nullptr;
};

// Where every path piece is dark and where only white shows (the pieces
// keep their dark parts between 120 and 360 units).
constexpr float kOnPathX = 240;
constexpr float kOffPathX = 60;

}  // namespace orvik_test
