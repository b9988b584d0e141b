// The end of a Quibbly run: game over on Android and elsewhere, the save-me
// alert with and without carrots, the countdown, the online parameters, the
// game-over panel and its buttons, and the pause handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameOverPanel.h"
#include "PauseMenu.h"
#include "QFAlertView.h"
#include "QFHelper.h"
#include "QuibGame.h"
#include "QuibMain.h"
#include "QuibPopShop.h"
#include "kite/Control.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/Node.h"
#include "kite/Object.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/Texture2D.h"
#include "kite/TextureCache.h"
#include "quib_fixture.h"

namespace {

using kite::Vec2;
using quib_test::bridgeText;
using quib_test::kAndroid;
using quib_test::kIPhone;
using quib_test::onOs;
using quib_test::PlayEnv;
using quib_test::timesSent;

// Plays a run to its end and checks what follows. EndEnv starts a play scene with a given stock of
// carrots, and a wrong answer then ends the run: Android shows the panel at once, while the iPhone
// target first shows the save-me alert. Yes spends a carrot and counts down back into play, or
// opens the shop when there is none; no leads to the panel after a delay. The stock, the best
// score, the bridge and the record of sent messages are shared by the process, so tests set or
// clear them before the step they check.
constexpr kite::Control::EventType kUp = kite::Control::EventType::TouchUpInside;

// Two sprites of one image share a texture through the cache, so comparing pointers is enough. A
// null sprite or a missing texture counts as no match, which lets callers pass the result of a
// failed cast.
bool showsImage(const kite::Sprite* sprite, const char* file) {
  return sprite && sprite->getTexture() &&
         sprite->getTexture() == kite::TextureCache::shared().addImage(file);
}

// A play scene on the target, started, that answers wrongly on the first
// comparison once it has arrived.
struct EndEnv : PlayEnv {
  explicit EndEnv(int os, int carrots = 0, int language = 0) : PlayEnv(onOs(os, language)) {
    // Stored before the game starts, so that a count left by an earlier test plays no part.
    QFHelper::getInstance()->setCountOfThings(QuibGame::kCarrotsKey, carrots);
    startPlay();
    h.stepSeconds(0.7);
  }
  void answerWrongly() {
    // The two vegetables are made to differ, so that the true button is the wrong answer.
    makeMatch(false);
    game->trueButtonTapped(nullptr, kUp);
  }
  // Gives the newest alert when there are several, and null when there is none.
  QFAlertView* alert() const {
    std::vector<QFAlertView*> alerts = childrenOf<QFAlertView>(game);
    return alerts.empty() ? nullptr : alerts.back();
  }
  size_t alertCount() const { return childrenOf<QFAlertView>(game).size(); }
  // Taps yes (or no) on the open alert and lets it leave.
  void answerAlert(bool yes) {
    QFAlertView* open = alert();
    ASSERT_TRUE(open);
    if (yes)
      open->confirmCallBack(nullptr, kUp);
    else
      open->cancelCallBack(nullptr, kUp);
    h.stepSeconds(0.3);
  }
  int carrots() const { return QFHelper::getInstance()->getCountOfThings(QuibGame::kCarrotsKey); }
  // Steps frames until the panel shows (at most 3 s).
  void untilPanel() {
    // Gives up without a failure after 180 frames, so the caller still has to assert that the
    // panel is there.
    for (int i = 0; i < 180 && !game->getPanel(); ++i) h.step();
  }
};

TEST(QuibGameOverTest, AndroidShowsThePanelAtOnceAndOnlyOnce) {
  EndEnv env(kAndroid, 3);
  env.answerWrongly();
  EXPECT_EQ(env.game->getState(), QuibGame::kStateOver);
  EXPECT_EQ(env.alertCount(), 0u);
  ASSERT_TRUE(env.game->getPanel());
  EXPECT_FALSE(env.audio->callsNamed("stopAllEffects").empty()) << "the clock loop ends";
  EXPECT_EQ(env.timesPlayed("gameover.mp3"), 1);
  // The same pointer after a second gameOver shows that the panel was kept and not built anew; the
  // one play of the sound shows that the ending did not run again.
  kite::Node* panel = env.game->getPanel();
  env.game->gameOver();
  EXPECT_EQ(env.timesPlayed("gameover.mp3"), 1) << "a second game over does nothing";
  EXPECT_EQ(env.game->getPanel(), panel);
  EXPECT_EQ(env.carrots(), 3);
  // No online parameters on Android.
  env.h.stepSeconds(1.0);
  EXPECT_EQ(timesSent(bridgeText("getOnlineParams")), 0);
}

TEST(QuibGameOverTest, SaveMeAlertOffersACarrot) {
  EndEnv env(kIPhone, 2);
  env.answerWrongly();
  env.h.stepSeconds(1.0);  // the alert has dropped in
  EXPECT_FALSE(env.game->getPanel());
  QFAlertView* alert = env.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->getLocalZOrder(), QFAlertView::kShowDepth);
  ASSERT_TRUE(alert->getLabel());
  EXPECT_EQ(alert->getLabel()->getString(), "Save me? (Cost 1 carrot)\nRemaining 2");
  EXPECT_FLOAT_EQ(alert->getLabel()->getPositionY(), 5) << "15 below where the alert put it";
  kite::Sprite* carrot = nullptr;
  for (kite::Node* child : alert->getChildren()) {
    kite::Sprite* s = dynamic_cast<kite::Sprite*>(child);
    if (showsImage(s, "qb_windows_carrots.png")) carrot = s;
  }
  ASSERT_TRUE(carrot);
  EXPECT_EQ(carrot->getLocalZOrder(), 5);
  EXPECT_FLOAT_EQ(carrot->getPositionX(), 0);
  EXPECT_FLOAT_EQ(carrot->getPositionY(), 90);
  env.game->gameOver();
  EXPECT_EQ(env.alertCount(), 1u) << "no second alert";
}

