// The home page, pause and in-game controls of the play layer: opening and
// closing the home page, the pause walk below the game node, the full-screen
// ad message, the silent shape buttons and the level-select overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWGame.h"
#include "EWLevelSelect.h"
#include "QFButton.h"
#include "VisibleRect.h"
#include "kite/ControlButton.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"
#include "play_fixture.h"

namespace {

using play_test::PlayEnv;

// rateButtonOf compares this in full with a button's title, so it has to change together with the
// title the home page gives its rate button.
const char* const kRateTitle = "\xE7\xBB\x99\xE4\xB8\xAA\xE5\xA5\xBD\xE8\xAF\x84!!";

// A running play scene on a six-level list; homeFirst as the complete
// page's home button would set it.
kite::RefPtr<EWGame> runGame(PlayEnv& env, bool homeFirst) {
  // The level list and the current level are set before the scene is made, so the layer is built
  // for level index 1 of six.
  env.useLevelCount(6);
  PlayEnv::setLevel(1);
  kite::Scene* scene = EWGame::createScene();
  // getGame() returns the new layer as soon as its scene is created. The reference keeps the layer
  // valid for the caller's checks whatever happens to the scene.
  kite::RefPtr<EWGame> game(EWGame::getGame());
  // Callers assert on the result, so a failed setup ends the test there instead of dereferencing
  // null.
  if (!scene || !game) return kite::RefPtr<EWGame>();
  // The layer acts on this flag once its scene runs, so it has to be set between createScene() and
  // runScene().
  game->setShouldEnterHomeFirst(homeFirst);
  // Drops whatever building the scene sent, so adRequests() starts from zero and counts what
  // running it sends.
  kite::PlatformChannel::shared().clearRecord();
  env.h.runScene(scene);
  return game;
}

// Counts since the last clearRecord(). The total is cumulative: a test that opens the home page
// twice sees 1 and then 2.
size_t adRequests() {
  size_t count = 0;
  for (const std::string& text : kite::PlatformChannel::shared().sent())
    if (text.find("\"ShowFullScreenAd\"") != std::string::npos) ++count;
  return count;
}

// (240, 130) in the 480 x 320 visible area.
kite::Vec2 playButtonPoint() { return VisibleRect::center() - kite::Vec2(0, 30); }
// (450, 300): 30 in from the right edge and 20 down from the top.
kite::Vec2 pauseButtonPoint() {
  return kite::Vec2(VisibleRect::right().x - 30, VisibleRect::top().y - 20);
}
kite::Vec2 levelButtonPoint() {
  return kite::Vec2(VisibleRect::center().x, VisibleRect::top().y - 20);
}
// This is the position in the parent's space. It serves as a touch point as long as the parent is
// neither moved nor scaled and the button is anchored at its middle.
kite::Vec2 centreOf(const kite::Node* node) { return node->getPosition(); }

// The click hook is process-wide: put back whatever was there before.
struct ClickInstalled {
  // The old hook is read in the initializer, before the body replaces it; the other way round, the
  // destructor would put the click hook back.
  ClickInstalled() : saved(kite::ControlButton::getTouchDownHook()) {
    QFButton::installTouchDownClick();
  }
  // Runs on every way out of a test, including the early return of a failed ASSERT, so later tests
  // do not inherit the hook.
  ~ClickInstalled() { kite::ControlButton::setTouchDownHook(saved); }
  kite::ControlButton::TouchDownHook saved;
};

// Matches the sound's name anywhere in the file string, so a directory in front of it does not
// matter. Counts from the last clear() of the audio record.
size_t clicks(const PlayEnv& env) {
  size_t count = 0;
  for (const kite::AudioCall& call : env.audio->callsNamed("playEffect"))
    if (call.file.find(QFButton::kClickSound) != std::string::npos) ++count;
  return count;
}

// A node under the game node that claims every touch reaching it, as the
// level's own input would.
struct LevelTouchProbe {
  // The listener captures this, so the probe must stay where it is, uncopied, as long as touches
  // can still be dispatched to its node.
  explicit LevelTouchProbe(EWGame* game) {
    node = kite::Node::create();
    game->getGameNode()->addChild(node);
    kite::TouchListener* listener = kite::TouchListener::create();
    listener->onTouchBegan = [this](kite::Touch*, kite::Event*) {
      ++claims;
      return true;
    };
    kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, node);
  }
  kite::Node* node = nullptr;
  int claims = 0;
};

