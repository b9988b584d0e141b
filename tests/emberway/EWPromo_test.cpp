// The store-channel pop-up over a running layer: the picture covering the
// view, the four buttons with their places and scales, the fade-in, the
// three messages sent on touch-down, the close by its button or by a touch
// above the bottom band (once), and the pause it lays on the other children
// of its parent down to their great-grandchildren.
#include "EWPromo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFButton.h"
#include "kite/Actions.h"
#include "kite/NineSliceSprite.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;

// A visible area of 480 x 360.
testing_support::HarnessOptions tallFrame() {
  testing_support::HarnessOptions options;
  options.frame = kite::Size(960, 720);
  return options;
}

// A running layer with a sibling chain of five levels under it (a to e)
// and the pop-up added last.
struct PromoEnv : PlayEnv {
  explicit PromoEnv(float contentScale = 2) : PlayEnv(tallFrame()) {
    kite::SceneManager::shared().setContentScaleFactor(contentScale);
    kite::Scene* scene = kite::Scene::create();
    parent = kite::Layer::create();
    scene->addChild(parent);
    kite::Node* above = parent;
    for (kite::Node*& node : chain) {
      node = kite::Node::create();
      above->addChild(node);
      above = node;
    }
    promo = EWPromo::create();
    parent->addChild(promo, 999);
    h.runScene(scene);
    kite::PlatformChannel::shared().clearRecord();
  }
  std::vector<std::string> sent() const { return kite::PlatformChannel::shared().sent(); }
  kite::Layer* parent = nullptr;
  kite::Node* chain[5] = {};
  EWPromo* promo = nullptr;
};

bool buttonShows(const QFButton* button, const char* image) {
  const kite::NineSliceSprite* background = button ? button->getBackgroundSprite() : nullptr;
  return background && background->getTexture() &&
         background->getTexture() == kite::TextureCache::shared().addImage(image);
}

TEST(EWPromoLayoutTest, PictureCoversTheViewUnderFourButtons) {
  PromoEnv env;
  ASSERT_TRUE(env.promo);
  kite::Sprite* picture = env.promo->getPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->getTexture(), kite::TextureCache::shared().addImage("open.jpg"));
  const kite::Size size = picture->getContentSize();
  ASSERT_GT(size.width, 0);
  EXPECT_FLOAT_EQ(picture->getScale(), std::max(480 / size.width, 360 / size.height));
  EXPECT_EQ(picture->getPosition(), kite::Vec2(240, 180));
  EXPECT_EQ(env.promo->getChildren().front(), picture);

  struct Row {
    QFButton* button;
    const char* image;
    kite::Vec2 position;
  };
  const Row rows[] = {
      {env.promo->getRateButton(), "wisp_button01.png", kite::Vec2(80, 40)},
      {env.promo->getFollowButton(), "wisp_button02.png", kite::Vec2(160, 40)},
      {env.promo->getShareButton(), "wisp_button03.png", kite::Vec2(320, 40)},
      {env.promo->getCloseButton(), "wisp_button_close.png", kite::Vec2(450, 340)},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].image);
    ASSERT_TRUE(rows[i].button);
    EXPECT_EQ(rows[i].button->getParent(), env.promo);
    EXPECT_EQ(env.promo->getChildren().at(i + 1), rows[i].button);  // in the table's order
    EXPECT_TRUE(buttonShows(rows[i].button, rows[i].image));
    EXPECT_EQ(rows[i].button->getPosition(), rows[i].position);
    EXPECT_TRUE(rows[i].button->isCascadeOpacityEnabled());
    EXPECT_FLOAT_EQ(rows[i].button->getScale(), 1.0f);  // content scale factor 2 / 2
    EXPECT_FLOAT_EQ(rows[i].button->getOriginalTouchUpScale(), 1.0f);
  }
  // It fades in over 0.5 s.
  EXPECT_TRUE(env.promo->isCascadeOpacityEnabled());
  EXPECT_LT(env.promo->getOpacity(), 20);
  env.h.stepSeconds(0.25);
  EXPECT_NEAR(env.promo->getOpacity(), 127, 10);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(env.promo->getOpacity(), 255);
  EXPECT_FALSE(env.promo->isTouchEnabled());
  EXPECT_FALSE(env.promo->isUpdateScheduled());
}