TEST(QuibGameOverTest, ASaveSpendsOneCarrotAndCountsDownBeforePlayGoesOn) {
  EndEnv env(kIPhone, 2);
  // Held by a reference because the game moves on to another vegetable below; the pointer must
  // still stand for this sprite when it is compared with the previous one.
  kite::RefPtr<kite::Sprite> wrong(env.game->getCurrentVegetable());
  env.answerWrongly();
  kite::ControlButton* yes = env.game->getYesButton();
  ASSERT_TRUE(yes->getChildByTag(QuibGame::kMarkTag));
  const int clockPlays = env.timesPlayed("clock.mp3");
  // A node five levels under the layer (layer, controls, button, a, b).
  kite::Node* a = kite::Node::create();
  kite::Node* deep = kite::Node::create();
  a->addChild(deep);
  yes->addChild(a);
  // Yes, then frames until the alert has gone and the countdown began.
  env.alert()->confirmCallBack(nullptr, kUp);
  // Stops at the first frame without an alert, which is the zero of the times below; more steps
  // here would shift the text changes. The limit of 60 frames keeps a stuck alert from looping
  // forever.
  for (int i = 0; i < 60 && env.alertCount() > 0; ++i) env.h.step();

  EXPECT_EQ(env.carrots(), 1);
  EXPECT_EQ(yes->getChildByTag(QuibGame::kMarkTag), nullptr) << "the wrong mark is gone";
  EXPECT_EQ(env.game->getState(), QuibGame::kStateFlying);
  EXPECT_EQ(env.game->getPreviousVegetable(), wrong.get()) << "compared with the wrong one";
  EXPECT_TRUE(env.game->isPaused());
  EXPECT_TRUE(env.game->getCurrentVegetable()->isPaused()) << "its flight holds";
  EXPECT_TRUE(deep->isPaused()) << "the whole tree holds, not three levels";
  const Vec2 held = env.game->getCurrentVegetable()->getPosition();

  kite::Label* count = nullptr;
  kite::Sprite* window = nullptr;
  for (kite::Node* child : env.game->getChildren()) {
    if (child->getLocalZOrder() == 151) count = dynamic_cast<kite::Label*>(child);
    if (child->getLocalZOrder() == 150) window = dynamic_cast<kite::Sprite*>(child);
  }
  ASSERT_TRUE(count && window);
  EXPECT_TRUE(showsImage(window, "qb_window_321.png"));
  EXPECT_FLOAT_EQ(window->getPositionX(), 235);
  EXPECT_FLOAT_EQ(window->getPositionY(), 155);
  EXPECT_FLOAT_EQ(count->getTTFConfig().fontSize, 100);
  EXPECT_FLOAT_EQ(count->getOutlineSize(), 5);
  EXPECT_EQ(count->getTextColor(), kite::Color4B(0, 0, 0, 255));

  // "3" at once, "2" at 1.2 s, "1" at 2.3 s, "GO" at 3.4 s, play at 4.0 s.
  const struct {
    double at;
    const char* text;
  } texts[] = {{0.1, "3"},  {1.15, "3"}, {1.25, "2"}, {2.25, "2"},
               {2.35, "1"}, {3.35, "1"}, {3.45, "GO"}};
  double now = 0;
  for (const auto& t : texts) {
    // The times from 1.15 s on lie 0.05 s before or after a change, so an early or late text
    // fails. Each step covers the gap from the last time: from 0.1 to 1.15 it is 1.05 s.
    env.h.stepSeconds(t.at - now);
    now = t.at;
    EXPECT_EQ(count->getString(), t.text) << "at " << t.at << " s";
    EXPECT_TRUE(env.game->isPaused());
  }
  EXPECT_EQ(env.game->getCurrentVegetable()->getPosition(), held);
  // The two looks at 3.95 and 4.05 s close in on the restart at 4.0 s.
  env.h.stepSeconds(3.95 - now);
  EXPECT_TRUE(env.game->isPaused());
  env.h.stepSeconds(0.1);
  EXPECT_FALSE(env.game->isPaused());
  EXPECT_FALSE(env.game->getCurrentVegetable()->isPaused());
  EXPECT_FALSE(deep->isPaused());
  EXPECT_EQ(count->getOpacity(), 0);
  EXPECT_EQ(count->getParent(), env.game) << "the faded countdown stays";
  // The same 0.7 s that EndEnv waits: the vegetable finishes its held flight and the game takes
  // answers again.
  env.h.stepSeconds(0.7);
  EXPECT_EQ(env.game->getState(), QuibGame::kStateAnswering);
  EXPECT_EQ(window->getOpacity(), 0);
  EXPECT_EQ(env.timesPlayed("clock.mp3"), clockPlays) << "the clock loop is not started again";
}

