// Quibbly's home screen: its layout, the first start's carrots, the
// entrance, the button hint, the online parameters (own reply group, only
// off Android) and the buttons.
#include "QuibMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QFButton.h"
#include "QFHelper.h"
#include "QuibGame.h"
#include "VisibleRect.h"
#include "kite/Config.h"
#include "kite/Label.h"
#include "kite/SceneManager.h"
#include "quib_home_fixture.h"

namespace {

using quib_home_test::childrenOf;
using quib_home_test::kAndroid;
using quib_home_test::kIPhone;
using quib_home_test::message;
using quib_home_test::portrait;
using quib_home_test::QuibEnv;
using quib_home_test::shows;

constexpr kite::Control::EventType kTap = kite::Control::EventType::TouchUpInside;

// Recognises a button by its background's texture, using the cache's one texture per file name.
// Null means that no such button exists; one that is merely hidden is still found.
QFButton* buttonShowing(const QuibMain* home, const std::string& image) {
  for (QFButton* b : childrenOf<QFButton>(home))
    if (b->getBackgroundSprite() &&
        b->getBackgroundSprite()->getTexture() == kite::TextureCache::shared().addImage(image))
      return b;
  return nullptr;
}

// The parameter is the target system, as some buttons are shown on one system and hidden on the
// other.
class QuibMainLayoutTest : public ::testing::TestWithParam<int> {};

TEST_P(QuibMainLayoutTest, TheNineNodesStandWhereTheScreenPutsThem) {
  QuibEnv e(portrait(GetParam()));
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  const kite::Vec2 centre = VisibleRect::center();
  const float right = VisibleRect::right().x;
  const float top = VisibleRect::top().y;
  // The checks below go by index and rely on the children standing in the order they were added:
  // the expected depths 1, 3, 2, 2 are not sorted. Adding a node in the middle of the build shifts
  // the indices after it.
  const std::vector<kite::Node*> children(home->getChildren().begin(), home->getChildren().end());
  // Must hold before going on, since the code below reaches up to index 8.
  ASSERT_EQ(children.size(), 9u);

  // The null image marks the plain colour layer, which has no texture to compare; its size and
  // colour are checked separately further down.
  const struct {
    const char* image;
    int depth;
    kite::Vec2 position;
  } sprites[] = {{"qb_home_01.png", 1, centre},
                 {"qb_logo.png", 3, {centre.x, top - 100}},
                 {nullptr, 2, {0, centre.y}},
                 {"qb_home_02.png", 2, {centre.x, centre.y + 80}}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(children[i]->getLocalZOrder(), sprites[i].depth);
    EXPECT_EQ(children[i]->getPosition(), sprites[i].position);
    if (sprites[i].image) {
      EXPECT_TRUE(shows(children[i], sprites[i].image));
    }
  }
  // The background fills the view exactly.
  EXPECT_NEAR(children[0]->getBoundingBox().size.width, right, 1e-3);
  EXPECT_NEAR(children[0]->getBoundingBox().size.height, top, 1e-3);
  auto* upper = dynamic_cast<kite::LayerColor*>(children[2]);
  ASSERT_TRUE(upper);
  // Placed at (0, centre.y) with half the view's height, the layer covers the upper half from edge
  // to edge.
  EXPECT_EQ(upper->getContentSize(), kite::Size(right, centre.y));
  EXPECT_EQ(upper->getColor(), kite::Color3B(227, 192, 43));
  EXPECT_EQ(upper->getOpacity(), 255);

  const bool android = GetParam() == kAndroid;
  const struct {
    const char* image;
    int depth;
    kite::Vec2 position;
    bool visible;
  } buttons[] = {{"qb_button_play.png", 3, {centre.x, centre.y - 90}, true},
                 {"qb_leader.png", 1, {centre.x, 50}, !android},
                 {"qb_rate.png", 1, {right - 50, 50}, true},
                 {"qb_share.png", 1, {50, 50}, true},
                 {"qb_heart.png", 5, {right - 40, top - 30}, !android}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(buttons[i].image);
    // The buttons follow the four nodes above, so they begin at index 4 and the carrot button ends
    // up at 8.
    auto* button = dynamic_cast<QFButton*>(children[4 + i]);
    ASSERT_TRUE(button);
    EXPECT_EQ(button, buttonShowing(home, buttons[i].image));
    EXPECT_EQ(button->getLocalZOrder(), buttons[i].depth);
    EXPECT_EQ(button->getPosition(), buttons[i].position);
    // Hidden buttons are still children, so the count of nine and the indices hold on both
    // systems.
    EXPECT_EQ(button->isVisible(), buttons[i].visible);
    // One handler means that one tap acts once; a second registration would send a message or open
    // a window twice.
    EXPECT_EQ(button->getHandlerCount(kTap), 1u);
  }

  kite::Label* count = home->getCarrotLabel();
  ASSERT_TRUE(count);
  // The count is a child of the carrot button, so its position is relative to that button and it
  // moves, scales and hides along with it.
  EXPECT_EQ(count->getParent(), children[8]);
  EXPECT_EQ(count->getPosition(), kite::Vec2(30, 22));
  EXPECT_EQ(count->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(count->getFontSize(), 17);
  EXPECT_EQ(count->getTextColor(), kite::Color4B(239, 85, 16, 255));
}

INSTANTIATE_TEST_SUITE_P(Targets, QuibMainLayoutTest, ::testing::Values(kAndroid, kIPhone));

// On a first start the three carrots replace whatever is stored, even a 7. On a later start the
// stored count stands, and 0 stays 0 instead of being filled up again.
TEST(QuibMainCarrotsTest, AFirstStartGivesThreeCarrotsALaterOneKeepsTheStoredCount) {
  const struct {
    int firstEnter;
    int heart;
    int expected;
  } cases[] = {{0, 0, 3}, {0, 7, 3}, {1, 0, 0}, {1, 5, 5}};
  for (const auto& c : cases) {
    // Packs both inputs into one number for the failure message: first-enter 1 with 5 carrots
    // reads 105.
    SCOPED_TRACE(c.firstEnter * 100 + c.heart);
    QuibEnv e;
    // Both counters have to be stored before runHome, because the home screen reads them while it
    // is being set up.
    QuibEnv::setCounter(QuibMain::kFirstEnterKey, c.firstEnter);
    QuibEnv::setCounter(QuibMain::kHeartKey, c.heart);
    QuibMain* home = e.runHome();
    ASSERT_TRUE(home);
    EXPECT_EQ(QuibEnv::counter(QuibMain::kHeartKey), c.expected);
    // The flag is set by the first start itself, which is what keeps a second start from handing
    // out carrots again.
    EXPECT_EQ(QuibEnv::counter(QuibMain::kFirstEnterKey), 1);
    EXPECT_EQ(home->getCarrotLabel()->getString(), std::to_string(c.expected));
  }
}

TEST(QuibMainEntranceTest, ChildrenPopUpOneAfterAnotherAndTheStretchedBackgroundStays) {
  QuibEnv e;
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  const std::vector<kite::Node*> children(home->getChildren().begin(), home->getChildren().end());
  // On a tall phone the background is stretched unevenly: it shows at once.
  kite::Node* background = children[0];
  // Guards the premise: with equal scales the background would join the pop-up and the last check
  // would mean nothing.
  ASSERT_NE(background->getScaleX(), background->getScaleY());
  const float scaleX = background->getScaleX();
  // Child i waits i * 0.2 s, then grows to 1 in 0.3 s.
  struct Check {
    int frame;
    size_t child;
    float scale;
  };
  std::vector<Check> checks;
  for (size_t i = 1; i < children.size(); ++i) {
    // At 60 frames per second 0.2 s is 12 frames and 0.3 s is 18. Child 1 must still be at 0 in
    // frame 11 and at 1 in frame 30; child 8, the last, is done in frame 114.
    checks.push_back({static_cast<int>(i * 12) - 1, i, 0});
    checks.push_back({static_cast<int>(i * 12) + 18, i, 1});
  }
  // The pop-ups overlap: child 2 is checked for 0 in frame 23, before child 1 is finished in frame
  // 30. Time only runs forward, so the checks are put in frame order first.
  std::sort(checks.begin(), checks.end(),
            [](const Check& a, const Check& b) { return a.frame < b.frame; });
  int frame = 0;
  for (const Check& c : checks) {
    // Steps by the distance from the previous check. It is never 0, because the checks for 0 fall
    // on odd frames and those for 1 on even ones.
    e.h.step(c.frame - frame);
    frame = c.frame;
    EXPECT_FLOAT_EQ(children[c.child]->getScale(), c.scale) << c.child << " at frame " << frame;
  }
  EXPECT_EQ(background->getScaleX(), scaleX);
}

TEST(QuibMainEntranceTest, ABackgroundStretchedEvenlyPopsUpFirstAndStillFillsTheView) {
  // A 960 x 1440 frame gives a 480 x 720 view, the background image's own
  // proportions: it is scaled evenly, so it pops up as child 0 at once, to
  // the scale that fills the view.
  testing_support::HarnessOptions o = portrait();
  o.frame = kite::Size(960, 1440);
  QuibEnv e(o);
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  kite::Node* background = home->getChildren().at(0);
  ASSERT_TRUE(shows(background, "qb_home_01.png"));
  EXPECT_EQ(background->getScale(), 0);
  // Half of the background's 0.3 s growth, and still short of the 0.2 s that child 1 waits, so
  // only the background may have begun to grow.
  e.h.stepSeconds(0.15);
  EXPECT_GT(background->getScale(), 0);
  EXPECT_EQ(home->getChildren().at(1)->getScale(), 0);
  e.h.stepSeconds(0.15);
  // The size is checked and not a scale of 1, because the pop-up has to end at the scale that
  // fills the view.
  EXPECT_NEAR(background->getBoundingBox().size.width, VisibleRect::right().x, 1e-3);
  EXPECT_NEAR(background->getBoundingBox().size.height, VisibleRect::top().y, 1e-3);
}

TEST(QuibMainHintTest, PlayLeaderboardAndRatePulseInTurnEveryThreeSeconds) {
  for (int os : {kAndroid, kIPhone}) {
    SCOPED_TRACE(os);
    QuibEnv e(portrait(os));
    QuibMain* home = e.runHome();
    ASSERT_TRUE(home);
    const std::vector<QFButton*> order = {buttonShowing(home, "qb_button_play.png"),
                                          buttonShowing(home, "qb_leader.png"),
                                          buttonShowing(home, "qb_rate.png")};
    // The leaderboard button keeps its turn on Android, where it is hidden, so the order and the
    // rhythm are the same on both systems.
    EXPECT_EQ(home->getHintedButtons(), order);
    EXPECT_EQ(home->getHintIndex(), 0);
    // Stops one frame short of the first firing. By then the entrance is over for these buttons,
    // so their scale comes from the hint alone.
    e.h.stepSeconds(3.0 - 1.0 / 60);
    // Four rounds for three buttons, so the last one shows the turn coming back to play: 3 % 3 =
    // 0.
    for (int pulse = 0; pulse < 4; ++pulse) {
      QFButton* button = order[pulse % 3];
      e.h.step(1);  // the timer fires
      // The index already names the next button once the timer has fired: after the third pulse it
      // is back at 0.
      EXPECT_EQ(home->getHintIndex(), (pulse + 1) % 3);
      e.h.stepSeconds(0.1);
      EXPECT_FLOAT_EQ(button->getScale(), 1.1f) << pulse;
      e.h.stepSeconds(0.1);
      EXPECT_FLOAT_EQ(button->getScale(), 1.0f) << pulse;
      e.h.stepSeconds(0.1);
      EXPECT_FLOAT_EQ(button->getScale(), 1.1f) << pulse;
      e.h.stepSeconds(0.1);
      EXPECT_FLOAT_EQ(button->getScale(), 1.0f) << pulse;
      EXPECT_EQ(button->getNumberOfRunningActions(), 0u);
      // One frame, 0.4 s of pulsing and this remainder make exactly 3 s, so each round again
      // begins one frame before the timer fires.
      e.h.stepSeconds(3.0 - 0.4 - 1.0 / 60);
    }
  }
}

TEST(QuibMainParamsTest, OnAndroidNoParametersAreAskedFor) {
  QuibEnv e(portrait(kAndroid));
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  // The dictionary is there but empty, so code that looks up a parameter needs no null check even
  // where nothing is requested.
  ASSERT_TRUE(home->getParams());
  EXPECT_TRUE(home->getParams()->empty());
  e.h.stepSeconds(5);
  EXPECT_TRUE(QuibEnv::sent().empty());
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 0u);
}

TEST(QuibMainParamsTest, ElsewhereTheyAreAskedForAfterSevenTenthsAndKept) {
  QuibEnv e(portrait(kIPhone));
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  // Two frames short of the 0.7 s. The two frames after it must bring the request, which fixes the
  // delay closely from both sides.
  e.h.stepSeconds(0.7 - 2.0 / 60);
  EXPECT_TRUE(QuibEnv::sent().empty());
  e.h.step(2);
  EXPECT_EQ(QuibEnv::sent(), std::vector<std::string>{message("getOnlineParams")});
  // The name is matched letter by letter with the reply, so its spelling has to stay the same in
  // the handler and in the message.
  EXPECT_TRUE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));

  e.reply(message("receiveOnlinParams", R"({"showShopOptions":"no","ad":"1"})"));
  ASSERT_TRUE(home->getParams());
  EXPECT_EQ(home->getParams()->getString("showShopOptions"), "no");
  EXPECT_EQ(home->getParams()->size(), 2u);
  EXPECT_FALSE(home->offersShopOptions());
  // One reply is enough: the handler is taken away once it has been served, so a later reply would
  // not overwrite the stored parameters.
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));
}

