// The tutorial: the start (music, title, skip button), the lines' look and
// slide, each step's timed lines and waves, late lines, the end and the skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFButton.h"
#include "QFHelper.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/Platform.h"
#include "menus_access.h"
#include "nom_fixture.h"

namespace {

using kite::Vec2;

// The upright phone of the fixture: 320 x 480.
constexpr float kCx = 160, kCy = 240, kTop = 480, kRight = 320;

// Adding 0.5 before the cast rounds to the nearest frame, so a product that floating point leaves
// just under a whole number does not lose one. At 60 frames a second, 0.3 s gives 18, 2.4 s gives
// 144 and 4.4 s gives 264.
int framesOf(double seconds) { return static_cast<int>(seconds * 60 + 0.5); }

std::string tutText(const NomGameScene* game) {
  return game->getTutLabel() ? game->getTutLabel()->getString() : std::string("<none>");
}

bool waveLoaded(nom_test::NomEnv& env, const std::string& wave) {
  // The log gathers over the whole life of the environment, so a true answer means the wave was
  // loaded at some time since then. The closing quote keeps a longer name with the same beginning
  // from matching.
  return env.h.log().contains("tutorial wave \"" + wave + "\"");
}

TEST(NomGameTutorialTest, TheStartPlaysThePreludeOnceAndPutsSkipInThePauseButtonsPlace) {
  nom_test::NomEnv env;
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  // Drops the audio calls made while the game was set up, so the single call expected below
  // belongs to startTut alone.
  env.audio->clear();
  game->startTut();

  const auto plays = env.audio->callsNamed("playMusic");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_NE(plays[0].file.find("prelude.mp3"), std::string::npos);
  EXPECT_FALSE(plays[0].loop);

  kite::Label* title = game->getTutTitleLabel();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->getString(), "TUTORIAL");
  EXPECT_EQ(title->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_EQ(title->getFontSize(), 20);
  EXPECT_EQ(title->getOpacity(), 150);
  EXPECT_EQ(title->getShadowColor(), kite::Color4B(0, 0, 0, 150));
  EXPECT_EQ(title->getShadowOffset(), kite::Size(1, -1));
  EXPECT_EQ(title->getPosition(), Vec2(kCx, kTop - 30));
  EXPECT_EQ(title->getLocalZOrder(), 3);

  kite::ControlButton* skip = game->getSkipButton();
  ASSERT_TRUE(skip);
  // The button hands out its title as a more general type; the cast is needed to read the text and
  // the font size.
  auto* skipTitle = dynamic_cast<kite::Label*>(skip->getTitleLabel());
  ASSERT_TRUE(skipTitle);
  EXPECT_EQ(skipTitle->getString(), "SKIP");
  EXPECT_EQ(skipTitle->getFontSize(), 20);
  EXPECT_EQ(skip->getOpacity(), 150);
  EXPECT_TRUE(skip->isCascadeOpacityEnabled());
  // This is (290, 450), the point a later test taps to reach the button through real touch input.
  EXPECT_EQ(skip->getPosition(), Vec2(kRight - 30, kTop - 30));
  EXPECT_EQ(skip->getLocalZOrder(), 3);
  EXPECT_EQ(skip->getHandlerCount(kite::Control::EventType::TouchUpInside), 1u);

  // startTut has already run step 0: its first line is up, and the counter stands at 1, the step
  // the next loadTut call will run.
  EXPECT_EQ(tutText(game), "HEY");
  EXPECT_EQ(game->getTutStep(), 1);
}

TEST(NomGameTutorialTest, ALineSlidesInFromTheLeftWhileTheOldOneLeavesToTheRight) {
  for (bool ipad : {false, true}) {
    SCOPED_TRACE(ipad);
    nom_test::NomEnv env;
    // Set before the label is made, because its shadow offset depends on the platform: 0.4 on the
    // iPad, 1 elsewhere.
    if (ipad) kite::Platform::setTargetPlatform(kite::TargetPlatform::IPad);
    NomGameScene* game = env.runGame();
    ASSERT_TRUE(game);
    game->changeTutLabelTo("ONE", Vec2(kCx, kCy + 60), kite::Color3B(255, 255, 255));
    // Holds a reference of its own, since the label is still questioned below after the scene has
    // let go of it.
    kite::RefPtr<kite::Label> first = game->getTutLabel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getParent(), game);
    EXPECT_EQ(first->getLocalZOrder(), 10);
    EXPECT_EQ(first->getTTFConfig().fontFilePath, "ws.ttf");
    EXPECT_EQ(first->getFontSize(), 22);
    EXPECT_EQ(first->getDimensions(), kite::Size(240, 300));
    EXPECT_EQ(first->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(first->getHorizontalAlignment(), kite::TextHAlignment::Center);
    EXPECT_EQ(first->getVerticalAlignment(), kite::TextVAlignment::Center);
    EXPECT_EQ(first->getShadowColor(), kite::Color4B(0, 0, 0, 150));
    EXPECT_EQ(first->getShadowOffset(), ipad ? kite::Size(0.4f, -0.4f) : kite::Size(1, -1));
    EXPECT_EQ(first->getTextColor(), kite::Color4B(255, 255, 255, 255));
    // Before any frame has run, the line is transparent and at the left edge, already at its final
    // height. Only x and the opacity change during the slide.
    EXPECT_EQ(first->getOpacity(), 0);
    EXPECT_EQ(first->getPosition(), Vec2(0, kCy + 60));
    env.h.step(framesOf(0.3));
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_EQ(first->getPosition(), Vec2(kCx, kCy + 60));

    game->changeTutLabelTo("TWO", Vec2(kCx, kCy - 30), kite::Color3B(255, 255, 255));
    kite::RefPtr<kite::Label> second = game->getTutLabel();
    EXPECT_EQ(second->getPosition(), Vec2(0, kCy - 30));
    env.h.step(framesOf(0.3));
    // The same 18 frames carry both labels. The old one ends at x 320, the right edge, and keeps
    // its own height of 300 rather than taking the new line's 210.
    EXPECT_EQ(first->getOpacity(), 0);
    EXPECT_EQ(first->getPosition(), Vec2(2 * kCx, kCy + 60));
    EXPECT_EQ(second->getPosition(), Vec2(kCx, kCy - 30));
    // The old label gets one frame beyond its slide before it has to be gone from the scene.
    env.h.step();
    EXPECT_FALSE(first->getParent());
    EXPECT_EQ(second->getParent(), game);
    // The platform is global state; without the reset the iPad setting would carry over into later
    // tests.
    kite::Platform::reset();
  }
}

// One timed event of a step: seconds after the step began, then the line
// shown or the wave loaded.
struct Event {
  double at;
  // Null means that the text stays as it is, and a null wave that none is loaded. One event can
  // carry both, as the one at 16 s in step 0 does.
  const char* line;
  const char* wave;
};

struct Step {
  // The value of the step counter before loadTut is called, which raises it by one.
  int number;
  // Height of the step's timed lines relative to the screen centre at 240: 60 puts them at y 300,
  // -30 at y 210.
  float dy;
  const char* first;  // null: the line before stays
  // Kept in time order. After an event with a line the test spends 18 frames on the slide, so the
  // next event has to be at least 19 frames later; the closest pair here is 60 apart.
  std::vector<Event> events;
};

const std::vector<Step>& steps() {
  static const std::vector<Step> table = {
      {0,
       60,
       "HEY",
       {{3, "THIS IS NOMVALE", nullptr},
        {6, "YOU CAN MOVE AROUND WITH YOUR FINGER", nullptr},
        {10, "YOU ARE NOT ALONE....", nullptr},
        {13, "YOU LIVE BY ABSORBING ENEMIES", nullptr},
        {16, "MOVE CLOSE TO ABSORB FROM THE ENEMY", "tut_1"},
        {19, "BUT DONT HIT ENEMIES OR THE WALLS", nullptr}}},
      {1, 30, "GET SCORE FASTER BY ABSORBING MORE AT THE SAME TIME", {{1, nullptr, "tut_2"}}},
      {2,
       -30,
       "SOME ENEMIES HAVE SPECIAL POWERS",
       {{2, "THIS ONE WILL DETONATE OTHERS NEAR BY", nullptr}, {3, nullptr, "tut_3"}}},
      {3,
       30,
       nullptr,
       {{2, "SOME WILL HIDE THEMSELVES UNTIL YOU FIND THEM", nullptr}, {3, nullptr, "tut_4"}}},
      {4,
       30,
       nullptr,
       {{1, "THAT IS THE WAY THIS GAME IS", nullptr}, {2.4, "LET THE GAME BEGIN", nullptr}}},
  };
  return table;
}

TEST(NomGameTutorialTest, EachStepShowsItsLinesAndLoadsItsWaveOnTime) {
  for (const Step& step : steps()) {
    SCOPED_TRACE(step.number);
    // Each step gets a new game, so delayed lines of one step cannot show up while another is
    // measured.
    nom_test::NomEnv env;
    NomGameScene* game = env.runGame();
    ASSERT_TRUE(game);
    // Stands in for the line an earlier step left on screen. Steps 3 and 4 bring no first line, so
    // this text has to survive their loadTut call.
    game->changeTutLabelTo("BEFORE", Vec2(0, 0), kite::Color3B(255, 255, 255));
    NomMenusAccess::setTutStep(game, step.number);
    // Set to true first, so that the false checked below can only come from loadTut.
    game->setWaveSpawned(true);
    game->loadTut();
    EXPECT_FALSE(game->getWaveSpawned());
    EXPECT_EQ(game->getTutStep(), step.number + 1);
    EXPECT_EQ(tutText(game), step.first ? step.first : "BEFORE");

    std::string shown = tutText(game);
    int frame = 0;
    for (const Event& e : step.events) {
      const int due = framesOf(e.at);
      // Runs up to the last frame before the event. In step 0 the line at 3 s leaves frame at 180
      // + 18 = 198; the next is due at 360, so 161 frames lead to frame 359, where nothing may
      // have changed yet.
      env.h.step(due - 1 - frame);
      EXPECT_EQ(tutText(game), shown) << e.at << " s";
      if (e.wave) {
        EXPECT_FALSE(waveLoaded(env, e.wave)) << e.at << " s";
      }
      env.h.step();
      frame = due;
      // The expected text changes only once the due frame has run; an event with just a wave keeps
      // the earlier text.
      if (e.line) shown = e.line;
      EXPECT_EQ(tutText(game), shown) << e.at << " s";
      if (e.wave) {
        EXPECT_TRUE(waveLoaded(env, e.wave)) << e.at << " s";
      }
      if (e.line) {
        // The position is only final after the slide. These frames are added to the running count
        // too, or the wait for the next event would overshoot.
        env.h.step(framesOf(0.3));
        frame += framesOf(0.3);
        EXPECT_EQ(game->getTutLabel()->getPosition(), Vec2(kCx, kCy + step.dy)) << e.line;
      }
    }
  }
}

TEST(NomGameTutorialTest, TheLastStepEndsTheTutorial4Point4SecondsLater) {
  nom_test::NomEnv env;
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  QFHelper* helper = QFHelper::getInstance();
  // Set by hand because loadTut is called directly here; the checks around the last frame need to
  // see it go from true to false.
  helper->setIsInTut(true);
  NomMenusAccess::setTutStep(game, 4);
  game->loadTut();
  // Stops at frame 263, one short of the end at 264, with the line from 2.4 s still showing.
  env.h.step(framesOf(4.4) - 1);
  EXPECT_EQ(tutText(game), "LET THE GAME BEGIN");
  EXPECT_TRUE(helper->getIsInTut());
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kTutWontShowKey), 0);
  env.h.step();
  // The end swaps in an empty line instead of removing the label. It is checked in the frame it is
  // made, hence still at x 0, where a slide begins.
  EXPECT_EQ(tutText(game), "");
  EXPECT_EQ(game->getTutLabel()->getPosition(), Vec2(0, kCy + 30));
  EXPECT_FALSE(helper->getIsInTut());
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kTutWontShowKey), 1);
  EXPECT_TRUE(env.h.log().contains("tutorial finished"));
}