TEST(QuibGameOverTest, NoCarrotOpensTheShopAndItsCloseShowsTheAlertAgain) {
  const struct {
    const char* reply;
    bool offer;
  } cases[] = {{"{\"showShopOptions\":\"yes\"}", true},
               {"{\"showShopOptions\":\"no\"}", false},
               {nullptr, false}};
  for (const auto& c : cases) {
    EndEnv env(kIPhone, 0);
    // The reply has to arrive before the shop opens, as the shop's offer follows from it. With no
    // reply the options are not offered, just as with a "no".
    if (c.reply) PlatformBridge::shared().receive(bridgeText("receiveOnlinParams", c.reply));
    env.h.step(2);
    env.answerWrongly();
    // Yes with a stock of 0 spends nothing and opens the shop, and the run stays over meanwhile.
    env.answerAlert(true);
    SCOPED_TRACE(c.reply ? c.reply : "no reply");
    EXPECT_EQ(env.carrots(), 0);
    EXPECT_EQ(env.alertCount(), 0u);
    std::vector<QuibPopShop*> shops = env.childrenOf<QuibPopShop>(env.game);
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops[0]->getLocalZOrder(), QuibGame::kShopDepth);
    EXPECT_EQ(shops[0]->getShowOptions(), c.offer);
    EXPECT_EQ(env.game->getState(), QuibGame::kStateOver);

    // Carrots earned in the shop show in the alert that follows.
    QFHelper::getInstance()->setCountOfThings(QuibGame::kCarrotsKey, 2);
    // Calls the game's handler directly, with the open shop as the node. The new alert reads the
    // stock again and so shows 2, while the game-over sound is not repeated.
    env.game->shopBack(shops[0]);
    ASSERT_TRUE(env.alert());
    EXPECT_EQ(env.alert()->getLabel()->getString(), "Save me? (Cost 1 carrot)\nRemaining 2");
    EXPECT_EQ(env.timesPlayed("gameover.mp3"), 1);
  }
}