TEST(EWGameHomePageTest, LayerMadeForTheHomePageOpensOnItAndPlayResumes) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, true);
  ASSERT_TRUE(game);
  EXPECT_TRUE(game->getHomeUI()->isVisible());
  EXPECT_FALSE(game->getInGameUI()->isVisible());
  // Opening the home page stops two things separately: the nodes under the game node are paused,
  // and the layer's own update is unscheduled. Both have to come back on play.
  EXPECT_TRUE(game->getGameNode()->isPaused());
  EXPECT_FALSE(game->isUpdateScheduled());
  EXPECT_EQ(adRequests(), 1u);

  env.h.tap(playButtonPoint());
  env.h.step();
  EXPECT_FALSE(game->getHomeUI()->isVisible());
  EXPECT_TRUE(game->getInGameUI()->isVisible());
  EXPECT_FALSE(game->getGameNode()->isPaused());
  EXPECT_TRUE(game->isUpdateScheduled());
  // Still the one from opening: closing the home page asks for no ad.
  EXPECT_EQ(adRequests(), 1u);

  // The pause button opens it again, with another ad request each time.
  env.h.tap(pauseButtonPoint());
  env.h.step();
  EXPECT_TRUE(game->getHomeUI()->isVisible());
  EXPECT_TRUE(game->getGameNode()->isPaused());
  EXPECT_EQ(adRequests(), 2u);
}

TEST(EWGameHomePageTest, LayerForTheLevelStartsWithoutHomePageOrAd) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, false);
  ASSERT_TRUE(game);
  EXPECT_FALSE(game->getHomeUI()->isVisible());
  EXPECT_FALSE(game->getGameNode()->isPaused());
  EXPECT_EQ(game->getHomeUI()->getLocalZOrder(), 99);
  EXPECT_EQ(game->getInGameUI()->getLocalZOrder(), 10);
  EXPECT_EQ(adRequests(), 0u);
}

TEST(EWGameHomePageTest, AdRequestCarriesNoParameters) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, false);
  ASSERT_TRUE(game);
  kite::PlatformChannel::shared().clearRecord();
  // Called directly on a cleared record, so what follows is exactly what one opening of the page
  // sends.
  game->openBeforeGameUI();
  const auto& sent = kite::PlatformChannel::shared().sent();
  // One message in all: opening the page sends nothing besides the ad request.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("\"calling_method_name\":\"ShowFullScreenAd\""), std::string::npos)
      << sent[0];
  EXPECT_EQ(sent[0].find("\"lv\""), std::string::npos) << sent[0];
}

// While the home page is open its dim layer takes every touch that misses
// its buttons; once closed the level gets them.
TEST(EWGameHomePageTest, OpenHomePageKeepsTouchesFromTheLevel) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, true);
  ASSERT_TRUE(game);
  LevelTouchProbe probe(game.get());
  // (90, 160), well clear of the play button at (240, 130) and of the top row at y 300, so no
  // button can take the tap.
  const kite::Vec2 empty = VisibleRect::center() + kite::Vec2(-150, 0);
  env.h.tap(empty);
  env.h.step();
  EXPECT_EQ(probe.claims, 0);

  game->closeBeforeGameUI();
  env.h.tap(empty);
  env.h.step();
  // The same point now reaches the probe, which shows that the zero above came from the open page
  // and not from a point the probe cannot claim.
  EXPECT_EQ(probe.claims, 1);
}

TEST(EWGameHomePageTest, PauseReachesFourLevelsBelowTheGameNode) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, false);
  ASSERT_TRUE(game);
  // Each node is the child of the one before, so chain[i] lies i + 1 levels below the game node.
  // Five levels go one past the depth the pause reaches.
  std::vector<kite::Node*> chain;
  kite::Node* parent = game->getGameNode();
  for (int level = 1; level <= 5; ++level) {
    kite::Node* node = kite::Node::create();
    parent->addChild(node);
    chain.push_back(node);
    parent = node;
  }
  // A panel of the layer itself (dialogs, hints) is not below the game node.
  kite::Node* panel = kite::Node::create();
  game->addChild(panel);

  game->pauseGame();
  EXPECT_TRUE(game->getGameNode()->isPaused());
  for (int level = 1; level <= 4; ++level)
    EXPECT_TRUE(chain[static_cast<size_t>(level - 1)]->isPaused()) << "level " << level;
  // The walk stops after four levels: a node nested deeper in a level keeps running while the game
  // is paused.
  EXPECT_FALSE(chain[4]->isPaused()) << "level 5";
  EXPECT_FALSE(panel->isPaused());
  EXPECT_FALSE(game->isUpdateScheduled());

  game->resumeGame();
  EXPECT_FALSE(game->getGameNode()->isPaused());
  for (kite::Node* node : chain) EXPECT_FALSE(node->isPaused());
  EXPECT_TRUE(game->isUpdateScheduled());
}