TEST(NomGameTutorialTest, CallsPastTheLastStepOnlyClearTheWaveAndCount) {
  nom_test::NomEnv env;
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  // The last step is number 4, so this is the first value without lines or waves of its own.
  NomMenusAccess::setTutStep(game, 5);
  game->setWaveSpawned(true);
  game->loadTut();
  EXPECT_FALSE(game->getWaveSpawned());
  EXPECT_EQ(game->getTutStep(), 6);
  EXPECT_FALSE(game->getTutLabel());
  // Longer than the 4.4 s of the last step, so lines or an end queued by mistake would have made a
  // label by now.
  env.h.stepSeconds(10);
  EXPECT_FALSE(game->getTutLabel());
}

// A wave cleared before its step's last line: the next step's line comes
// first and the late line replaces it when its delay ends.
TEST(NomGameTutorialTest, ALateLineOfAnEarlierStepStillComes) {
  nom_test::NomEnv env;
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  game->loadTut();
  // At 17 s step 0 has shown its line for 16 s but not yet the one for 19 s, so the next step
  // begins with that line still pending.
  env.h.step(framesOf(17));
  game->loadTut();
  EXPECT_EQ(tutText(game), "GET SCORE FASTER BY ABSORBING MORE AT THE SAME TIME");
  // Reaches 19 s from the start of step 0 and 2 s from the start of step 1, whose own wave was due
  // after 1 s.
  env.h.step(framesOf(2));
  EXPECT_EQ(tutText(game), "BUT DONT HIT ENEMIES OR THE WALLS");
  EXPECT_TRUE(waveLoaded(env, "tut_2"));
}