TEST(QuibGameOverTest, RefusingShowsThePanelHalfASecondLater) {
  EndEnv env(kIPhone, 1);
  env.answerWrongly();
  env.answerAlert(false);
  EXPECT_EQ(env.alertCount(), 0u);
  // Together with the 0.3 s in answerAlert this is 0.7 s after the tap, and the panel is still
  // missing; at 0.85 s it shows. The half second therefore counts from the alert's leaving, not
  // from the tap.
  env.h.stepSeconds(0.4);
  EXPECT_FALSE(env.game->getPanel());
  env.h.stepSeconds(0.15);
  EXPECT_TRUE(env.game->getPanel());
  EXPECT_EQ(env.carrots(), 1);
}

TEST(QuibGameOverTest, OnlineParametersAreAskedForOnOtherTargets) {
  EndEnv env(kIPhone);  // 2.5 s in: the request went out at 0.7 s
  EXPECT_EQ(timesSent(bridgeText("getOnlineParams")), 1);
  ASSERT_TRUE(env.game->getonlineParams());
  // Until a reply comes there is an empty dictionary and not null, and the handler waits on the
  // bridge.
  EXPECT_TRUE(env.game->getonlineParams()->empty());
  EXPECT_TRUE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));

  // A reply without parameters keeps the empty dictionary.
  PlatformBridge::shared().receive(R"({"calling_method_name":"receiveOnlinParams"})");
  env.h.step(2);
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));
  ASSERT_TRUE(env.game->getonlineParams());
  EXPECT_TRUE(env.game->getonlineParams()->empty());
}

TEST(QuibGameOverTest, LeavingTheSceneDropsTheOnlineParametersHandler) {
  quib_test::QuibEnv env(onOs(kIPhone));
  kite::Scene* scene = env.h.runScene(QuibGame::createScene());
  ASSERT_TRUE(scene);
  // The request goes out at 0.7 s, so by 0.8 s the handler is waiting. It has to go with the
  // scene: a later reply would otherwise be handed to a game that is no longer shown.
  env.h.stepSeconds(0.8);
  ASSERT_TRUE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));
  env.h.runScene(kite::Scene::create());
  env.h.step(2);
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("receiveOnlinParams"));
}

// stored is the best score before the run and score what the run reaches. An equal score is no new
// best: 3 against 3 gives false.
struct PanelCase {
  int stored;
  int score;
  bool newBest;
};

TEST(QuibGameOverTest, PanelShowsScoreBestAndReportsANewBestOnly) {
  const PanelCase cases[] = {{0, 3, true}, {3, 3, false}, {9, 3, false}};
  for (const PanelCase& c : cases) {
    EndEnv env(kAndroid);
    kite::Settings::shared().setIntegerForKey(PauseMenu::kBestKey, c.stored);
    for (int i = 0; i < c.score; ++i) env.game->winAtButton(true, env.game->getYesButton());
    env.h.stepSeconds(0.5);
    // Clears the messages of the run itself; the counts below cover what the ending sends.
    kite::PlatformChannel::shared().clearRecord();
    env.game->winAtButton(false, env.game->getNoButton());
    SCOPED_TRACE("stored " + std::to_string(c.stored) + ", score " + std::to_string(c.score));
    kite::Node* panel = env.game->getPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getLocalZOrder(), 101);

    kite::Label* score = env.game->getPanelScoreLabel();
    kite::Label* best = env.game->getPanelBestLabel();
    ASSERT_TRUE(score && best);
    EXPECT_EQ(score->getString(), "SCORE : " + std::to_string(c.score));
    const int shownBest = c.newBest ? c.score : c.stored;
    EXPECT_EQ(best->getString(), "BEST : " + std::to_string(shownBest));
    for (kite::Label* label : {score, best}) {
      EXPECT_EQ(label->getTTFConfig().fontFilePath, "ws.ttf");
      EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 30);
      EXPECT_EQ(label->getTextColor(), kite::Color4B(255, 255, 255, 255));
      EXPECT_EQ(label->getShadowColor(), kite::Color4B(204, 172, 38, 255));
    }
    EXPECT_FLOAT_EQ(score->getShadowOffset().width, 2);
    EXPECT_FLOAT_EQ(score->getShadowOffset().height, -2);
    EXPECT_FLOAT_EQ(best->getShadowOffset().width, 1.5f);
    EXPECT_FLOAT_EQ(best->getShadowOffset().height, -1.5f);
    EXPECT_EQ(panel->getChildByTag(GameOverPanel::kRemovedTag), nullptr);
    EXPECT_FALSE(panel->getChildByTag(GameOverPanel::kRankTag)->isVisible()) << "Android";

    // With -1 as the default, a missing entry cannot pass for a stored score.
    EXPECT_EQ(kite::Settings::shared().getIntegerForKey(PauseMenu::kBestKey, -1), shownBest);
    // A score report goes out in each of the three cases, but it carries the best score just for a
    // new best. The fixed 3 is right because the one new-best case scores 3.
    EXPECT_EQ(timesSent(c.newBest ? bridgeText("reportScore", "{\"best\":\"3\"}")
                                  : bridgeText("reportScore", "{}")),
              1);
    kite::Node* stamp = panel->getChildByTag(GameOverPanel::kNewBestStampTag);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->isVisible(), c.newBest);

    // The ad message is due 1.0 s after the panel: none at 0.95 s, one at 1.05 s.
    env.h.stepSeconds(0.95);
    EXPECT_EQ(timesSent(bridgeText("showFullScreenAds")), 0);
    env.h.stepSeconds(0.1);
    EXPECT_EQ(timesSent(bridgeText("showFullScreenAds")), 1);
    if (c.newBest) {
      EXPECT_EQ(stamp->getOpacity(), 0) << "fades in from 1.6 s";
      env.h.stepSeconds(1.0);
      EXPECT_EQ(stamp->getOpacity(), 255);
      EXPECT_FLOAT_EQ(stamp->getScale(), 1.0f);
    }
  }
}

