// Quibbly's carrot window in both of its owners, the home screen and the
// carrot shop: its layout, the rate option and the 16 s rule, the share
// option, the once-only grants and ticks, the close and the shop's callback.
#include "QuibCarrotWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "QFAlertView.h"
#include "QFButton.h"
#include "QuibMain.h"
#include "QuibPopShop.h"
#include "VisibleRect.h"
#include "kite/Clock.h"
#include "kite/Label.h"
#include "kite/Random.h"
#include "kite/Sprite.h"
#include "quib_home_fixture.h"

namespace {

using quib_home_test::centreOf;
using quib_home_test::childrenOf;
using quib_home_test::kIPhone;
using quib_home_test::message;
using quib_home_test::portrait;
using quib_home_test::QuibEnv;
using quib_home_test::shows;

// Runs each carrot-window test twice, once for the home screen and once for the shop, against one
// set of expectations. Opened builds the chosen owner, opens the window and forwards taps to that
// owner, so a test body seldom asks which one it has. Tests then step the harness clock, feed in
// bridge replies and read back the stored counters, with expectUsed and expectOpen judging the two
// options. The counters and the bridge are shared by the process rather than held in Opened, so
// stored values have to be set before the window opens if opening is meant to see them.
constexpr kite::Control::EventType kTap = kite::Control::EventType::TouchUpInside;

enum class Owner { Home, Shop };

// One owner with its window open: the home screen through its carrot
// button, or a carrot shop in a plain scene.
struct Opened {
  // The environment comes first, then prepare, then the owner, so counters stored by prepare are
  // already there when the window opens. The defaults give a window with both options in language
  // 0.
  explicit Opened(Owner kind, bool offer = true, int language = 0,
                  const std::function<void()>& prepare = nullptr)
      : e(portrait(kIPhone, language)), kind(kind) {
    if (prepare) prepare();
    if (kind == Owner::Home) {
      home = e.runHome();
      // The home screen takes the offer from its parameters, which must be set before the button
      // opens the window. The shop gets the same choice as an argument of create.
      if (!offer) {
        kite::Dictionary* params = kite::Dictionary::create();
        params->set("showShopOptions", "no");
        home->setParams(params);
      }
      home->carrotButtonTapped(nullptr, kTap);
      owner = home;
    } else {
      kite::Node* holder = e.runHolder();
      shop = QuibPopShop::create([this](kite::Node* node) { callbacks.push_back(node); }, offer);
      holder->addChild(shop, 600);
      owner = shop;
    }
    e.h.stepSeconds(0.4);  // the window has dropped in
    QuibEnv::clearSent();
  }
  // One of home and shop is set, so home alone decides where to look. The result is null once the
  // window is closed, which the tests use as the sign of a close.
  QFAlertView* window() const { return home ? home->getCarrotWindow() : shop->getCarrotWindow(); }
  QFButton* rateOption() const {
    return home ? home->getRateForCarrotsButton() : shop->getRateForCarrotsButton();
  }
  QFButton* shareOption() const {
    return home ? home->getShareForCarrotsButton() : shop->getShareForCarrotsButton();
  }
  void tapRate() {
    if (home)
      home->rateToGetHeartButtonTapped(nullptr, kTap);
    else
      shop->rateToGetHeartButtonTapped(nullptr, kTap);
  }
  void tapShare() {
    if (home)
      home->shareToGetHeartButtonTapped(nullptr, kTap);
    else
      shop->shareToGetHeartButtonTapped(nullptr, kTap);
  }
  void close() {
    if (home)
      home->popShopButtonTapped(nullptr, kTap);
    else
      shop->popShopButtonTapped(nullptr, kTap);
  }
  void checkPopButtons() {
    if (home)
      home->checkPopButtons();
    else
      shop->checkPopButtons();
  }
  size_t carrotsShown() const {
    return QuibEnv::spritesOf(owner, QuibCarrotWindow::kCarrotImage).size();
  }

