// The about page: layout of the app buttons, the store and follow messages,
// and the back button's single fade to the Nomvale game scene.
#include "QFAboutUs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NomGameScene.h"
#include "kite/Config.h"
#include "kite/ControlButton.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"
#include "overlay_fixture.h"

namespace {

using kite::Vec2;
using overlay_test::OverlayEnv;

constexpr int kAndroid = 3;
constexpr int kLinux = 1;

testing_support::HarnessOptions onTarget(int targetOs) {
  testing_support::HarnessOptions options;
  options.targetOs = targetOs;
  return options;
}

QFAboutUs* pageOf(kite::Scene* scene) {
  return scene && scene->getChildrenCount() == 1
             ? dynamic_cast<QFAboutUs*>(scene->getChildren().at(0))
             : nullptr;
}

// The app buttons of the page: every direct child button but the back one.
std::vector<kite::ControlButton*> appButtons(QFAboutUs* page) {
  std::vector<kite::ControlButton*> buttons;
  for (kite::Node* child : page->getChildren()) {
    auto* button = dynamic_cast<kite::ControlButton*>(child);
    if (button && button->getPositionY() < 200) buttons.push_back(button);
  }
  return buttons;
}

struct RowCase {
  const char* name;
  std::string apps;
  std::vector<float> xs;
  std::vector<int> tags;
};

TEST(QFAboutUsTest, AppButtonsAreCentredInARow) {
  const RowCase cases[] = {
      {"three apps", "", {175, 235, 295}, {0, 1, 2}},
      {"two apps", "a,,about_app_tovin.png,,b,,about_app_kelvey.png", {205, 265}, {0, 1}},
      {"an address icon keeps its slot empty",
       "a,,about_app_tovin.png,,b,,http://x.example/i.png,,c,,about_app_kelvey.png",
       {175, 295},
       {0, 2}},
      {"an odd last piece is ignored", "a,,about_app_tovin.png,,b", {235}, {0}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayEnv env(onTarget(kAndroid));
    if (!c.apps.empty())
      kite::Config::shared().loadFromString(R"({"about":{"apps":{"android":")" + c.apps +
                                            R"("}}})");
    QFAboutUs* page = QFAboutUs::create();
    ASSERT_TRUE(page);
    std::vector<float> xs;
    std::vector<int> tags;
    for (kite::ControlButton* b : appButtons(page)) {
      xs.push_back(b->getPositionX());
      tags.push_back(b->getTag());
      EXPECT_FLOAT_EQ(b->getPositionY(), 80);
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(tags, c.tags);
  }
}

TEST(QFAboutUsTest, SecondAppOpensItsStorePage) {
  struct Case {
    int target;
    std::string link;
  } cases[] = {
      {kAndroid, "https://play.google.com/store/apps/details?id=com.quillfen.tovin"},
      {kLinux, "https://apps.apple.com/us/app/id1100000002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    OverlayEnv env(onTarget(c.target));
    env.h.runScene(QFAboutUs::createScene());
    env.h.tap(Vec2(235, 80));
    const std::vector<std::string> expected = {
        R"({"calling_method_name":"openLink","calling_method_params":{"link":")" + c.link +
        R"("}})"};
    EXPECT_EQ(kite::PlatformChannel::shared().sent(), expected);
  }
}

TEST(QFAboutUsTest, FollowButtonOfTheSceneFileSendsOpenFacebook) {
  OverlayEnv env;
  kite::Scene* scene = env.h.runScene(QFAboutUs::createScene());
  ASSERT_TRUE(pageOf(scene));
  EXPECT_FALSE(env.h.log().contains("could not be read"));
  EXPECT_FALSE(env.h.log().contains("no follow button"));
  // The file's button at (240, 220), its root lowered by (320 - 480) / 2.
  env.h.tap(Vec2(240, 140));
  EXPECT_EQ(kite::PlatformChannel::shared().sent(),
            std::vector<std::string>{overlay_test::bridgeText("openFacebook")});
}

TEST(QFAboutUsTest, BackButtonFadesOnceToTheGameScene) {
  OverlayEnv env;
  kite::Scene* scene = env.h.runScene(QFAboutUs::createScene());
  QFAboutUs* page = pageOf(scene);
  ASSERT_TRUE(page);
  kite::SceneManager& sm = kite::SceneManager::shared();
  env.h.tap(Vec2(450, 290));
  ASSERT_TRUE(sm.isInTransition());
  EXPECT_EQ(sm.getTransitionColor(), kite::Color3B::black());
  env.h.stepSeconds(0.1);
  // A second tap must not restart the fade.
  page->backButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  env.h.stepSeconds(0.2);
  EXPECT_FALSE(sm.isInTransition());
  kite::Scene* running = sm.getRunningScene();
  ASSERT_TRUE(running);
  ASSERT_EQ(running->getChildrenCount(), 1u);
  EXPECT_TRUE(dynamic_cast<NomGameScene*>(running->getChildren().at(0)));
}

}  // namespace