TEST(QuibGameOverTest, PanelChildrenPopInOneAfterAnotherAndButtonsFadeIn) {
  EndEnv env(kIPhone, 0);
  env.answerWrongly();
  env.answerAlert(false);
  // Stops on the frame where the panel appears, so the times below count from there and not from
  // the refusal.
  env.untilPanel();
  kite::Node* panel = env.game->getPanel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->getChildByTag(GameOverPanel::kRankTag)->isVisible());
  std::vector<kite::Node*> children(panel->getChildren().begin(), panel->getChildren().end());
  ASSERT_GE(children.size(), 3u);
  for (kite::Node* child : children) EXPECT_FLOAT_EQ(child->getScale(), 0);
  // The two rebuilt labels are the last children.
  EXPECT_EQ(children[children.size() - 2], env.game->getPanelScoreLabel());
  EXPECT_EQ(children.back(), env.game->getPanelBestLabel());

  // Share, rank, rate, home and replay fade in over 0.2 s from 0.5, 0.7,
  // 0.9, 1.2 and 1.5 s: each is clear just before its delay and opaque just
  // after its fade.
  const int tags[] = {GameOverPanel::kShareTag, GameOverPanel::kRankTag, GameOverPanel::kRateTag,
                      GameOverPanel::kHomeTag, GameOverPanel::kReplayTag};
  for (int tag : tags) EXPECT_EQ(panel->getChildByTag(tag)->getOpacity(), 0) << tag;
  const struct {
    double at;
    int tag;
    int opacity;
  } checks[] = {{0.47, GameOverPanel::kShareTag, 0},   {0.67, GameOverPanel::kRankTag, 0},
                {0.73, GameOverPanel::kShareTag, 255}, {0.87, GameOverPanel::kRateTag, 0},
                {0.93, GameOverPanel::kRankTag, 255},  {1.13, GameOverPanel::kRateTag, 255},
                {1.17, GameOverPanel::kHomeTag, 0},    {1.43, GameOverPanel::kHomeTag, 255},
                {1.47, GameOverPanel::kReplayTag, 0},  {1.73, GameOverPanel::kReplayTag, 255}};
  double now = 0;
  for (const auto& c : checks) {
    // The rows are in time order because the clock just runs forward, so the fades of different
    // buttons interleave. For rank, with a delay of 0.7 s and a fade of 0.2 s, 0.67 s must still
    // be clear and 0.93 s opaque.
    env.h.stepSeconds(c.at - now);
    now = c.at;
    EXPECT_EQ(panel->getChildByTag(c.tag)->getOpacity(), c.opacity) << c.tag << " at " << c.at;
  }
  // Child i starts at i x 0.15 s and takes 0.3 s.
  env.h.stepSeconds(0.15 * static_cast<double>(children.size()) + 0.3);
  // The last of n children ends at (n - 1) x 0.15 + 0.3 s; ten would end at 1.65 s, so the step
  // above leaves ample time.
  for (kite::Node* child : children) EXPECT_FLOAT_EQ(child->getScale(), 1.0f);
}

