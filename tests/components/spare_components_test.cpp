// The spare components: the scene controller template, the ring, the
// blurred sprite and the pixel-exact collision test (on the headless
// renderer), with the shader files of the demo resources.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CollisionDetection.h"
#include "ComTemplate.h"
#include "Harness.h"
#include "SingleCircle.h"
#include "SpriteBlur.h"
#include "kite/DrawNode.h"
#include "kite/EventDispatcher.h"
#include "kite/FileUtils.h"
#include "kite/RenderTexture.h"
#include "kite/Renderer.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/Texture2D.h"
#include "kite/TextureCache.h"

namespace {

using kite::Vec2;

TEST(ComTemplateTest, IsANamedControllerThatClaimsNoTouch) {
  testing_support::Harness h;
  kite::RefPtr<ComTemplate> component = ComTemplate::create();
  ASSERT_TRUE(component);
  EXPECT_EQ(component->getName(), "SceneController");
  EXPECT_FALSE(component->onTouchBegan(nullptr, nullptr));
  EXPECT_EQ(h.log().count("hey"), 1u);
  // Attached to a running node it enters and steps without effect.
  kite::Scene* scene = h.runScene(kite::Scene::create());
  kite::Node* owner = kite::Node::create();
  scene->addChild(owner);
  owner->addComponent(component.get());
  h.step(2);
  EXPECT_EQ(component->getOwner(), owner);
  EXPECT_EQ(h.log().count("hey"), 1u);
}

// Segments of a ring: each segment adds the same number of triangles.
size_t verticesPerSegment() {
  kite::RefPtr<kite::DrawNode> one = kite::DrawNode::create();
  one->drawSegment(Vec2(29, 0), Vec2(30, 0), SingleCircle::kSegmentWidth / 2,
                   kite::Color4F(1, 1, 1, 1));
  return one->getTriangles().size();
}

TEST(SingleCircleTest, RingOfOneUnitFromSegmentsEveryFiveMilliradians) {
  testing_support::Harness h;
  kite::RefPtr<SingleCircle> ring = SingleCircle::create("", 30);
  ASSERT_TRUE(ring);
  EXPECT_FLOAT_EQ(ring->getMyRadius(), 30);
  kite::DrawNode* draw = ring->getDrawNode();
  ASSERT_TRUE(draw);
  EXPECT_EQ(draw->getParent(), ring.get());
  const size_t per = verticesPerSegment();
  ASSERT_GT(per, 0u);
  // Angles 0, 0.005, ... up to 2 pi: 1,257 of them.
  EXPECT_EQ(draw->getTriangles().size() % per, 0u);
  EXPECT_EQ(draw->getTriangles().size() / per, 1257u);
  // From radius 29 to 30, half a unit of stroke either side, opaque white.
  for (const kite::Vertex& v : draw->getTriangles()) {
    const float r = std::hypot(v.x, v.y);
    ASSERT_GE(r, 29 - 0.5f - 1e-3f);
    ASSERT_LE(r, 30 + 0.5f + 1e-3f);
    ASSERT_EQ(v.color, kite::Color4B(255, 255, 255, 255));
  }
  // Setting the radius does not redraw.
  const size_t before = draw->getTriangles().size();
  ring->setMyRadius(50);
  EXPECT_FLOAT_EQ(ring->getMyRadius(), 50);
  EXPECT_EQ(draw->getTriangles().size(), before);
}

// The headless renderer on the demo resources' shaders.
class PixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(renderer) << "headless GL is unavailable";
    kite::FileUtils::shared().setResourceRoot(KITE_DEMO_RESOURCES);
    kite::FileUtils::shared().addSearchPath("publish");
    kite::SceneManager::shared().setContentScaleFactor(2);
  }
  void TearDown() override { kite::TextureCache::shared().removeAllTextures(); }

  // A texture of w x h pixels whose columns [opaqueFrom, opaqueTo) are
  // opaque white and the rest transparent.
  static kite::Texture2D* texture(int w, int hgt, int opaqueFrom, int opaqueTo) {
    std::vector<unsigned char> rgba(static_cast<size_t>(w * hgt * 4), 0);
    for (int y = 0; y < hgt; ++y)
      for (int x = opaqueFrom; x < opaqueTo; ++x)
        for (int c = 0; c < 4; ++c) rgba[static_cast<size_t>((y * w + x) * 4 + c)] = 255;
    return kite::Texture2D::createWithData(rgba.data(), w, hgt);
  }

  testing_support::Harness h;
  std::unique_ptr<kite::Renderer> renderer =
      kite::Renderer::create(kite::RenderMode::Headless, kite::Size(960, 640));
};