TEST(QuibMainParamsTest, AReplyWithoutParametersLeavesTheEmptyDictionary) {
  QuibEnv e(portrait(kIPhone));
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  kite::Dictionary* before = home->getParams();
  e.h.stepSeconds(0.7);
  e.reply(message("receiveOnlinParams"));
  // The same object and not just another empty one: a reply without parameters must leave the
  // stored dictionary alone. It still uses up the handler, as the last check shows.
  EXPECT_EQ(home->getParams(), before);
  EXPECT_TRUE(home->getParams()->empty());
  EXPECT_TRUE(home->offersShopOptions());
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));
}

TEST(QuibMainParamsTest, TheHomeScreensReplyLeavesTheStudiosOwnRequestWaiting) {
  // QFHelper waits for the same reply under its own group: the home screen
  // removes only its own.
  QuibEnv e(portrait(kIPhone));
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  e.h.stepSeconds(0.7);
  // Adds a second handler for the same reply name, so a removal by name alone would take this one
  // away as well.
  QFHelper::getInstance()->updateOnlinParams();
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 2u);
  e.reply(message("receiveOnlinParams", R"({"showShopOptions":"yes"})"));
  EXPECT_EQ(home->getParams()->getString("showShopOptions"), "yes");
  // One reply served the home screen and removed its handler; the one left belongs to QFHelper.
  EXPECT_EQ(PlatformBridge::shared().handlerCount(), 1u);
  EXPECT_TRUE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));
}