TEST(EWPromoLayoutTest, ButtonsScaleWithTheContentScaleFactor) {
  PromoEnv env(4);
  ASSERT_TRUE(env.promo);
  for (QFButton* button : {env.promo->getRateButton(), env.promo->getFollowButton(),
                           env.promo->getShareButton(), env.promo->getCloseButton()}) {
    ASSERT_TRUE(button);
    EXPECT_FLOAT_EQ(button->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(button->getOriginalTouchUpScale(), 2.0f);
  }
}

// Each action button sends its message, with no parameters, every time it
// is touched; the pop-up stays open.
TEST(EWPromoButtonsTest, ActionButtonsSendTheirMessagesOnTouchDown) {
  PromoEnv env;
  env.h.stepSeconds(0.6);
  struct Row {
    QFButton* button;
    const char* message;
  };
  const Row rows[] = {{env.promo->getRateButton(), R"({"calling_method_name":"tslRate"})"},
                      {env.promo->getFollowButton(), R"({"calling_method_name":"tslFollow"})"},
                      {env.promo->getShareButton(), R"({"calling_method_name":"tslShare"})"}};
  std::vector<std::string> expected;
  for (int round = 0; round < 2; ++round)
    for (const Row& row : rows) {
      SCOPED_TRACE(row.message);
      env.h.touchDown(0, row.button->getPosition());
      env.h.step();
      expected.push_back(row.message);
      EXPECT_EQ(env.sent(), expected);  // on touch-down, before the release
      env.h.touchUp(0, row.button->getPosition());
      env.h.step();
    }
  env.h.stepSeconds(1);
  EXPECT_EQ(env.promo->getParent(), env.parent);
  EXPECT_FALSE(env.promo->isClosing());
}

// A touch on the picture closes the pop-up only above the bottom band of
// 50 units; the close button closes it too.
TEST(EWPromoCloseTest, TouchAboveTheBottomBandOrTheCloseButtonCloses) {
  struct Case {
    const char* what;
    kite::Vec2 at;
    bool closes;
  };
  const Case cases[] = {
      {"bottom band beside the buttons", kite::Vec2(240, 20), false},
      {"on the band's edge", kite::Vec2(240, 50), false},
      {"just above the band", kite::Vec2(240, 51), true},
      {"upper part", kite::Vec2(100, 300), true},
      {"close button", kite::Vec2(450, 340), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PromoEnv env;
    kite::RefPtr<EWPromo> promo(env.promo);
    env.h.stepSeconds(0.6);
    env.h.tap(c.at);
    EXPECT_EQ(promo->isClosing(), c.closes);
    env.h.stepSeconds(0.3);
    EXPECT_EQ(promo->getParent(), env.parent);
    if (c.closes) {
      EXPECT_LT(promo->getOpacity(), 120);
    }
    env.h.stepSeconds(0.2);
    EXPECT_EQ(promo->getParent() == nullptr, c.closes);
    EXPECT_EQ(env.chain[0]->isPaused(), !c.closes);
    EXPECT_TRUE(env.sent().empty());
  }
}

TEST(EWPromoCloseTest, ClosesOnceWhenAskedTwice) {
  PromoEnv env;
  kite::RefPtr<EWPromo> promo(env.promo);
  env.h.stepSeconds(0.6);
  ASSERT_EQ(promo->getNumberOfRunningActions(), 0u);
  promo->tslCloseButtonTapped(promo->getCloseButton(), kite::Control::EventType::TouchDown);
  env.h.stepSeconds(0.2);
  env.h.tap(kite::Vec2(240, 200));
  promo->tslCloseButtonTapped(promo->getCloseButton(), kite::Control::EventType::TouchDown);
  EXPECT_EQ(promo->getNumberOfRunningActions(), 1u);
  // The one fade-out ends 0.4 s after the first ask.
  env.h.stepSeconds(0.15);
  EXPECT_EQ(promo->getParent(), env.parent);
  env.h.stepSeconds(0.1);
  EXPECT_EQ(promo->getParent(), nullptr);
  EXPECT_FALSE(env.chain[0]->isPaused());
}

// Every other child of the parent is paused down to its great-grandchildren
// while the pop-up is open, and resumed when it has closed; the parent and
// deeper nodes are not paused.
TEST(EWPromoPauseTest, PausesTheOtherChildrenThreeLevelsDownUntilClosed) {
  PromoEnv env;
  kite::Node* a = env.chain[0];
  a->runAction(kite::MoveBy::create(1, kite::Vec2(100, 0)));
  env.h.stepSeconds(0.6);
  for (int level = 0; level < 5; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(env.chain[level]->isPaused(), level < 4);
  }
  EXPECT_FALSE(env.parent->isPaused());
  EXPECT_FALSE(env.promo->isPaused());
  EXPECT_EQ(a->getPosition(), kite::Vec2(0, 0));

  env.h.tap(kite::Vec2(240, 200));
  env.h.stepSeconds(0.5);
  for (int level = 0; level < 5; ++level) EXPECT_FALSE(env.chain[level]->isPaused()) << level;
  env.h.stepSeconds(0.5);
  EXPECT_GT(a->getPositionX(), 0);
}

TEST(EWPromoSceneTest, CreateSceneHoldsOnePopUp) {
  PlayEnv env;
  kite::Scene* scene = EWPromo::createScene();
  ASSERT_TRUE(scene);
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_TRUE(dynamic_cast<EWPromo*>(scene->getChildren().at(0)));
}

}  // namespace