TEST_F(PixelTest, BlurSizeIsTexelsTimesTheSize) {
  kite::RefPtr<SpriteBlur> sprite = SpriteBlur::createWithTexture(texture(256, 128, 0, 256));
  ASSERT_TRUE(sprite);
  EXPECT_FLOAT_EQ(sprite->getBlur().x, 1.0f / 256);
  EXPECT_FLOAT_EQ(sprite->getBlur().y, 1.0f / 128);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sprite->getSub()[i], 0);
  sprite->setBlurSize(2);
  EXPECT_FLOAT_EQ(sprite->getBlur().x, 2.0f / 256);
  EXPECT_FLOAT_EQ(sprite->getBlur().y, 2.0f / 128);
  // Over the texture's whole content size (pixels / content scale).
  EXPECT_EQ(sprite->getContentSize(), kite::Size(128, 64));
}

TEST_F(PixelTest, BlurredSpriteDrawsThroughItsShaderAndRebuildsItOnReturn) {
  kite::Scene* scene = h.runScene(kite::Scene::create());
  // Left half opaque white: 64 texture pixels are 64 frame pixels, the
  // sprite spans frame x 448..512 and its opaque half ends at 480.
  SpriteBlur* sprite = SpriteBlur::createWithTexture(texture(64, 64, 0, 32), "ignored");
  ASSERT_TRUE(sprite);
  kite::GLProgram* program = sprite->getGLProgram();
  ASSERT_TRUE(program);
  EXPECT_NE(sprite->getBlurLocation(), -1);
  EXPECT_NE(sprite->getSubLocation(), -1);
  scene->addChild(sprite);
  sprite->setPosition(240, 160);
  h.step(2);
  // Well inside the opaque half the blur keeps white.
  const kite::Color4B inside = renderer->readPixel(465, 320);
  EXPECT_GE(inside.r, 250);
  EXPECT_GE(inside.b, 250);
  // Just past the edge the blur spreads some of it; unblurred it is black.
  const kite::Color4B past = renderer->readPixel(481, 320);
  EXPECT_GT(past.r, 0);
  EXPECT_LT(past.r, 200);
  EXPECT_EQ(renderer->readPixel(500, 320).r, 0);

  kite::RefPtr<kite::GLProgram> old = program;
  kite::SceneManager::shared().getEventDispatcher().dispatchCustomEvent(
      kite::kEventComeToForeground);
  ASSERT_TRUE(sprite->getGLProgram());
  EXPECT_NE(sprite->getGLProgram(), old.get());
}

TEST_F(PixelTest, BlurredSpriteWithoutATextureIsNull) {
  EXPECT_EQ(SpriteBlur::createWithTexture(nullptr), nullptr);
  EXPECT_TRUE(h.log().contains("Invalid texture for sprite"));
}

struct CollisionCase {
  const char* what;
  float secondX;
  int secondOpaqueFrom, secondOpaqueTo;
  bool pixelPerfect;
  bool colliding;
};

