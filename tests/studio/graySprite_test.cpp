// graySprite: the two-colour shader draws the sprite as a black silhouette
// of its alpha, from built-in sources on Android and from the shipped
// "gray.vsh"/"gray.fsh" elsewhere.
#include <gtest/gtest.h>

#include "../engine/render_fixture.h"
#include "QFHelper.h"
#include "kite/Platform.h"
#include "kite/Sprite.h"

namespace {

using namespace render_test;

class GraySpriteTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    QFHelper::resetForTesting();
    kite::FileUtils::shared().addSearchPath("publish");
  }
  void TearDown() override {
    QFHelper::resetForTesting();
    RenderTest::TearDown();
  }

  // A 16x16 sprite at (100, 100): opaque red on the left, clear on the right.
  kite::Sprite* halfSprite() {
    kite::Image image;
    image.initWithSize(16, 16, kite::Color4B(0, 0, 0, 0));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) image.setPixel(x, y, kRed);
    kite::Sprite* sprite = kite::Sprite::create(writeImage(h, "half.png", image));
    sprite->setPosition(100, 100);
    return sprite;
  }

  void copyShippedShaders() {
    for (const char* name : {"gray.vsh", "gray.fsh"}) {
      const std::string text = kite::FileUtils::shared().getStringFromFile(
          std::string(KITE_DEMO_RESOURCES) + "/publish/" + name);
      ASSERT_FALSE(text.empty()) << name;
      h.writeResource(std::string("publish/") + name, text);
    }
  }
};

TEST_F(GraySpriteTest, DrawsABlackSilhouetteOnEveryTarget) {
  // Android needs no files; the other targets read the shipped ones.
  for (kite::TargetPlatform os : {kite::TargetPlatform::Android, kite::TargetPlatform::Linux}) {
    SCOPED_TRACE(static_cast<int>(os));
    kite::Platform::setTargetPlatform(os);
    if (os != kite::TargetPlatform::Android) copyShippedShaders();
    kite::Scene* scene = runBackground();
    kite::Sprite* plain = halfSprite();
    kite::Sprite* gray = halfSprite();
    // Yellow leaves red as it is; under the shader the colour no longer shows.
    plain->setColor(kite::Color3B(255, 255, 0));
    gray->setColor(kite::Color3B(255, 255, 0));
    gray->setPosition(200, 100);
    QFHelper::graySprite(gray);
    ASSERT_TRUE(gray->getGLProgram());
    scene->addChild(plain);
    scene->addChild(gray);
    h.step(1);
    EXPECT_TRUE(colorNear(at(96, 100), kRed));
    EXPECT_TRUE(colorNear(at(196, 100), kite::Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(colorNear(at(204, 100), kGrey));  // clear pixels stay clear
  }
}

TEST_F(GraySpriteTest, MissingShaderFilesLeaveTheSpriteAsItWas) {
  kite::Platform::setTargetPlatform(kite::TargetPlatform::Linux);
  kite::Sprite* sprite = halfSprite();
  kite::GLProgram* before = sprite->getGLProgram();
  QFHelper::graySprite(sprite);
  EXPECT_EQ(sprite->getGLProgram(), before);
  EXPECT_TRUE(h.log().contains("gray.vsh"));
}

}  // namespace
