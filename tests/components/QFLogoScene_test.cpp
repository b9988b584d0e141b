// The start-up logo scene: the studio picture on white, its scale on views
// of different heights, the covering picture when the studio logo is
// switched off, and the hand-over 2.3 s after the scene starts to the scene
// that the next-scene factory builds then, without a transition and
// whatever the touches; without a factory the logo stays.
#include "QFLogoScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWLogoScene.h"
#include "demo_fixture.h"
#include "kite/FileUtils.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"

namespace {

using demo_test::DemoEnv;
using kite::SceneManager;
using kite::Vec2;

testing_support::HarnessOptions withFrame(float width, float height) {
  testing_support::HarnessOptions o;
  o.frame = kite::Size(width, height);
  return o;
}

// The next-scene factory is process-wide: each test starts and ends
// without one.
struct LogoEnv : DemoEnv {
  explicit LogoEnv(testing_support::HarnessOptions options = testing_support::HarnessOptions())
      : DemoEnv(options) {
    QFLogoScene::setNextScene(nullptr);
  }
  ~LogoEnv() { QFLogoScene::setNextScene(nullptr); }
};

QFLogoScene* logoLayerOf(kite::Scene* scene) {
  if (!scene || scene->getChildrenCount() != 1) return nullptr;
  return dynamic_cast<QFLogoScene*>(scene->getChildren().at(0));
}

TEST(QFLogoSceneTest, StudioPictureOnWhiteIsHalfTheVisibleHeightLess40) {
  struct Case {
    kite::Size frame;
    Vec2 centre;
    float shownHeight;
  };
  const Case cases[] = {
      {{960, 640}, {240, 160}, 120},  // visible 480 x 320
      {{960, 720}, {240, 180}, 140},  // visible 480 x 360: (360 - 80) / 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame.height);
    LogoEnv env(withFrame(c.frame.width, c.frame.height));
    QFLogoScene* layer = logoLayerOf(QFLogoScene::createScene());
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildrenCount(), 2u);
    auto* white = dynamic_cast<kite::LayerColor*>(layer->getChildren().at(0));
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->getColor(), kite::Color3B(255, 255, 255));
    EXPECT_EQ(white->getOpacity(), 255);
    EXPECT_EQ(white->getContentSize(), SceneManager::shared().getVisibleSize());
    auto* logo = dynamic_cast<kite::Sprite*>(layer->getChildren().at(1));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPosition(), c.centre);
    EXPECT_NEAR(logo->getBoundingBox().size.height, c.shownHeight, 1e-3);
    EXPECT_FLOAT_EQ(logo->getScaleX(), logo->getScaleY());
  }
}

// With the studio logo switched off, a square picture covers the 480 x 320
// view: the larger of the two ratios, 480 / width.
TEST(QFLogoSceneTest, CoverPictureFillsTheViewWhenTheStudioLogoIsOff) {
  LogoEnv env;
  // A square picture (32 x 32 units at the content scale 2) under the name
  // the scene asks for; the decoder goes by the content, not the name.
  const std::vector<unsigned char> square =
      kite::FileUtils::shared().getDataFromFile("test_quadrants.png");
  ASSERT_FALSE(square.empty());
  env.h.writeResource(QFLogoScene::kCoverPicture, std::string(square.begin(), square.end()));
  QFHelper::getInstance()->setShowTSLLogoStart(false);

  QFLogoScene* layer = QFLogoScene::create();
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->getChildrenCount(), 2u);
  EXPECT_NE(dynamic_cast<kite::LayerColor*>(layer->getChildren().at(0)), nullptr);
  auto* cover = dynamic_cast<kite::Sprite*>(layer->getChildren().at(1));
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->getContentSize(), kite::Size(32, 32));
  EXPECT_FLOAT_EQ(cover->getScale(), 480.0f / 32);
  EXPECT_EQ(cover->getPosition(), Vec2(240, 160));
}