// A handler that outlived its screen would be called by a late reply for a layer that is no longer
// there.
TEST(QuibMainParamsTest, LeavingTheSceneBeforeTheReplyDropsTheHandler) {
  QuibEnv e(portrait(kIPhone));
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  e.h.stepSeconds(0.7);
  ASSERT_TRUE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));
  home->playButtonTapped(nullptr, kTap);
  e.h.step(2);
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));
}

// Here the screen leaves before the request is due, so it is the waiting timer that has to go with
// the layer, not a handler.
TEST(QuibMainParamsTest, ALayerThatLeavesWithinSevenTenthsAsksForNothing) {
  QuibEnv e(portrait(kIPhone));
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  e.h.stepSeconds(0.3);
  home->playButtonTapped(nullptr, kTap);
  // Past the home screen's 0.7 s, before the play scene's own request.
  e.h.stepSeconds(0.6);
  // Looks for this one name instead of expecting no messages, since the play scene may send others
  // of its own.
  for (const std::string& name : QuibEnv::sentNames()) EXPECT_NE(name, "getOnlineParams");
}

TEST(QuibMainButtonsTest, PlayReplacesTheHomeScreenAtOnceWithoutAFade) {
  QuibEnv e;
  QuibMain* home = e.runHome();
  ASSERT_TRUE(home);
  home->playButtonTapped(nullptr, kTap);
  e.h.step(1);
  kite::Scene* running = kite::SceneManager::shared().getRunningScene();
  ASSERT_TRUE(running);
  ASSERT_EQ(running->getChildrenCount(), 1u);
  EXPECT_TRUE(dynamic_cast<QuibGame*>(running->getChildren().at(0)));
  // A fade would still be running one frame after the tap, so this tells an immediate change from
  // an animated one.
  EXPECT_FALSE(kite::SceneManager::shared().isInTransition());
}