TEST(EWGameHomePageTest, PauseSwitchToggles) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, false);
  ASSERT_TRUE(game);
  // The layer's tag holds the switch's state. Any tag but the paused one pauses, including 0 on a
  // layer that was never switched. The rows also build on each other: the first leaves the game
  // paused, so the second has something to resume.
  const struct {
    int tagBefore;
    bool pausedAfter;
    int tagAfter;
  } cases[] = {{0, true, EWGame::kTagPausedBySwitch},
               {EWGame::kTagPausedBySwitch, false, EWGame::kTagRunningBySwitch},
               {EWGame::kTagRunningBySwitch, true, EWGame::kTagPausedBySwitch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tagBefore);
    game->setTag(c.tagBefore);
    game->pauseSwitchGame();
    EXPECT_EQ(game->getGameNode()->isPaused(), c.pausedAfter);
    EXPECT_EQ(game->getTag(), c.tagAfter);
  }
}

// Shape taps are silent and reach the shape handling for touch down and
// both touch ends; the pause button keeps its click.
TEST(EWGameHomePageTest, ShapeButtonsMakeNoClickOtherButtonsDo) {
  PlayEnv env;
  // Without the hook the count of one click at the end would depend on some earlier test having
  // installed it, and the zero for the shapes would prove nothing.
  ClickInstalled click;
  kite::RefPtr<EWGame> game = runGame(env, false);
  ASSERT_TRUE(game);
  // The level title hides the controls while it shows.
  game->closeBeforeGameUI();
  using Ev = kite::Control::EventType;
  for (kite::ControlButton* button : {game->getStarButton(), game->getMoonButton(),
                                      game->getShapeButton0(), game->getShapeButton3()}) {
    ASSERT_TRUE(button);
    EXPECT_FALSE(QFButton::getTouchDownActiveSound(button));
    EXPECT_EQ(button->getOpacity(), 150);
    // Exactly one handler for each event: a second one for touch down would queue every tap twice.
    for (Ev e : {Ev::TouchDown, Ev::TouchUpInside, Ev::TouchUpOutside})
      EXPECT_EQ(button->getHandlerCount(e), 1u);
  }
  EXPECT_FALSE(game->getShapeButton0()->isVisible());
  EXPECT_FALSE(game->getShapeButton3()->isVisible());

  // Clicks are counted from here on, without any sounds of the level's start.
  env.audio->clear();
  // Input is opened by hand, so the taps do not depend on how far the level's start has come.
  game->setCanInteractGame(true);
  // Touch down queues a tap (she is not on a block yet); the release sets
  // the button's released opacity.
  env.h.touchDown(0, centreOf(game->getStarButton()));
  env.h.step();
  EXPECT_EQ(game->getStarButton()->getOpacity(), 255);
  // Star adds "2" and moon adds "1". The release must add nothing, or the sequence after the moon
  // tap would read "221" instead of "21".
  EXPECT_EQ(game->getTapSeq(), "2");
  env.h.touchUp(0, centreOf(game->getStarButton()));
  env.h.step();
  // The opacity goes from 150 before the first touch to 255 while held and 200 after release; it
  // does not return to 150.
  EXPECT_EQ(game->getStarButton()->getOpacity(), 200);
  env.h.tap(centreOf(game->getMoonButton()));
  env.h.step();
  EXPECT_EQ(game->getTapSeq(), "21");
  EXPECT_EQ(game->getMoonButton()->getOpacity(), 200);
  EXPECT_EQ(clicks(env), 0u);
  // The pause button does not depend on this flag: the home page opens below although level input
  // is off.
  game->setCanInteractGame(false);

  env.h.tap(pauseButtonPoint());
  env.h.step();
  EXPECT_EQ(clicks(env), 1u);
  EXPECT_TRUE(game->getHomeUI()->isVisible());
}

// The moon button takes its margins from the star button's size.
TEST(EWGameHomePageTest, ShapeButtonsSitInTheBottomCorners) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, false);
  ASSERT_TRUE(game);
  const kite::Size star = game->getStarButton()->getContentSize();
  // With a size of zero the position checks would still hold for a button that has no image.
  ASSERT_GT(star.width, 0);
  const kite::Vec2 starAt = game->getStarButton()->getPosition();
  const kite::Vec2 moonAt = game->getMoonButton()->getPosition();
  // For a star of 60 x 60 this gives x = 480 - 30 - 10 = 440 and y = 40, with the moon at (40,
  // 40).
  EXPECT_FLOAT_EQ(starAt.x, VisibleRect::right().x - star.width / 2 - 10);
  EXPECT_FLOAT_EQ(starAt.y, star.height / 2 + 10);
  EXPECT_FLOAT_EQ(moonAt.x, star.width / 2 + 10);
  EXPECT_FLOAT_EQ(moonAt.y, star.height / 2 + 10);
}