TEST(QFLogoSceneTest, MissingPictureLeavesTheWhiteAndStillHandsOver) {
  LogoEnv env;
  QFLogoScene::setNextScene([] { return kite::Scene::create(); });
  QFHelper::getInstance()->setShowTSLLogoStart(false);  // the demo has no cover picture
  kite::Scene* scene = env.h.runScene(QFLogoScene::createScene());
  QFLogoScene* layer = logoLayerOf(scene);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getChildrenCount(), 1u);
  EXPECT_TRUE(env.h.log().contains(QFLogoScene::kCoverPicture));
  env.h.stepSeconds(2.5);
  EXPECT_NE(SceneManager::shared().getRunningScene(), scene);
}

// The scene runs from frame 1; its one-shot fires in the frame where 2.3 s
// of frame time have passed since then (frame 139 at 1/60 s), which is when
// the next scene is built, and the replacement shows in the next frame, with
// no fade. Touches change nothing.
TEST(QFLogoSceneTest, BuildsTheNextSceneWhenTheTimerFiresAndRunsItWithoutFade) {
  for (bool touching : {false, true}) {
    SCOPED_TRACE(touching ? "touched" : "untouched");
    LogoEnv env;
    SceneManager& sm = SceneManager::shared();
    int frame = 0;
    std::vector<int> builtAt;
    kite::Scene* next = nullptr;
    QFLogoScene::setNextScene([&] {
      builtAt.push_back(frame);
      next = kite::Scene::create();
      return next;
    });
    kite::Scene* logo = QFLogoScene::createScene();
    sm.runWithScene(logo);
    int shownAt = -1;
    int handedOverAt = -1;
    for (frame = 1; frame <= 200 && handedOverAt < 0; ++frame) {
      if (touching && frame % 20 == 0) {
        env.h.touchDown(0, Vec2(240, 160));
        env.h.touchUp(0, Vec2(240, 160));
      }
      env.h.step(1);
      EXPECT_FALSE(sm.isInTransition());
      if (shownAt < 0 && sm.getRunningScene() == logo) shownAt = frame;
      if (sm.getRunningScene() != logo && shownAt > 0) handedOverAt = frame;
    }
    EXPECT_EQ(shownAt, 1);
    EXPECT_EQ(builtAt, std::vector<int>{139});
    EXPECT_EQ(handedOverAt, 140);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(sm.getRunningScene(), next);
  }
}

// Without a factory, or with one that makes no scene, the logo logs once
// when its timer fires and keeps running.
TEST(QFLogoSceneTest, WithoutANextSceneTheLogoLogsAndStays) {
  struct Case {
    const char* name;
    QFLogoScene::SceneFactory factory;
    const char* logged;
  };
  const Case cases[] = {
      {"unset", nullptr, "QFLogoScene: no next scene is set; the logo stays"},
      {"null scene", [] { return static_cast<kite::Scene*>(nullptr); },
       "QFLogoScene: the next scene could not be made; the logo stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogoEnv env;
    QFLogoScene::setNextScene(c.factory);
    kite::Scene* logo = env.h.runScene(QFLogoScene::createScene());
    env.h.stepSeconds(QFLogoScene::kShowSeconds - 0.1);
    EXPECT_FALSE(env.h.log().contains(c.logged));
    env.h.stepSeconds(2.0);
    EXPECT_EQ(env.h.log().count(c.logged), 1u);
    EXPECT_EQ(SceneManager::shared().getRunningScene(), logo);
    EXPECT_FALSE(SceneManager::shared().isInTransition());
    EXPECT_NE(logoLayerOf(logo), nullptr);
  }
}

TEST(EWLogoSceneTest, PlainSceneWithOnlyTheTitleLayer) {
  DemoEnv env;
  kite::Scene* scene = EWLogoScene::createScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->getPhysicsWorld(), nullptr);
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_NE(dynamic_cast<EWLogoScene*>(scene->getChildren().at(0)), nullptr);
}

}  // namespace