TEST(QuibGameOverTest, PanelButtonsSendTheirMessages) {
  const struct {
    int os;
    int language;
    std::string text;
  } shares[] = {
      {kAndroid, 0,
       "Oh my GOD!I get 0 pts in #Quibbly# Download "
       "NOW:https://play.google.com/store/apps/details?id=com.quillfen.quibbly"},
      {kIPhone, 0,
       "Oh my GOD!I get 0 pts in #Quibbly# Download "
       "NOW:https://apps.apple.com/app/quibbly/id0000000000"},
  };
  for (const auto& s : shares) {
    EndEnv env(s.os, 0, s.language);
    // Ends the run on its first answer, hence the 0 points in the expected texts.
    env.answerWrongly();
    if (s.os != kAndroid) env.answerAlert(false);
    env.h.stepSeconds(2.0);
    ASSERT_TRUE(env.game->getPanel());
    // By now the panel's own ad message has gone out; clearing it leaves exactly the three
    // messages of the taps, in tap order.
    kite::PlatformChannel::shared().clearRecord();
    env.game->shareButtonTapped(nullptr, kUp);
    env.game->rateButtonTapped(nullptr, kUp);
    env.game->rankButtonTapped(nullptr, kUp);
    const std::vector<std::string> expected = {
        bridgeText("popShare", "{\"word\":\"" + s.text + "\"}"), bridgeText("popRate"),
        bridgeText("popRank")};
    EXPECT_EQ(quib_test::sentMessages(), expected);
  }
}

TEST(QuibGameOverTest, HomeAndReplayLeaveThroughAFade) {
  for (bool home : {true, false}) {
    EndEnv env(kAndroid);
    env.answerWrongly();
    env.h.stepSeconds(2.0);
    // Removes the ad message that the panel sent by itself after 1.0 s, so the count below belongs
    // to the tap: home sends one, replay none.
    kite::PlatformChannel::shared().clearRecord();
    if (home)
      env.game->backToHomeTapped(nullptr, kUp);
    else
      env.game->replayButtonTapped(nullptr, kUp);
    EXPECT_EQ(timesSent(bridgeText("showFullScreenAds")), home ? 1 : 0);
    env.h.stepSeconds(0.5);
    kite::Scene* running = kite::SceneManager::shared().getRunningScene();
    ASSERT_TRUE(running);
    EXPECT_NE(running, env.scene);
    bool found = false;
    for (kite::Node* child : running->getChildren())
      found = found || (home ? dynamic_cast<QuibMain*>(child) != nullptr
                             : dynamic_cast<QuibGame*>(child) != nullptr);
    EXPECT_TRUE(found) << (home ? "home" : "replay");
  }
}

TEST(QuibGameOverTest, PauseHandlersPauseTheWholeTreeAndResumeIt) {
  EndEnv env(kIPhone, 1);
  env.game->pauseButtonTapped(nullptr, kUp);
  PauseMenu* menu = static_cast<PauseMenu*>(env.game->getPauseMenu());
  ASSERT_TRUE(menu && menu->isOpen());
  EXPECT_EQ(menu->getDim()->getLocalZOrder(), 90);
  EXPECT_EQ(menu->getMenu()->getLocalZOrder(), 91);
  EXPECT_TRUE(env.game->isPaused());
  EXPECT_TRUE(env.game->getYesButton()->isPaused()) << "deeper than the layer's children";
  // Elapsed play time must stand still over half a second of pause and move again after the
  // resume.
  const float elapsed = env.game->getElapsed();
  env.h.stepSeconds(0.5);
  EXPECT_FLOAT_EQ(env.game->getElapsed(), elapsed);

  // The music switch is tried while the game is paused, and it starts from on, as one tap has to
  // leave it off.
  env.game->musicButtonTapped(menu->getButton(PauseMenu::kMusicTag), kUp);
  EXPECT_FALSE(PauseMenu::isMusicOn());
  env.game->continueButtonTapped(nullptr, kUp);
  EXPECT_FALSE(menu->isOpen());
  EXPECT_FALSE(env.game->isPaused());
  env.h.stepSeconds(0.1);
  EXPECT_GT(env.game->getElapsed(), elapsed);
}

}  // namespace