  QuibEnv e;
  Owner kind;
  // The constructor sets one of these two and leaves the other null; owner is the same node under
  // its base type.
  QuibMain* home = nullptr;
  QuibPopShop* shop = nullptr;
  kite::Node* owner = nullptr;
  std::vector<kite::Node*> callbacks;
};

// The option's own text (the button's title label comes first).
kite::Label* optionText(const QFButton* button) {
  // One label alone can be just the button's title, so fewer than two gives null; with a title and
  // a text the last of the two is the text.
  std::vector<kite::Label*> labels = childrenOf<kite::Label>(button);
  return labels.size() < 2 ? nullptr : labels.back();
}

// Steps to just after the clock's next whole second, so that a wait of a
// whole number of seconds from there is that many whole seconds of the
// wall clock.
void stepToAWholeSecond(testing_support::Harness& h) {
  while (kite::Clock::shared().now().microseconds >= 16000) h.step(1);
}

size_t ticksOn(const QFButton* button) {
  size_t n = 0;
  for (kite::Node* child : button->getChildren())
    if (shows(child, "qb_yes.png")) ++n;
  return n;
}

// A used option is disabled and bears exactly one tick, 20 units from the left edge at 0.7 scale.
// A failed ASSERT here leaves this helper but not the calling test, which goes on to its next
// check.
void expectUsed(const QFButton* button) {
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isEnabled());
  ASSERT_EQ(ticksOn(button), 1u);
  for (kite::Node* child : button->getChildren()) {
    if (!shows(child, "qb_yes.png")) continue;
    EXPECT_EQ(child->getPosition(), kite::Vec2(20, button->getContentSize().height / 2));
    EXPECT_FLOAT_EQ(child->getScale(), 0.7f);
  }
}

void expectOpen(const QFButton* button) {
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(ticksOn(button), 0u);
}

std::string ownerName(const ::testing::TestParamInfo<Owner>& info) {
  return info.param == Owner::Home ? "Home" : "Shop";
}

class CarrotWindowTest : public ::testing::TestWithParam<Owner> {};

TEST_P(CarrotWindowTest, TheWindowHoldsItsTitleTwoOptionsAndTheCloseButton) {
  Opened o(GetParam());
  QFAlertView* window = o.window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->getParent(), o.owner);
  EXPECT_EQ(window->getLocalZOrder(), 500);
  EXPECT_EQ(window->getPosition(), VisibleRect::center());
  EXPECT_NEAR(window->getBgWindow()->getBoundingBox().size.width, VisibleRect::right().x * 0.9f,
              1e-3);
  EXPECT_NEAR(window->getBgWindow()->getBoundingBox().size.height, 360, 1e-3);

  std::vector<kite::Label*> labels = childrenOf<kite::Label>(window);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->getString(), "More Carrots");
  EXPECT_EQ(labels[0]->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(labels[0]->getFontSize(), 30);
  EXPECT_EQ(labels[0]->getTextColor(), kite::Color4B(230, 194, 0, 255));
  EXPECT_EQ(labels[0]->getPosition(), kite::Vec2(0, 140));

  const struct {
    const char* image;
    kite::Vec2 position;
    const char* text;
  } buttons[] = {{"qb_button_shop_03.png", {0, 20}, "2 FREE - RATE US"},
                 {"qb_button_shop_02.png", {0, -40}, "2 FREE - SHARE"},
                 {"qb_button_home.png", {0, -113}, nullptr}};
  // The order rate, share, close matters beyond this test: others take the close button as the
  // child at index 2.
  std::vector<QFButton*> found = childrenOf<QFButton>(window);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], o.rateOption());
  EXPECT_EQ(found[1], o.shareOption());
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(buttons[i].image);
    QFButton* b = found[i];
    EXPECT_EQ(b->getBackgroundSprite()->getTexture(),
              kite::TextureCache::shared().addImage(buttons[i].image));
    EXPECT_EQ(b->getPosition(), buttons[i].position);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->getHandlerCount(kTap), 1u);
    if (!buttons[i].text) continue;
    kite::Label* text = optionText(b);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), buttons[i].text);
    EXPECT_EQ(text->getTTFConfig().fontFilePath, "ws.ttf");
    EXPECT_FLOAT_EQ(text->getFontSize(), 20);
    const kite::Size& size = b->getContentSize();
    // The text sits 20 right of the button's centre and 2 above it: a 200 x 50 button would have
    // it at (120, 27).
    EXPECT_EQ(text->getPosition(), kite::Vec2(size.width / 2 + 20, size.height / 2 + 2));
  }
}

TEST_P(CarrotWindowTest, TheTextsAreTranslated) {
  Opened o(GetParam(), true, 2);
  ASSERT_TRUE(o.window());
  EXPECT_EQ(childrenOf<kite::Label>(o.window())[0]->getString(), "Plus de carottes");
  ASSERT_TRUE(optionText(o.rateOption()));
  ASSERT_TRUE(optionText(o.shareOption()));
  EXPECT_EQ(optionText(o.rateOption())->getString(), "2 GRATUITES - NOTEZ-NOUS");
  EXPECT_EQ(optionText(o.shareOption())->getString(), "2 GRATUITES - PARTAGER");
}

