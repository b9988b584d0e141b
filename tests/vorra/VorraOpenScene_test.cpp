// Vorra's title layer: its layout (background, lowered floor, bobbing logo
// and bird, demonstration row, buttons by platform), the banner messages on
// entry and exit, and the play button into a new play scene.
#include "VorraOpenScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VorraGameScene.h"
#include "VorraHammer.h"
#include "kite/ControlButton.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "vorra_fixture.h"

namespace {

using kite::Vec2;
using vorra_test::bridgeText;
using vorra_test::sentMessages;
using vorra_test::VorraEnv;

// Half of the 480 by 852 visible view, so the expected positions below are offsets from its
// centre.
constexpr float kCentreX = 240;
constexpr float kCentreY = 426;

// Puts the title layer on screen for the tests that need no set-up between the environment and the
// scene. The environment is built in the initialiser list because the scene must be created and
// run inside it. The title is then looked up by type in the scene that createScene returns.
struct TitleScene {
  explicit TitleScene(testing_support::HarnessOptions options = vorra_test::portrait())
      : env(options) {
    scene = VorraOpenScene::createScene();
    env.h.runScene(scene);
    title = vorra_test::findNode<VorraOpenScene>(scene);
  }
  VorraEnv env;
  kite::Scene* scene = nullptr;
  VorraOpenScene* title = nullptr;
};

TEST(VorraOpenScene, LaysOutTheBackgroundFloorLogoBirdRowAndButtons) {
  VorraEnv env;
  // The scene is built by hand here because the seed has to be set after the environment exists
  // and before createScene draws from the generator. The copy holds the same state, so its next
  // draw predicts the title's colour without using up a shared one. This holds only while the
  // colour is the first number the title draws.
  kite::Random48::shared().seed(5);
  kite::Random48 copy = kite::Random48::shared();
  // Dividing by 2 to the 31st turns the draw into a fraction from 0 up to but not including 1.
  const int colour = VorraGameScene::backgroundIndexFor(copy.next31() / 2147483648.0);
  kite::Scene* scene = VorraOpenScene::createScene();
  env.h.runScene(scene);
  VorraOpenScene* title = vorra_test::findNode<VorraOpenScene>(scene);
  ASSERT_NE(title, nullptr);

  ASSERT_NE(title->getBackgroundLayer(), nullptr);
  EXPECT_EQ(title->getBackgroundLayer()->getColor(), VorraGameScene::kBackgroundColors[colour]);
  EXPECT_EQ(title->getBackgroundLayer()->getOpacity(), 255);
  EXPECT_EQ(title->getBackgroundLayer()->getLocalZOrder(), 0);

  kite::Sprite* floor = title->getFloor();
  ASSERT_NE(floor, nullptr);
  const float floorHeight = floor->getContentSize().height;
  // A centred sprite at half its height would rest on the bottom of the view; 100 less sinks it. A
  // floor 200 high would thus be centred at y 0.
  EXPECT_EQ(floor->getPosition(), Vec2(kCentreX, floorHeight / 2 - 100));
  EXPECT_EQ(floor->getLocalZOrder(), 0);
  EXPECT_EQ(floor->getColor(), kite::Color3B(166, 166, 166));
  ASSERT_EQ(floor->getChildren().size(), 1u);
  kite::Node* building = floor->getChildren().at(0);
  // The building is a child of the floor, so this is in the floor's space: its lower edge meets
  // the floor's top, and it sinks along with the floor.
  EXPECT_EQ(building->getPosition(),
            Vec2(kCentreX, floorHeight + building->getContentSize().height / 2));
  EXPECT_EQ(building->getLocalZOrder(), 1);
  EXPECT_EQ(building->getColor(), kite::Color3B(166, 166, 166));

  const Vec2 logoAt(kCentreX, kCentreY + 90);
  ASSERT_NE(title->getLogo(), nullptr);
  EXPECT_EQ(title->getLogo()->getPosition(), logoAt);
  EXPECT_EQ(title->getLogo()->getLocalZOrder(), 3);
  ASSERT_NE(title->getBirdHolder(), nullptr);
  // The logo is at (240, 516), which puts the bird at (170, 591). Local z orders matter here: the
  // row at 1 is drawn behind the bird at 2, and the bird behind the logo at 3.
  EXPECT_EQ(title->getBirdHolder()->getPosition(), logoAt + Vec2(-70, 75));
  EXPECT_EQ(title->getBirdHolder()->getLocalZOrder(), 2);
  ASSERT_EQ(title->getBirdHolder()->getChildren().size(), 1u);
  EXPECT_EQ(title->getBirdHolder()->getChildren().at(0)->getLocalZOrder(), 2);
  EXPECT_NE(title->getBirdHolder()->getChildren().at(0)->getChildByTag(44), nullptr);

  VorraHammer* row = title->getRow();
  ASSERT_NE(row, nullptr);
  EXPECT_FLOAT_EQ(row->getM_gap(), 150);
  EXPECT_FLOAT_EQ(row->getM_gapX(), 85);
  EXPECT_EQ(row->getPosition(), Vec2(0, kCentreY + 60));
  EXPECT_EQ(row->getLocalZOrder(), 1);

  const struct {
    kite::ControlButton* button;
    Vec2 at;
  } buttons[] = {{title->getPlayButton(), Vec2(kCentreX, kCentreY - 10)},
                 {title->getRankButton(), Vec2(kCentreX + 80, kCentreY - 70)},
                 {title->getRateButton(), Vec2(kCentreX - 80, kCentreY - 70)}};
  for (const auto& b : buttons) {
    ASSERT_NE(b.button, nullptr);
    EXPECT_EQ(b.button->getPosition(), b.at);
    EXPECT_EQ(b.button->getLocalZOrder(), 3);
  }
}

TEST(VorraOpenScene, TheLogoAndTheBirdBobTenUnitsEverySecond) {
  TitleScene t;
  const Vec2 logo = t.title->getLogo()->getPosition();
  const Vec2 bird = t.title->getBirdHolder()->getPosition();
  // Times count from the start and rises from the resting height. A full bob takes two seconds,
  // one up and one down, so 2.5 s is halfway up the second bob and 3 s is its top.
  const struct {
    double at;
    float rise;
  } moments[] = {{1, 10}, {2, 0}, {2.5, 5}, {3, 10}};
  double now = 0;
  for (const auto& m : moments) {
    // stepSeconds advances by a duration, so only the difference from the last moment is passed.
    t.env.h.stepSeconds(m.at - now);
    now = m.at;
    EXPECT_NEAR(t.title->getLogo()->getPositionY(), logo.y + m.rise, 0.01) << m.at;
    EXPECT_NEAR(t.title->getBirdHolder()->getPositionY(), bird.y + m.rise, 0.01) << m.at;
  }
  // The demonstration row sways like the play's rows: +30 again 1.3 s into
  // its second sway.
  t.env.h.stepSeconds(1.0);
  // The loop stopped at 3 s, so the clock now reads 4.0: one whole sway of 2.7 s plus 1.3.
  EXPECT_NEAR(t.title->getRow()->getLeftHammer()->getRotation(), 30, 0.5);
}

TEST(VorraOpenScene, OnlyThePlayButtonShowsOnAndroid) {
  for (int os : {3, 1}) {
    // A new environment for each platform value, so the message list checked below starts again
    // with the banner call of this title alone.
    TitleScene t(vorra_test::portrait(os));
    EXPECT_TRUE(t.title->getPlayButton()->isVisible()) << os;
    EXPECT_EQ(t.title->getRankButton()->isVisible(), os != 3) << os;
    EXPECT_EQ(t.title->getRateButton()->isVisible(), os != 3) << os;
    // Off Android the side buttons do nothing.
    t.title->rankButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    t.title->rateButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    // The handlers were called directly, as a hidden button cannot be tapped. The single banner
    // message from entry shows that neither of them sent anything.
    EXPECT_EQ(sentMessages(), std::vector<std::string>{bridgeText("showBanner")}) << os;
    EXPECT_EQ(kite::SceneManager::shared().getRunningScene(), t.scene);
  }
}

TEST(VorraOpenScene, PlayFadesIntoANewPlaySceneAndLeavingHidesTheBanner) {
  TitleScene t;
  ASSERT_EQ(sentMessages(), std::vector<std::string>{bridgeText("showBanner")});
  // A tap on the play button, as the player gives it.
  const kite::Vec2 at = t.title->getPlayButton()->getPosition();
  t.env.h.tap(at);
  kite::Scene* next = kite::SceneManager::shared().getRunningScene();
  ASSERT_NE(next, t.scene);
  EXPECT_NE(vorra_test::findNode<VorraGameScene>(next), nullptr);
  t.env.h.stepSeconds(0.3);
  EXPECT_EQ(kite::SceneManager::shared().getRunningScene(), next);
  // Comparing the whole list fixes the count and order as well: one show on entry, then two hides
  // by the time the change is over.
  EXPECT_EQ(sentMessages(),
            (std::vector<std::string>{bridgeText("showBanner"), bridgeText("hideBanner"),
                                      bridgeText("hideBanner")}));
}

}  // namespace