// Pairs a language number with the complete text that sharing has to send, link included.
struct ShareCase {
  int language;
  std::string word;
};

TEST(QuibMainButtonsTest, LeaderboardRateAndShareSendTheirMessages) {
  const ShareCase cases[] = {
      {0,
       "Let's play Quibbly. FREE DOWNLOAD: "
       "https://play.google.com/store/apps/details?id=com.quillfen.quibbly"},
      {1,
       "快来玩Quibbly,看看你能玩到多少分? 免费下载: "
       "https://play.google.com/store/apps/details?id=com.quillfen.quibbly"}};
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(c.language);
    QuibEnv e(portrait(kIPhone, c.language));
    QuibMain* home = e.runHome();
    ASSERT_TRUE(home);
    // Lets the parameter request at 0.7 s go out, so that clearing the list drops it. Otherwise it
    // would turn up among the three messages counted below.
    e.h.stepSeconds(1);
    QuibEnv::clearSent();
    home->gameCenterButtonTapped(nullptr, kTap);
    home->infoButtonTapped(nullptr, kTap);
    home->shareButtonTapped(nullptr, kTap);
    EXPECT_EQ(QuibEnv::sentNames(), (std::vector<std::string>{"popRank", "popRate", "popShare"}));
    ASSERT_EQ(QuibEnv::sent().size(), 3u);
    EXPECT_EQ(QuibEnv::sent()[0], message("popRank"));
    EXPECT_EQ(QuibEnv::sent()[1], message("popRate"));
    // Sharing is the one message of the three with parameters, so it is decoded and read by key
    // instead of being compared as a string.
    BridgeMessage share = QuibEnv::decoded(QuibEnv::sent()[2]);
    ASSERT_TRUE(share.getParams());
    EXPECT_EQ(share.getParams()->keys(), std::vector<std::string>{"word"});
    EXPECT_EQ(share.getParams()->getString("word"), c.word);
  }
}