// The options are hidden, not left out: the window still holds three buttons and the close button
// keeps index 2.
TEST_P(CarrotWindowTest, WithoutTheOfferOnlyTheTitleAndTheCloseButtonShow) {
  Opened o(GetParam(), false);
  ASSERT_TRUE(o.window());
  EXPECT_FALSE(o.rateOption()->isVisible());
  EXPECT_FALSE(o.shareOption()->isVisible());
  std::vector<QFButton*> found = childrenOf<QFButton>(o.window());
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(found[2]->isVisible());
}

TEST_P(CarrotWindowTest, ComingBackMoreThanSixteenSecondsAfterTheRateTapGrantsTwoCarrots) {
  // The wait is counted in whole seconds and must exceed 16. From just after a whole second, 16.9
  // s is still 16 and grants nothing, while 17.0 s is 17 and does. Starting late in a second would
  // blur this: 16.9 s from .5 ends 17 whole seconds on.
  const struct {
    double away;
    bool granted;
  } cases[] = {{16.0, false}, {16.9, false}, {17.0, true}, {60.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.away);
    Opened o(GetParam());
    ASSERT_TRUE(o.window());
    const int before = QuibEnv::counter(QuibCarrotWindow::kHeartKey);
    stepToAWholeSecond(o.e.h);
    // The steps to the whole second may have sent messages too, and the next check compares the
    // full list.
    QuibEnv::clearSent();
    o.tapRate();
    EXPECT_EQ(QuibEnv::sent(), std::vector<std::string>{message("popRate")});
    EXPECT_TRUE(QFHelper::getInstance()->getIsPopToRate());
    o.e.h.stepSeconds(c.away);
    QuibEnv::rateBack();
    EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kHeartKey), before + (c.granted ? 2 : 0));
    EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kRatedKey), c.granted ? 1 : 0);
    EXPECT_EQ(o.carrotsShown(), c.granted ? 2u : 0u);
    if (c.granted)
      expectUsed(o.rateOption());
    else
      expectOpen(o.rateOption());
    expectOpen(o.shareOption());
    if (o.home) {
      EXPECT_EQ(o.home->getCarrotLabel()->getString(),
                std::to_string(before + (c.granted ? 2 : 0)));
    }
  }
}

// A later tap does not restart the wait of an earlier one. At 20 s the first tap is past 16 s and
// grants 2, though the second is just 10 s old; at 30 s both are past it, yet the stock stays at 2
// more, not 4.
TEST_P(CarrotWindowTest, TwoRateTapsGrantOnceWhenTheOlderTapIsFarEnoughBack) {
  Opened o(GetParam());
  ASSERT_TRUE(o.window());
  const int before = QuibEnv::counter(QuibCarrotWindow::kHeartKey);
  o.tapRate();
  o.e.h.stepSeconds(10);
  o.tapRate();
  o.e.h.stepSeconds(10);  // 20 s after the first tap, 10 s after the second
  QuibEnv::rateBack();
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kHeartKey), before + 2);
  EXPECT_EQ(o.carrotsShown(), 2u);
  o.e.h.stepSeconds(10);  // both taps far back now: still rated only once
  QuibEnv::rateBack();
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kHeartKey), before + 2);
  expectUsed(o.rateOption());
}

// The return comes 31 s after the tap, long past the 16 s limit, so the missing grant can be put
// down to the close alone.
TEST_P(CarrotWindowTest, OnceClosedTheRatingListenersAreGone) {
  Opened o(GetParam());
  ASSERT_TRUE(o.window());
  const int before = QuibEnv::counter(QuibCarrotWindow::kHeartKey);
  o.tapRate();
  o.e.h.stepSeconds(1);
  o.close();
  EXPECT_FALSE(o.window());
  o.e.h.stepSeconds(30);
  QuibEnv::rateBack();
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kHeartKey), before);
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kRatedKey), 0);
}

