// Shared fixture of the drawing tests: the harness (960x640 frame, 480x320
// design, so one design unit is two frame pixels) with a headless renderer
// of the frame's size, and small image fixtures written as PNG into the
// resource root.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "Harness.h"
#include "kite/FileUtils.h"
#include "kite/Image.h"
#include "kite/Renderer.h"
#include "kite/Scene.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace kite {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace kite

namespace render_test {

constexpr kite::Color4B kRed(255, 0, 0, 255);
constexpr kite::Color4B kGreen(0, 255, 0, 255);
constexpr kite::Color4B kBlue(0, 0, 255, 255);
constexpr kite::Color4B kWhite(255, 255, 255, 255);
constexpr kite::Color4B kGrey(40, 40, 40, 255);

inline ::testing::AssertionResult colorNear(const kite::Color4B& actual,
                                            const kite::Color4B& expected, int tolerance = 3) {
  const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b,
                    actual.a - expected.a};
  for (int v : d)
    if (std::abs(v) > tolerance)
      return ::testing::AssertionFailure() << "got " << actual << ", expected " << expected;
  return ::testing::AssertionSuccess();
}

// Writes a PNG into the resource root; returns its name.
inline std::string writeImage(const testing_support::Harness& h, const std::string& name,
                              kite::Image& image) {
  const std::string path = h.resourceDir() + name;
  kite::FileUtils::shared().createDirectory(path.substr(0, path.rfind('/')));
  EXPECT_TRUE(image.saveToPng(path));
  return name;
}

inline std::string writeSolid(const testing_support::Harness& h, const std::string& name, int w,
                              int height, const kite::Color4B& color) {
  kite::Image image;
  image.initWithSize(w, height, color);
  return writeImage(h, name, image);
}

// A square of `side` pixels: top-left red, top-right green, bottom-left
// blue, bottom-right white (as seen in the file, rows from the top). It
// shows every flip, turn and mirror.
inline std::string writeQuadrants(const testing_support::Harness& h, const std::string& name,
                                  int side) {
  kite::Image image;
  image.initWithSize(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const bool right = x >= side / 2, bottom = y >= side / 2;
      image.setPixel(x, y, bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed));
    }
  return writeImage(h, name, image);
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(renderer) << "headless GL is unavailable"; }
  void TearDown() override {
    kite::TextureCache::shared().removeAllTextures();
    kite::SpriteFrameCache::shared().removeSpriteFrames();
  }

  // A running scene over a grey background.
  kite::Scene* runBackground(const kite::Color4B& color = kGrey) {
    kite::Scene* scene = kite::Scene::create();
    scene->addChild(kite::LayerColor::create(color));
    h.runScene(scene);
    return scene;
  }
  // The pixel under a design point in the last completed frame.
  kite::Color4B at(float x, float y) const {
    return renderer->readPixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
  }

  testing_support::Harness h;
  std::unique_ptr<kite::Renderer> renderer =
      kite::Renderer::create(kite::RenderMode::Headless, kite::Size(960, 640));
};

}  // namespace render_test
