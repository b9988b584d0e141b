// Render textures: drawing nodes offscreen, reading the result back, and
// showing it in the scene.
#include <gtest/gtest.h>

#include "kite/RenderTexture.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "render_fixture.h"

namespace {

using namespace render_test;
using kite::Color4B;
using kite::RenderTexture;
using kite::Sprite;
using kite::Vec2;

// A short or empty read becomes (1, 2, 3, 4), which differs from the transparent black several
// checks expect, so a failed read cannot pass as an empty pixel.
Color4B pixelOf(const std::vector<unsigned char>& px) {
  return px.size() >= 4 ? Color4B(px[0], px[1], px[2], px[3]) : Color4B(1, 2, 3, 4);
}

TEST_F(RenderTest, RenderTextureDrawsNodesAndReadsThemBack) {
  const std::string red = writeSolid(h, "red.png", 16, 16, kRed);
  RenderTexture* rt = RenderTexture::create(64, 64);
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->getContentSize(), kite::Size(64, 64));
  Sprite* s = Sprite::create(red);
  // With the anchor at its bottom left the 16 by 16 sprite covers x 8 to 24 and y 40 to 56, so
  // (16, 48) is its middle.
  s->setAnchorPoint(Vec2(0, 0));
  s->setPosition(8, 40);
  rt->beginWithClear(0, 0, 0, 0);
  s->visit();
  rt->end();

  // Texture pixels, origin at the bottom left.
  EXPECT_EQ(pixelOf(rt->readPixels(16, 48, 1, 1)), kRed);
  EXPECT_EQ(pixelOf(rt->readPixels(16, 16, 1, 1)), Color4B(0, 0, 0, 0));
  // Columns run 0 to 63, so x = 64 is just outside. The read must still give four zero bytes,
  // since an empty result would turn into pixelOf's fallback.
  EXPECT_EQ(pixelOf(rt->readPixels(64, 48, 1, 1)), Color4B(0, 0, 0, 0));
  // As an image, rows run from the top.
  kite::Image* image = rt->newImage();
  ASSERT_TRUE(image);
  // Row = 63 - y turns a bottom-up y into a top-down row: 48 becomes 15 and 16 becomes 47.
  EXPECT_EQ(image->getPixel(16, 63 - 48), kRed);
  EXPECT_EQ(image->getPixel(16, 63 - 16), Color4B(0, 0, 0, 0));

  // A second pass without clearing keeps what was there.
  s->setPosition(40, 8);
  rt->begin();
  s->visit();
  rt->end();
  EXPECT_EQ(pixelOf(rt->readPixels(16, 48, 1, 1)), kRed);
  EXPECT_EQ(pixelOf(rt->readPixels(48, 16, 1, 1)), kRed);
  // Clearing works outside a begin/end pair and wipes both earlier passes.
  rt->clear(0, 0, 1, 1);
  EXPECT_EQ(pixelOf(rt->readPixels(16, 48, 1, 1)), kBlue);
}

TEST_F(RenderTest, RenderTextureShowsItsContentUprightInTheScene) {
  const std::string quads = writeQuadrants(h, "q.png", 16);
  kite::Scene* scene = runBackground(kBlue);
  RenderTexture* rt = RenderTexture::create(64, 64);
  Sprite* s = Sprite::create(quads);
  s->setPosition(32, 32);
  rt->beginWithClear(0, 0, 0, 0);
  s->visit();
  rt->end();

  rt->setPosition(240, 160);  // anchor in the middle: covers 208..272, 128..192
  scene->addChild(rt);
  h.step(1);
  // The texture's centre lands on (240, 160), and each probe lies 4 units from it in a different
  // quadrant. An upside-down texture would swap red with blue and green with white.
  EXPECT_TRUE(colorNear(at(236, 164), kRed));
  EXPECT_TRUE(colorNear(at(244, 164), kGreen));
  EXPECT_TRUE(colorNear(at(236, 156), kBlue));
  EXPECT_TRUE(colorNear(at(244, 156), kWhite));
  EXPECT_TRUE(colorNear(at(215, 135), kBlue));  // transparent part of the texture
}

TEST_F(RenderTest, TranslucentContentThroughARenderTextureMatchesDrawingDirectly) {
  const std::string white = writeSolid(h, "white.png", 16, 16, kWhite);
  kite::Scene* scene = runBackground(kBlue);
  RenderTexture* rt = RenderTexture::create(32, 32);
  Sprite* inside = Sprite::create(white);
  inside->setPosition(16, 16);
  inside->setOpacity(128);
  inside->setColor(kite::Color3B(255, 0, 0));
  rt->beginWithClear(0, 0, 0, 0);
  inside->visit();
  rt->end();

  rt->setPosition(100, 100);
  scene->addChild(rt);
  Sprite* direct = Sprite::create(white);
  direct->setPosition(200, 100);
  direct->setOpacity(128);
  direct->setColor(kite::Color3B(255, 0, 0));
  scene->addChild(direct);
  h.step(1);
  // Red at 128/255 over blue leaves 128 red and 255 - 128 = 127 blue. Applying the opacity a
  // second time when the texture is drawn would leave red near 64.
  const Color4B expected(128, 0, 127, 255);
  EXPECT_TRUE(colorNear(at(200, 100), expected));
  EXPECT_TRUE(colorNear(at(100, 100), expected));
  // The render texture's sprite fades like any sprite.
  rt->getSprite()->setOpacity(0);
  h.step(1);
  EXPECT_TRUE(colorNear(at(100, 100), kBlue));
}

TEST_F(RenderTest, RenderTextureSizeFollowsTheContentScaleFactor) {
  kite::SceneManager::shared().setContentScaleFactor(2);
  RenderTexture* rt = RenderTexture::create(30, 20);
  ASSERT_TRUE(rt);
  EXPECT_EQ(rt->getTexture()->getPixelsWide(), 60);
  EXPECT_EQ(rt->getTexture()->getPixelsHigh(), 40);
  EXPECT_EQ(rt->getContentSize(), kite::Size(30, 20));
  rt->clear(0, 1, 0, 1);
  // Reads are in pixels, not points, so (59, 39) is the far corner of the 60 by 40 texture.
  EXPECT_EQ(pixelOf(rt->readPixels(59, 39, 1, 1)), kGreen);
}

TEST(RenderTextureWithoutRenderer, LogsInsteadOfDrawing) {
  // This harness is made without the RenderTest fixture, and no renderer is present.
  testing_support::Harness h;
  RenderTexture* rt = RenderTexture::create(8, 8);
  ASSERT_TRUE(rt);
  // Clearing after create() means the message found below comes from beginWithClear().
  h.log().clear();
  rt->beginWithClear(1, 0, 0, 1);
  EXPECT_FALSE(rt->isDrawing());
  EXPECT_TRUE(h.log().contains("no renderer"));
  EXPECT_EQ(pixelOf(rt->readPixels(0, 0, 1, 1)), Color4B(0, 0, 0, 0));
  h.log().clear();
  kite::Node::create()->visit();
  EXPECT_TRUE(h.log().contains("no drawing target"));
  EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
}

}  // namespace