TEST_P(CarrotWindowTest, AShareReplyGrantsTwoCarrotsOnce) {
  Opened o(GetParam());
  ASSERT_TRUE(o.window());
  const int before = QuibEnv::counter(QuibCarrotWindow::kHeartKey);
  o.tapShare();
  ASSERT_EQ(QuibEnv::sent().size(), 1u);
  BridgeMessage share = QuibEnv::decoded(QuibEnv::sent()[0]);
  EXPECT_EQ(share.getName(), "popShare");
  ASSERT_TRUE(share.getParams());
  EXPECT_EQ(share.getParams()->keys(), (std::vector<std::string>{"successCallBack", "word"}));
  EXPECT_EQ(share.getParams()->getString("word"), QuibMain::shareText());
  EXPECT_EQ(share.getParams()->getString("successCallBack"), "shareDoneCallBack");

  o.e.reply(message("shareDoneCallBack"));
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kHeartKey), before + 2);
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kSharedKey), 1);
  EXPECT_EQ(o.carrotsShown(), 2u);
  expectUsed(o.shareOption());
  expectOpen(o.rateOption());
  // The handler stays until the next share tap or the close, but sharing
  // is rewarded only once.
  o.e.reply(message("shareDoneCallBack", R"({"x":"1"})"));
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kHeartKey), before + 2);
  expectUsed(o.shareOption());
}

// A second share tap leaves one handler waiting, not two. After the close a late reply finds no
// handler, and the stock stays as it was.
TEST_P(CarrotWindowTest, AShareTapReplacesTheWaitingHandlerAndTheCloseRemovesIt) {
  Opened o(GetParam());
  ASSERT_TRUE(o.window());
  o.tapShare();
  o.tapShare();
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 1u);
  o.close();
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("shareDoneCallBack"));
  const int before = QuibEnv::counter(QuibCarrotWindow::kHeartKey);
  o.e.reply(message("shareDoneCallBack"));
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kHeartKey), before);
}

// The counters are set after the window opened, so the ticks come from checkPopButtons. Three
// calls must still leave one tick on each option, since expectUsed asks for exactly one.
TEST_P(CarrotWindowTest, EachUsedOptionCarriesOneTickHoweverOftenItIsChecked) {
  Opened o(GetParam());
  ASSERT_TRUE(o.window());
  QuibEnv::setCounter(QuibCarrotWindow::kRatedKey, 1);
  QuibEnv::setCounter(QuibCarrotWindow::kSharedKey, 1);
  for (int i = 0; i < 3; ++i) o.checkPopButtons();
  expectUsed(o.rateOption());
  expectUsed(o.shareOption());
}

TEST_P(CarrotWindowTest, AnOptionRewardedBeforeShowsUsedInEveryNewWindow) {
  const struct {
    int rated;
    int shared;
  } cases[] = {{1, 0}, {0, 1}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rated * 10 + c.shared);
    // Stores the counters before the window opens, so opening itself must mark the options. The
    // lambda runs inside the constructor, while c is still alive.
    Opened o(GetParam(), true, 0, [&c] {
      QuibEnv::setCounter(QuibCarrotWindow::kRatedKey, c.rated);
      QuibEnv::setCounter(QuibCarrotWindow::kSharedKey, c.shared);
    });
    ASSERT_TRUE(o.window());
    if (c.rated)
      expectUsed(o.rateOption());
    else
      expectOpen(o.rateOption());
    if (c.shared)
      expectUsed(o.shareOption());
    else
      expectOpen(o.shareOption());
  }
}

TEST_P(CarrotWindowTest, TheCloseButtonClosesTheWindowAndTheShopCallsBackAfterSevenTenths) {
  for (bool offer : {true, false}) {
    SCOPED_TRACE(offer);
    Opened o(GetParam(), offer);
    ASSERT_TRUE(o.window());
    // Keeps the window alive after its owner lets go of it, so that its parent can still be read
    // below.
    kite::RefPtr<QFAlertView> window(o.window());
    o.e.h.tap(centreOf(childrenOf<QFButton>(window.get()).at(2)));
    EXPECT_FALSE(o.window());
    o.e.h.stepSeconds(0.3);
    EXPECT_FALSE(window->getParent());
    if (o.shop) {
      EXPECT_TRUE(o.callbacks.empty());
      // At 60 frames a second 0.7 s is 42 frames. With the 18 already stepped, these 22 reach
      // frame 40, just short of the callback; three more reach 43, just past it.
      o.e.h.stepSeconds(0.7 - 0.3 - 2.0 / 60);
      EXPECT_TRUE(o.callbacks.empty());
      o.e.h.stepSeconds(3.0 / 60);
      EXPECT_EQ(o.callbacks, std::vector<kite::Node*>{o.shop});
    }
    // A second close does nothing.
    o.close();
    o.e.h.stepSeconds(2);
    EXPECT_EQ(o.callbacks.size(), o.shop ? 1u : 0u);
  }
}