TEST(NomGameTutorialTest, SkipStoresTheMarkAndFadesToANewHomeScreen) {
  nom_test::NomEnv env;
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  QFHelper* helper = QFHelper::getInstance();
  helper->setIsInTut(true);
  game->startTut();
  kite::Scene* before = kite::SceneManager::shared().getRunningScene();
  game->skipTut(game->getSkipButton(), kite::Control::EventType::TouchUpInside);
  // The flag and the stored mark have to change within the call itself, before any frame runs; the
  // scene change is looked at one frame later.
  EXPECT_FALSE(helper->getIsInTut());
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kTutWontShowKey), 1);
  env.h.step();
  kite::SceneManager& sm = kite::SceneManager::shared();
  EXPECT_TRUE(sm.isInTransition());
  EXPECT_EQ(sm.getTransitionColor(), kite::Color3B::black());
  ASSERT_NE(sm.getRunningScene(), before);
  // The game is a node inside the scene, not the scene itself, hence the look at the first child.
  EXPECT_TRUE(dynamic_cast<NomGameScene*>(sm.getRunningScene()->getChildren().at(0)));
}

TEST(NomGameTutorialTest, AFirstTapToPlayRunsTheTutorialInTheHudAndSkipLeadsToPlainPlay) {
  nom_test::NomEnv env;
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  ASSERT_TRUE(QFHelper::getInstance()->getIsInTut());  // nothing stored yet
  env.h.tap(Vec2(kCx, 100));
  ASSERT_TRUE(game->getIsPlaying());
  kite::Node* hud = game->getHudNode();
  ASSERT_TRUE(hud);
  ASSERT_TRUE(game->getTutTitleLabel());
  // Started by a tap, the title and the skip button belong to the HUD node, while the pause button
  // and both labels stay hidden for as long as the tutorial runs.
  EXPECT_EQ(game->getTutTitleLabel()->getParent(), hud);
  ASSERT_TRUE(game->getSkipButton());
  EXPECT_EQ(game->getSkipButton()->getParent(), hud);
  EXPECT_FALSE(game->getPauseButton()->isVisible());
  EXPECT_FALSE(game->getLevelLabel()->isVisible());
  EXPECT_FALSE(game->getScoreLabel()->isVisible());
  EXPECT_EQ(tutText(game), "HEY");

  env.h.step();
  env.h.tap(Vec2(kRight - 30, kTop - 30));
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(QFHelper::kTutWontShowKey), 1);
  EXPECT_FALSE(QFHelper::getInstance()->getIsInTut());
  kite::SceneManager& sm = kite::SceneManager::shared();
  ASSERT_TRUE(sm.isInTransition());
  auto* next = dynamic_cast<NomGameScene*>(sm.getRunningScene()->getChildren().at(0));
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->getIsPlaying());
  // Gives the fade half a second before the new screen is tapped.
  env.h.stepSeconds(0.5);
  env.h.tap(Vec2(kCx, 100));
  ASSERT_TRUE(next->getIsPlaying());
  // The stored mark makes the same tap start plain play this time: no skip button, no title, and
  // the pause button in view.
  EXPECT_FALSE(next->getSkipButton());
  EXPECT_FALSE(next->getTutTitleLabel());
  EXPECT_TRUE(next->getPauseButton()->isVisible());
}