// Looks through the direct children of the home page by title; null means the page was built
// without the button.
kite::ControlButton* rateButtonOf(const EWGame* game) {
  for (kite::Node* child : game->getHomeUI()->getChildren())
    if (auto* button = dynamic_cast<kite::ControlButton*>(child))
      if (button->getCurrentTitle() == kRateTitle) return button;
  return nullptr;
}

TEST(EWGameHomePageTest, RateButtonOnlyOnAndroidInChinese) {
  using kite::LanguageType;
  using kite::TargetPlatform;
  // Both conditions are needed: each row after the first breaks at least one of them.
  const struct {
    TargetPlatform os;
    LanguageType language;
    bool present;
  } cases[] = {{TargetPlatform::Android, LanguageType::Chinese, true},
               {TargetPlatform::Android, LanguageType::English, false},
               {TargetPlatform::IPhone, LanguageType::Chinese, false},
               {TargetPlatform::Android, LanguageType::French, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "os " << static_cast<int>(c.os) << ", language "
                                    << static_cast<int>(c.language));
    // Platform and language go in before the layer exists, because the home page decides on the
    // button while it is built.
    testing_support::HarnessOptions options;
    options.targetOs = static_cast<int>(c.os);
    options.language = static_cast<int>(c.language);
    PlayEnv env(options);
    kite::RefPtr<EWGame> game = runGame(env, true);
    ASSERT_TRUE(game);
    kite::ControlButton* rate = rateButtonOf(game.get());
    ASSERT_EQ(rate != nullptr, c.present);
    if (!rate) continue;
    EXPECT_FLOAT_EQ(rate->getPosition().x, VisibleRect::right().x - 50);
    // The wiggle is a single action. Were it not repeating, the count would have dropped to 0 by
    // the second check.
    EXPECT_EQ(rate->getNumberOfRunningActions(), 1u);
    // Still wiggling one full round later.
    env.h.stepSeconds(6.9);
    EXPECT_EQ(rate->getNumberOfRunningActions(), 1u);
  }
}

// The label added over the button, not the button's own (empty) title.
kite::Label* labelOf(const kite::ControlButton* button) {
  for (kite::Node* child : button->getChildren())
    if (auto* label = dynamic_cast<kite::Label*>(child))
      if (label != button->getTitleLabel()) return label;
  return nullptr;
}

// Positions are compared exactly, so callers must compute the point as the layout does. The
// factors 0.125 and 0.625 are exact in binary: on a width of 480 they give 60 and 300 without
// rounding.
QFButton* homeButtonAt(const EWGame* game, const kite::Vec2& at) {
  for (kite::Node* child : game->getHomeUI()->getChildren())
    if (auto* button = dynamic_cast<QFButton*>(child))
      if (button->getPosition() == at) return button;
  return nullptr;
}

// Smaller labels in French and Spanish; "DREAMS" 5 units further right in
// Chinese. The rank button exists but never shows.
TEST(EWGameHomePageTest, MenuLabelsFollowTheLanguage) {
  using kite::LanguageType;
  const struct {
    LanguageType language;
    float size, levelLabelX;
  } cases[] = {{LanguageType::English, 15, 60},
               {LanguageType::Chinese, 15, 65},
               {LanguageType::French, 12, 60},
               {LanguageType::Spanish, 12, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "language " << static_cast<int>(c.language));
    testing_support::HarnessOptions options;
    options.language = static_cast<int>(c.language);
    PlayEnv env(options);
    kite::RefPtr<EWGame> game = runGame(env, true);
    ASSERT_TRUE(game);
    const float rowY = VisibleRect::top().y - 20;
    const float right = VisibleRect::right().x;
    // The row lies at y 300: settings at x 60, level select at 240, rank at 300.
    QFButton* settings = homeButtonAt(game.get(), kite::Vec2(right * 0.125f, rowY));
    QFButton* level = homeButtonAt(game.get(), levelButtonPoint());
    QFButton* rank = homeButtonAt(game.get(), kite::Vec2(right * 0.625f, rowY));
    ASSERT_TRUE(settings && level && rank);
    EXPECT_FALSE(rank->isVisible());
    EXPECT_EQ(settings->getOpacity(), 178);
    kite::Label* settingsLabel = labelOf(settings);
    kite::Label* levelLabel = labelOf(level);
    ASSERT_TRUE(settingsLabel && levelLabel);
    EXPECT_FLOAT_EQ(settingsLabel->getTTFConfig().fontSize, c.size);
    EXPECT_FLOAT_EQ(levelLabel->getTTFConfig().fontSize, c.size);
    EXPECT_FLOAT_EQ(settingsLabel->getPosition().x, 60);
    EXPECT_FLOAT_EQ(levelLabel->getPosition().x, c.levelLabelX);
    // The level label's height comes from the settings button, not from its own, so a change to
    // the settings button's size moves this label too.
    EXPECT_FLOAT_EQ(levelLabel->getPosition().y, settings->getContentSize().height / 2);
  }
}

