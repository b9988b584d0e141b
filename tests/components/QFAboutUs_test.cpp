// The about page: layout of the app buttons, the store and follow messages,
// and the back button's single 0.3 s fade to the scene of its back-scene
// factory, built on the tap; without one the page stays.
#include "QFAboutUs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  std::string logged = "";  // a line the page logs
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
      // Icons are names from data: existing pictures, but named past the
      // search paths, keep their slots empty.
      {"an absolute icon is refused",
       "a,,about_app_tovin.png,,b,," + std::string(KITE_DEMO_RESOURCES) +
           "/publish/resources-iphonehd/about_app_kelvey.png",
       {205},
       {0},
       "refused: an absolute path; its slot stays empty"},
      {"an icon leaving the search paths is refused",
       "a,,../publish/about_app_kelvey.png,,b,,about_app_tovin.png",
       {265},
       {1},
       "QFAboutUs: app icon '../publish/about_app_kelvey.png' refused: a '..' part; its slot "
       "stays empty"},
      {"a missing icon",
       "a,,no_such_icon.png,,b,,about_app_tovin.png",
       {265},
       {1},
       "QFAboutUs: app icon 'no_such_icon.png' is missing; its slot stays empty"},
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
    if (!c.logged.empty()) {
      EXPECT_TRUE(env.h.log().contains(c.logged)) << c.logged;
    }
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

// The back-scene factory is process-wide: each test starts and ends without
// one.
struct BackSceneReset {
  BackSceneReset() { QFAboutUs::setBackScene(nullptr); }
  ~BackSceneReset() { QFAboutUs::setBackScene(nullptr); }
};

const Vec2 kBackButton(450, 290);

TEST(QFAboutUsTest, BackButtonBuildsItsSceneOnTheTapAndFadesOnceThroughBlack) {
  BackSceneReset reset;
  OverlayEnv env;
  int built = 0;
  kite::Scene* back = nullptr;
  QFAboutUs::setBackScene([&] {
    ++built;
    back = kite::Scene::create();
    return back;
  });
  kite::Scene* scene = env.h.runScene(QFAboutUs::createScene());
  QFAboutUs* page = pageOf(scene);
  ASSERT_TRUE(page);
  EXPECT_EQ(built, 0);
  kite::SceneManager& sm = kite::SceneManager::shared();
  env.h.tap(kBackButton);
  EXPECT_EQ(built, 1);
  ASSERT_TRUE(sm.isInTransition());
  EXPECT_EQ(sm.getTransitionColor(), kite::Color3B::black());
  EXPECT_EQ(sm.getRunningScene(), back);
  // A second tap during the fade starts nothing.
  page->backButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(built, 1);
  // The fade starts in the tap's frame and lasts 0.3 s: 18 frames more.
  int frames = 0;
  while (sm.isInTransition() && frames < 100) {
    env.h.step(1);
    ++frames;
  }
  EXPECT_EQ(frames, 18);
  EXPECT_EQ(sm.getRunningScene(), back);
  EXPECT_EQ(built, 1);
}

// Without a factory, or with one that makes no scene, a tap logs and the
// page keeps running; a later tap with a working factory still leaves.
TEST(QFAboutUsTest, WithoutABackSceneTheTapLogsAndThePageStays) {
  struct Case {
    const char* name;
    QFAboutUs::SceneFactory factory;
    const char* logged;
  };
  const Case cases[] = {
      {"unset", nullptr, "QFAboutUs: no back scene is set; the page stays"},
      {"null scene", [] { return static_cast<kite::Scene*>(nullptr); },
       "QFAboutUs: the back scene could not be made; the page stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackSceneReset reset;
    OverlayEnv env;
    QFAboutUs::setBackScene(c.factory);
    kite::Scene* scene = env.h.runScene(QFAboutUs::createScene());
    kite::SceneManager& sm = kite::SceneManager::shared();
    env.h.tap(kBackButton);
    env.h.stepSeconds(0.5);
    EXPECT_EQ(env.h.log().count(c.logged), 1u);
    EXPECT_FALSE(sm.isInTransition());
    EXPECT_EQ(sm.getRunningScene(), scene);

    kite::Scene* back = nullptr;
    QFAboutUs::setBackScene([&] { return back = kite::Scene::create(); });
    env.h.tap(kBackButton);
    EXPECT_TRUE(sm.isInTransition());
    EXPECT_EQ(sm.getRunningScene(), back);
  }
}

}  // namespace