// First sprite: 40 x 40 pixels (20 x 20 points) at x 100, its left half
// opaque, so its box spans 90..110 and its opaque part 90..100.
TEST_F(PixelTest, CollisionByBoxesAndByOpaquePixels) {
  const CollisionCase cases[] = {
      {"boxes apart", 140, 0, 40, true, false},
      {"boxes apart, boxes only", 140, 0, 40, false, false},
      // Box 105..125, opaque 105..115: the boxes meet, the opaque parts not.
      {"boxes meet, opaque parts apart", 115, 0, 20, true, false},
      {"boxes meet, boxes only", 115, 0, 20, false, true},
      // Box 85..105, opaque 85..95: overlaps the first's opaque 90..100.
      {"opaque parts overlap", 95, 0, 20, true, true},
      // Box 95..115, opaque on its right 105..115, the first's box ends at 110.
      {"overlap only in transparent pixels", 105, 20, 40, true, false},
  };
  kite::RefPtr<kite::RenderTexture> rt = kite::RenderTexture::create(480, 320);
  ASSERT_TRUE(rt);
  for (const CollisionCase& c : cases) {
    SCOPED_TRACE(c.what);
    kite::RefPtr<kite::Sprite> first = kite::Sprite::createWithTexture(texture(40, 40, 0, 20));
    kite::RefPtr<kite::Sprite> second =
        kite::Sprite::createWithTexture(texture(40, 40, c.secondOpaqueFrom, c.secondOpaqueTo));
    first->setPosition(100, 100);
    second->setPosition(c.secondX, 100);
    EXPECT_EQ(CollisionDetection::GetInstance()->areTheSpritesColliding(first.get(), second.get(),
                                                                        c.pixelPerfect, rt.get()),
              c.colliding);
    // The sprites keep their own drawing state.
    EXPECT_EQ(first->getGLProgram(), nullptr);
    EXPECT_EQ(first->getBlendFunc(), kite::kBlendAlpha);
    EXPECT_EQ(second->getBlendFunc(), kite::kBlendAlpha);
  }
}

TEST_F(PixelTest, LargeOverlapIsReadWhole) {
  // 200 x 200 points overlapping fully: 160,000 pixels, opaque only in the
  // last column of the first, where the second is opaque too.
  kite::RefPtr<kite::RenderTexture> rt = kite::RenderTexture::create(480, 320);
  kite::RefPtr<kite::Sprite> first = kite::Sprite::createWithTexture(texture(400, 400, 399, 400));
  kite::RefPtr<kite::Sprite> second = kite::Sprite::createWithTexture(texture(400, 400, 0, 400));
  first->setPosition(240, 160);
  second->setPosition(240, 160);
  CollisionDetection* detection = CollisionDetection::GetInstance();
  EXPECT_TRUE(detection->areTheSpritesColliding(first.get(), second.get(), true, rt.get()));
  // Clamped to the 960 x 640 pixel texture: 400 x 400 pixels fit.
  EXPECT_EQ(detection->getPixelBuffer().size(), 400u * 400u * 4u);
}

TEST_F(PixelTest, OverlapOutsideTheRenderTextureIsClamped) {
  kite::RefPtr<kite::RenderTexture> rt = kite::RenderTexture::create(100, 100);
  CollisionDetection* detection = CollisionDetection::GetInstance();
  // Overlap 90..110 x 90..110 points on a 100 x 100 point texture: 20 x 20
  // pixels inside.
  kite::RefPtr<kite::Sprite> first = kite::Sprite::createWithTexture(texture(40, 40, 0, 40));
  kite::RefPtr<kite::Sprite> second = kite::Sprite::createWithTexture(texture(40, 40, 0, 40));
  first->setPosition(100, 100);
  second->setPosition(100, 100);
  EXPECT_TRUE(detection->areTheSpritesColliding(first.get(), second.get(), true, rt.get()));
  EXPECT_EQ(detection->getPixelBuffer().size(), 20u * 20u * 4u);
  // Entirely outside: nothing to read, no collision seen.
  first->setPosition(300, 300);
  second->setPosition(300, 300);
  EXPECT_FALSE(detection->areTheSpritesColliding(first.get(), second.get(), true, rt.get()));
  // Without a render texture the pixel test cannot run.
  EXPECT_FALSE(detection->areTheSpritesColliding(first.get(), second.get(), true, nullptr));
  EXPECT_FALSE(detection->areTheSpritesColliding(nullptr, second.get(), false, rt.get()));
}

}  // namespace