TEST(NomGameTutorialTest, ItsEndStartsThePlayInTheSameScene) {
  nom_test::NomEnv env;
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  env.h.tap(Vec2(kCx, 100));
  ASSERT_TRUE(game->getSkipButton());
  // Keeps the button alive after the game has dropped it, so that its parent can still be asked
  // for.
  kite::RefPtr<kite::ControlButton> skip = game->getSkipButton();
  NomMenusAccess::setTutStep(game, 4);
  // Removes the prelude from the record, so the music found below was started after this point.
  env.audio->clear();
  game->loadTut();
  env.h.stepSeconds(4.4);
  EXPECT_FALSE(QFHelper::getInstance()->getIsInTut());
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(QFHelper::kTutWontShowKey), 1);
  EXPECT_FALSE(game->getSkipButton());
  EXPECT_FALSE(skip->getParent());
  // Unlike the skip button, which is taken out, the title stays in place and is only hidden.
  EXPECT_FALSE(game->getTutTitleLabel()->isVisible());
  EXPECT_TRUE(game->getPauseButton()->isVisible());
  EXPECT_TRUE(game->getLevelLabel()->isVisible());
  const auto plays = env.audio->callsNamed("playMusic");
  ASSERT_FALSE(plays.empty());
  EXPECT_NE(plays.back().file.find("bgm_01.mp3"), std::string::npos);
  // Finishing goes on in the running scene, whereas skipping replaces it with a new one.
  EXPECT_EQ(kite::SceneManager::shared().getRunningScene(), game->getScene());
}

TEST(NomGameTutorialTest, LinesAreTranslated) {
  nom_test::NomEnv env;
  // Language and string table are both in place before the game is made, so its texts are looked
  // up in French from the start.
  kite::Platform::setCurrentLanguage(kite::LanguageType::French);
  env.h.writeResource("Strings.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>translations</key><array>
<dict><key>key</key><string>HEY</string>
<key>translations</key><dict><key>fr</key><string>SALUT</string></dict></dict>
<dict><key>key</key><string>TUTORIAL</string>
<key>translations</key><dict><key>fr</key><string>DIDACTICIEL</string></dict></dict>
</array></dict></plist>)");
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  game->startTut();
  EXPECT_EQ(tutText(game), "SALUT");
  EXPECT_EQ(game->getTutTitleLabel()->getString(), "DIDACTICIEL");
  env.h.step(framesOf(3));
  EXPECT_EQ(tutText(game), "THIS IS NOMVALE");  // no entry: the key itself
  kite::Platform::reset();
}

}  // namespace