TEST_P(CarrotWindowTest, ATouchOutsideTheWindowClosesItLikeTheCloseButton) {
  Opened o(GetParam());
  ASSERT_TRUE(o.window());
  o.tapRate();
  // The window spans x from 24 to 456 on the 480-wide screen, so x = 4 lies outside it.
  o.e.h.tap(kite::Vec2(4, VisibleRect::center().y));  // beside the 432-wide window
  o.e.h.stepSeconds(0.3);
  EXPECT_FALSE(o.window());
  if (o.shop) {
    o.e.h.stepSeconds(0.7);
    EXPECT_EQ(o.callbacks, std::vector<kite::Node*>{o.shop});
  }
  o.e.h.stepSeconds(20);
  const int before = QuibEnv::counter(QuibCarrotWindow::kHeartKey);
  QuibEnv::rateBack();
  EXPECT_EQ(QuibEnv::counter(QuibCarrotWindow::kHeartKey), before);
  if (o.home) {
    // The carrot button opens a new window.
    o.home->carrotButtonTapped(nullptr, kTap);
    EXPECT_TRUE(o.window());
  }
}

TEST_P(CarrotWindowTest, TheCarrotsPopUpAboveTheWindowAfterTheirDrawnDelaysAndFade) {
  Opened o(GetParam());
  ASSERT_TRUE(o.window());
  // Seeding twice with 7 replays one sequence: the first pass records six numbers, two for each of
  // three carrots, and the carrots then draw the same ones. A draw added or moved in
  // showAddingHeart would break the pairing.
  kite::random::seed(7);
  std::vector<float> draws;
  for (int i = 0; i < 6; ++i) draws.push_back(QFHelper::random(0, 1));
  kite::random::seed(7);
  if (o.home)
    o.home->showAddingHeart(3);
  else
    o.shop->showAddingHeart(3);
  std::vector<kite::Sprite*> carrots = QuibEnv::spritesOf(o.owner, "qb_windows_carrots.png");
  ASSERT_EQ(carrots.size(), 3u);
  // One look at one carrot at a given frame; an opacity of -1 means that it is not checked.
  struct Check {
    int frame;
    size_t carrot;
    float scale;
    int opacity;
  };
  std::vector<Check> checks;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Each carrot draws its delay in [0.3, 1), then its x in [100, 220).
    const double delay = 0.3 + draws[2 * i] * 0.7;
    EXPECT_NEAR(carrots[i]->getPositionX(), 100 + draws[2 * i + 1] * 120, 1e-3);
    EXPECT_EQ(carrots[i]->getPositionY(), VisibleRect::center().y);
    EXPECT_EQ(carrots[i]->getLocalZOrder(), 800);
    EXPECT_EQ(carrots[i]->getScale(), 0);
    // A delay of 0.5 s gives frame 29 with scale 0, frame 56 with full scale and frame 74 with
    // opacity 0. The one or two frames of margin absorb rounding.
    checks.push_back({static_cast<int>(delay * 60) - 1, i, 0, 255});
    checks.push_back({static_cast<int>((delay + 0.4) * 60) + 2, i, 1, -1});
    checks.push_back({static_cast<int>((delay + 0.7) * 60) + 2, i, 1, 0});
  }
  // The carrots' delays overlap and the clock can go just forward, so the checks are put in frame
  // order and each step covers the difference from the last one.
  std::sort(checks.begin(), checks.end(),
            [](const Check& a, const Check& b) { return a.frame < b.frame; });
  int frame = 0;
  for (const Check& c : checks) {
    o.e.h.step(c.frame - frame);
    frame = c.frame;
    EXPECT_FLOAT_EQ(carrots[c.carrot]->getScale(), c.scale) << c.carrot << " at " << frame;
    if (c.opacity >= 0) {
      EXPECT_EQ(carrots[c.carrot]->getOpacity(), c.opacity) << c.carrot;
    }
  }
  // The faded carrots stay.
  EXPECT_EQ(QuibEnv::spritesOf(o.owner, "qb_windows_carrots.png").size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Owners, CarrotWindowTest, ::testing::Values(Owner::Home, Owner::Shop),
                         ownerName);

}  // namespace