TEST(EWGameHomePageTest, LevelSelectOpensAndClosesWithItsFades) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, true);
  ASSERT_TRUE(game);
  env.h.tap(levelButtonPoint());
  env.h.step();
  // The reference keeps the overlay alive after the layer lets go of it, so its fade and removal
  // can still be checked.
  kite::RefPtr<EWLevelSelect> select(game->getLevelSelect());
  ASSERT_TRUE(select);
  EXPECT_EQ(select->getParent(), game.get());
  EXPECT_EQ(select->getLocalZOrder(), EWGame::kLevelSelectDepth);
  EXPECT_LT(select->getOpacity(), 255);
  env.h.stepSeconds(0.35);
  EXPECT_EQ(select->getOpacity(), 255);
  EXPECT_EQ(game->getHomeUI()->getOpacity(), 0);
  // The page is faded to 0 but not hidden, so its buttons are still there under the overlay; that
  // is why the overlay has to swallow touches.
  EXPECT_TRUE(game->getHomeUI()->isVisible());

  // It swallows touches: the play button under it does nothing.
  env.h.tap(playButtonPoint());
  env.h.step();
  EXPECT_TRUE(game->getHomeUI()->isVisible());

  game->exitLevelSelect();
  // The layer forgets the overlay at once, while the node stays its child until the fade and the
  // wait are over.
  EXPECT_FALSE(game->getLevelSelect());
  EXPECT_EQ(select->getParent(), game.get());
  env.h.stepSeconds(0.32);
  EXPECT_EQ(select->getOpacity(), 0);
  EXPECT_EQ(game->getHomeUI()->getOpacity(), 255);
  // Faded out, it stays 0.1 s longer before it goes.
  EXPECT_EQ(select->getParent(), game.get());
  // Now 0.37 s after the exit, still short of the 0.4 s made up of a 0.3 s fade and the 0.1 s
  // wait; the next step reaches 0.47 s.
  env.h.stepSeconds(0.05);
  EXPECT_EQ(select->getParent(), game.get());
  env.h.stepSeconds(0.1);
  EXPECT_EQ(select->getParent(), nullptr);
}

TEST(EWGameHomePageTest, ExitLevelSelectWithoutOneChangesNothing) {
  PlayEnv env;
  kite::RefPtr<EWGame> game = runGame(env, true);
  ASSERT_TRUE(game);
  // Compared before and after, since a fade-in started by mistake would show up as one more action
  // even though the page is already fully opaque.
  const size_t actions = game->getHomeUI()->getNumberOfRunningActions();
  game->exitLevelSelect();
  EXPECT_EQ(game->getHomeUI()->getNumberOfRunningActions(), actions);
  // Longer than the 0.3 s fade, so a fade started by mistake would have finished and left its
  // result.
  env.h.stepSeconds(0.4);
  EXPECT_EQ(game->getHomeUI()->getOpacity(), 255);
  EXPECT_TRUE(game->getHomeUI()->isVisible());
}

// The two hidden shape buttons have no image: building them looks none up.
TEST(EWGameHomePageTest, HiddenShapeButtonsAreMadeWithoutAnImageQuietly) {
  PlayEnv env;
  // Capturing starts before runGame, because the buttons are made while the scene is built and a
  // message from then would otherwise be missed.
  kite::LogCapture log;
  kite::RefPtr<EWGame> game = runGame(env, false);
  ASSERT_TRUE(game);
  for (kite::ControlButton* button : {game->getShapeButton0(), game->getShapeButton3()}) {
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getParent(), game->getInGameUI());
    EXPECT_FALSE(button->isVisible());
  }
  // Two spellings of the missing-image message are checked, both with an empty name.
  EXPECT_FALSE(log.contains("image ''"));
  EXPECT_FALSE(log.contains("no image \"\""));
}

}  // namespace