// The setting is loaded after the environment is up and still takes effect, so the text is put
// together at the time of the call. It replaces the link and leaves the sentence before it alone.
TEST(QuibMainButtonsTest, TheStorePageIsASetting) {
  QuibEnv e;
  kite::Config::shared().loadFromString(R"({"quibbly": {"storePage": "https://store/q"}})");
  EXPECT_EQ(QuibMain::shareText(), "Let's play Quibbly. FREE DOWNLOAD: https://store/q");
}

// A missing entry and an empty one differ: without showShopOptions the options are offered, while
// an empty value hides them just as "no" does. Runs on the iPhone target, because Android hides
// the carrot button and asks for no parameters.
TEST(QuibMainButtonsTest, TheCarrotWindowOffersItsOptionsUnlessTheParametersSayOtherwise) {
  const struct {
    const char* reply;
    bool offered;
  } cases[] = {{nullptr, true},
               {R"({"ad":"1"})", true},
               {R"({"showShopOptions":"yes"})", true},
               {R"({"showShopOptions":"no"})", false},
               {R"({"showShopOptions":""})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply ? c.reply : "no reply");
    QuibEnv e(portrait(kIPhone));
    QuibMain* home = e.runHome();
    ASSERT_TRUE(home);
    e.h.stepSeconds(0.7);
    if (c.reply) e.reply(message("receiveOnlinParams", c.reply));
    e.h.stepSeconds(1.5);  // the carrot button has popped up
    // A real touch, so the button needs its full size. As child 8 it starts to grow at 1.6 s and
    // is done at 1.9 s, and the steps above add up to 2.2 s.
    e.h.tap(quib_home_test::centreOf(buttonShowing(home, "qb_heart.png")));
    ASSERT_TRUE(home->getCarrotWindow());
    EXPECT_EQ(home->getCarrotWindow()->getParent(), home);
    // The window opens in each case; the parameter only decides whether the two ways to earn
    // carrots are visible in it.
    EXPECT_EQ(home->getRateForCarrotsButton()->isVisible(), c.offered);
    EXPECT_EQ(home->getShareForCarrotsButton()->isVisible(), c.offered);
  }
}

}  // namespace
