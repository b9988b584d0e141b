// The game-over screen: its layout, the shared best score and the bridge
// messages, the tap that replays and the three buttons, the share text.
#include <gtest/gtest.h>

#include <string>

#include "PauseMenu.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "kite/ControlButton.h"
#include "kite/Platform.h"
#include "kite/Settings.h"
#include "menus_access.h"
#include "nom_fixture.h"

namespace {

using kite::Color3B;
using kite::Vec2;
using nom_test::findLabel;
using nom_test::sentNamed;

// The upright phone of the fixture: 320 x 480.
constexpr float kCx = 160, kCy = 240, kTop = 480, kRight = 320;
// The buttons' row: cy - top y x 100 / 567.
constexpr float kButtonY = kCy - kTop * 100 / 567;

// Puts a finished run on its game-over screen without playing it. The best score is stored before
// the game is made, and the bridge record is cleared just before the screen is shown, so a test
// reads only the messages that the screen itself sent.
struct GameOverEnv : nom_test::NomEnv {
  // Shows the game-over screen for `score` over a stored best (-1: none).
  NomGameScene* over(int score, int best) {
    // With -1 the key is left unwritten, which is not the same as a stored 0: one test checks that
    // it stays unwritten.
    if (best >= 0) kite::Settings::shared().setIntegerForKey(PauseMenu::kBestKey, best);
    game = runGame();
    if (!game) return nullptr;
    NomMenusAccess::endRun(game, score);
    kite::PlatformChannel::shared().clearRecord();
    game->showGameOver();
    return game;
  }
  // The panel is reached through a button that lies on it, so this may be called only once the
  // screen is shown; until then the rate button is null.
  kite::Node* panel() const { return game->getRateButton()->getParent(); }

  NomGameScene* game = nullptr;
};

// ASSERT_TRUE needs a function returning void and leaves only this helper, so after a null label
// the calling test carries on with its next check.
void expectLabel(kite::Label* label, const Vec2& position, float size, const Color3B& colour,
                 int depth) {
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getPosition(), position) << label->getString();
  EXPECT_EQ(label->getTTFConfig().fontFilePath, "ws.ttf") << label->getString();
  EXPECT_EQ(label->getFontSize(), size) << label->getString();
  EXPECT_EQ(label->getTextColor(), kite::Color4B(colour, 255)) << label->getString();
  EXPECT_EQ(label->getLocalZOrder(), depth) << label->getString();
}

// The screen shows twice the run's score: 12 appears as 24, which beats the stored 20. That is why
// the title announces a record and the best score also reads 24.
TEST(NomGameOverTest, TheScreenShowsScoresTextsAndButtonsWhereTheyBelong) {
  GameOverEnv env;
  NomGameScene* game = env.over(12, 20);
  ASSERT_TRUE(game);
  kite::Node* panel = env.panel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->getParent(), game);
  EXPECT_EQ(panel->getLocalZOrder(), 300);
  EXPECT_EQ(panel->getPosition(), Vec2(0, 0));

  const Color3B white(255, 255, 255);
  expectLabel(findLabel(panel, "NEW RECORD"), Vec2(kCx, kTop - 80), 40, Color3B(242, 21, 127), 3);
  expectLabel(findLabel(panel, "24"), Vec2(kCx, kCy + 50), 80, white, 0);
  expectLabel(findLabel(panel, "TAP TO TRY AGAIN"), Vec2(kCx, 90), 18, Color3B(244, 223, 49), 9);

  // The best text and the best score sit as a pair around the centre.
  kite::Label* bestText = findLabel(panel, "YOUR BEST SCORE IS");
  ASSERT_TRUE(bestText);
  const float width = bestText->getContentSize().width;
  ASSERT_GT(width, 0);
  // Both labels are anchored at their left edge. With a text 140 wide it would run from 160 - 70 -
  // 10 = 80 to 220, and the number would start at 230, leaving a gap of 10 whatever the width of
  // the font's text.
  expectLabel(bestText, Vec2(kCx - width / 2 - 10, kCy - 30), 14, white, 0);
  EXPECT_EQ(bestText->getAnchorPoint(), Vec2(0, 0.5f));
  kite::Label* best = nullptr;
  // Two labels read "24", the score and the best, so the text alone cannot tell them apart; font
  // size 17 picks out the best.
  for (kite::Node* child : panel->getChildren()) {
    auto* label = dynamic_cast<kite::Label*>(child);
    if (label && label->getString() == "24" && label->getFontSize() == 17) best = label;
  }
  expectLabel(best, Vec2(kCx - width / 2 + width, kCy - 30), 17, Color3B(226, 16, 84), 0);
  EXPECT_EQ(best->getAnchorPoint(), Vec2(0, 0.5f));

  struct Button {
    kite::ControlButton* button;
    float x;
  };
  for (const Button& b :
       {Button{game->getRankButton(), kCx - 80}, Button{game->getShareButton(), kCx},
        Button{game->getRateButton(), kCx + 80}}) {
    ASSERT_TRUE(b.button);
    EXPECT_EQ(b.button->getParent(), panel);
    EXPECT_EQ(b.button->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(b.button->getPositionX(), b.x);
    EXPECT_FLOAT_EQ(b.button->getPositionY(), kButtonY);
    EXPECT_GT(b.button->getContentSize().width, 0);  // its image was found
  }
}

// The two colour layers have different parents: the dim layer is a child of the game at depth 100,
// while the strip lies on the panel. No best is stored here, as the layers do not depend on it.
TEST(NomGameOverTest, TheDimLayerFadesInAndTheStripSpansTheReplayArea) {
  GameOverEnv env;
  NomGameScene* game = env.over(3, -1);
  ASSERT_TRUE(game);
  kite::LayerColor* dim = nullptr;
  kite::LayerColor* strip = nullptr;
  for (kite::Node* child : game->getChildren())
    if (child->getLocalZOrder() == 100) dim = dynamic_cast<kite::LayerColor*>(child);
  for (kite::Node* child : env.panel()->getChildren())
    if (auto* layer = dynamic_cast<kite::LayerColor*>(child)) strip = layer;
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->getPosition(), Vec2(0, 0));
  EXPECT_EQ(dim->getContentSize(), kite::Size(kRight, kTop));
  EXPECT_EQ(dim->getColor(), Color3B(0, 0, 0));
  EXPECT_EQ(dim->getOpacity(), 0);
  // Half of 210 after 0.2 s means a steady fade of 0.4 s. The further 0.25 s goes past its end, so
  // the final opacity can be compared exactly.
  env.h.stepSeconds(0.2);
  EXPECT_NEAR(dim->getOpacity(), 105, 4);
  env.h.stepSeconds(0.25);
  EXPECT_EQ(dim->getOpacity(), 210);

  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->getColor(), Color3B(244, 223, 49));
  EXPECT_EQ(strip->getOpacity(), 30);
  EXPECT_EQ(strip->getLocalZOrder(), 0);
  // The box reaches from y 60 to y 120, and 120 is also the height at which taps stop replaying.
  const kite::Rect box = strip->getBoundingBox();
  EXPECT_FLOAT_EQ(box.origin.x, 0);
  EXPECT_FLOAT_EQ(box.origin.y, 60);
  EXPECT_FLOAT_EQ(box.size.width, kRight);
  EXPECT_FLOAT_EQ(box.size.height, 60);
}

// A best is replaced only by a strictly higher doubled score. The report goes out once in every
// case, but carries a best only when there is a new one; otherwise its parameters are an empty
// object.
TEST(NomGameOverTest, OnlyABeatenBestIsStoredAndReported) {
  struct Case {
    const char* name;
    int score, stored;  // stored -1: none
    const char* title;
    int best;
    const char* report;
  };
  // Scores are given before doubling: 10 becomes 20 and merely equals the stored best, and 40
  // becomes 80, well below 500.
  const Case cases[] = {
      {"new record", 12, 20, "NEW RECORD", 24,
       R"({"calling_method_name":"reportScore","calling_method_params":{"best":"24"}})"},
      {"equal to the best", 10, 20, "GAME OVER", 20,
       R"({"calling_method_name":"reportScore","calling_method_params":{}})"},
      {"fresh installation, no score", 0, -1, "GAME OVER", 0,
       R"({"calling_method_name":"reportScore","calling_method_params":{}})"},
      {"below a best made in another game", 40, 500, "GAME OVER", 500,
       R"({"calling_method_name":"reportScore","calling_method_params":{}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameOverEnv env;
    ASSERT_TRUE(env.over(c.score, c.stored));
    kite::Label* title = findLabel(env.panel(), c.title);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getTextColor(), std::string(c.title) == "NEW RECORD"
                                         ? kite::Color4B(242, 21, 127, 255)
                                         : kite::Color4B(244, 223, 49, 255));
    EXPECT_TRUE(findLabel(env.panel(), std::to_string(c.score * 2)));
    EXPECT_EQ(PauseMenu::storedBest(), c.best);
    // storedBest() gives 0 both for a stored 0 and for no entry. Reading the key with a default of
    // -1 tells them apart, and shows that a run without points writes nothing.
    if (c.stored < 0 && c.best == 0) {
      EXPECT_EQ(kite::Settings::shared().getIntegerForKey(PauseMenu::kBestKey, -1), -1);
    }
    EXPECT_EQ(sentNamed("reportScore"), std::vector<std::string>{c.report});
    // The best score shown is the possibly updated one.
    int shownBest = -1;
    // The best label is the one of font size 17. If none is found, shownBest stays -1 and the
    // comparison fails, since no case expects a negative best.
    for (kite::Node* child : env.panel()->getChildren()) {
      auto* label = dynamic_cast<kite::Label*>(child);
      if (label && label->getFontSize() == 17) shownBest = std::stoi(label->getString());
    }
    EXPECT_EQ(shownBest, c.best);
  }
}

// At 60 frames a second 0.4 s is 24 frames, so the message must be absent after 23 and present
// after one more. The further 2 s show that the request is not repeated.
TEST(NomGameOverTest, TheAdvertisementIsAskedFor0Point4SecondsLater) {
  GameOverEnv env;
  ASSERT_TRUE(env.over(5, -1));
  // Shown between frames: the delay steps from the next frame on.
  env.h.step(23);
  EXPECT_TRUE(sentNamed("showFullScreenAds").empty());
  env.h.step(1);
  EXPECT_EQ(sentNamed("showFullScreenAds"),
            std::vector<std::string>{R"({"calling_method_name":"showFullScreenAds"})"});
  env.h.stepSeconds(2);
  EXPECT_EQ(sentNamed("showFullScreenAds").size(), 1u);
}

// Each case builds its own environment, because a replay swaps the running scene and would spoil
// the next case.
TEST(NomGameOverTest, ATapBelowTheStripTopReplaysAndOthersOnlyLog) {
  struct Case {
    Vec2 at;
    bool replays;
  };
  // The pair 119 and 120 pins the edge: the strip's top at 60 + 60 = 120 no longer belongs to the
  // replay area.
  const Case cases[] = {{Vec2(10, 119), true},
                        {Vec2(470, 1), true},
                        {Vec2(10, 120), false},
                        {Vec2(240, 300), false},
                        {Vec2(100, 200), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    GameOverEnv env;
    ASSERT_TRUE(env.over(5, -1));
    kite::SceneManager& sm = kite::SceneManager::shared();
    kite::Scene* before = sm.getRunningScene();
    env.h.step();
    // Cleared so that the count below covers this tap alone. Each tap is logged once, whether or
    // not it replays.
    env.h.log().clear();
    env.h.tap(c.at);
    EXPECT_EQ(env.h.log().count(PauseMenu::kTouchLog), 1u);
    EXPECT_EQ(sm.isInTransition(), c.replays);
    // The new scene already counts as the running one while the fade is still under way, which
    // lets the checks below look into it at once.
    EXPECT_EQ(sm.getRunningScene() != before, c.replays);
    if (!c.replays) continue;
    EXPECT_EQ(sm.getTransitionColor(), Color3B::black());
    auto* next = dynamic_cast<NomGameScene*>(sm.getRunningScene()->getChildren().at(0));
    EXPECT_TRUE(next);
    int frames = 0;
    // The cap of 100 frames keeps a transition that never ends from hanging the test; the count
    // check below then fails instead.
    while (sm.isInTransition() && frames < 100) {
      env.h.step();
      ++frames;
    }
    // 0.3 s: it started with the touch-down, one frame before the tap ended.
    EXPECT_EQ(frames, 17);
  }
}

// Each button is tapped in two rounds, so two equal messages are expected: a button that worked
// only once would leave one. The scene must also stay the same throughout.
TEST(NomGameOverTest, TheButtonsOnlyTalkToThePlatformAndWorkAgain) {
  GameOverEnv env;
  NomGameScene* game = env.over(12, 20);
  ASSERT_TRUE(game);
  env.h.step();
  kite::Scene* scene = kite::SceneManager::shared().getRunningScene();
  kite::PlatformChannel::shared().clearRecord();
  for (int round = 0; round < 2; ++round) {
    env.h.tap(Vec2(kCx - 80, kButtonY));
    env.h.tap(Vec2(kCx, kButtonY));
    env.h.tap(Vec2(kCx + 80, kButtonY));
  }
  EXPECT_EQ(sentNamed("popRank"),
            std::vector<std::string>(2, R"({"calling_method_name":"popRank"})"));
  EXPECT_EQ(sentNamed("popRate"),
            std::vector<std::string>(2, R"({"calling_method_name":"popRate"})"));
  const std::string share =
      R"({"calling_method_name":"popShare","calling_method_params":{"word":"I get 12 pts in #Nomvale# Download NOW:https://play.google.com/store/apps/details?id=com.quillfen.nomvale"}})";
  // The shared text gives the plain score of 12, not the doubled 24 that the screen shows.
  EXPECT_EQ(sentNamed("popShare"), std::vector<std::string>(2, share));
  // The buttons lie in the replay area, but a tap on one does not replay.
  EXPECT_FALSE(kite::SceneManager::shared().isInTransition());
  EXPECT_EQ(kite::SceneManager::shared().getRunningScene(), scene);
}

// The two choices are independent: the language picks the title and the target platform picks the
// store link. French has no title of its own here and gets the same one as English.
TEST(NomGameOverTest, TheShareTextTakesTheLanguagesTitleAndTheTargetsStorePage) {
  struct Case {
    kite::LanguageType language;
    kite::TargetPlatform target;
    std::string expected;
  };
  const Case cases[] = {
      {kite::LanguageType::English, kite::TargetPlatform::Android,
       "I get 7 pts in #Nomvale# Download NOW:"
       "https://play.google.com/store/apps/details?id=com.quillfen.nomvale"},
      {kite::LanguageType::Chinese, kite::TargetPlatform::Android,
       "I get 7 pts in #吞噬谷# Download NOW:"
       "https://play.google.com/store/apps/details?id=com.quillfen.nomvale"},
      {kite::LanguageType::French, kite::TargetPlatform::IPhone,
       "I get 7 pts in #Nomvale# Download NOW:https://apps.apple.com/app/nomvale/id0000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    nom_test::NomEnv env;
    // Language and target are set before the game is made, so whatever it reads while being built
    // already sees them.
    kite::Platform::setCurrentLanguage(c.language);
    kite::Platform::setTargetPlatform(c.target);
    NomGameScene* game = env.runGame();
    ASSERT_TRUE(game);
    NomMenusAccess::setScore(game, 7);
    EXPECT_EQ(game->shareText(), c.expected);
    // The platform settings are shared by the whole process, so they are put back before the next
    // case or test starts.
    kite::Platform::reset();
  }
}

// Values go to placeholders by kind and in order: the first %s takes the title, the first %d the
// score 9 and the second %s the link. The third %s and second %d find no value left and stay as
// text, as do %n, %x and the lone percent sign.
TEST(NomGameOverTest, ATranslationCarryingOtherPlaceholdersIsFilledSafely) {
  nom_test::NomEnv env;
  kite::Platform::setCurrentLanguage(kite::LanguageType::French);
  // The entry's key is the English share text with its placeholders, which is how the French
  // wording is found. The file is written before the game is made.
  env.h.writeResource("Strings.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>translations</key><array><dict>
<key>key</key><string>I get %d pts in #%s# Download NOW:%s</string>
<key>translations</key><dict><key>fr</key><string>%n%x 100% %s: %d %s %s %d</string></dict>
</dict></array></dict></plist>)");
  NomGameScene* game = env.runGame();
  ASSERT_TRUE(game);
  NomMenusAccess::setScore(game, 9);
  EXPECT_EQ(
      game->shareText(),
      "%n%x 100% Nomvale: 9 https://play.google.com/store/apps/details?id=com.quillfen.nomvale"
      " %s %d");
  kite::Platform::reset();
}

// The whole way: a run ends in play, the screen comes once 0.6 s later with
// the new best, the tap replays, and the next run's screen shows that best.
TEST(NomGameOverTest, AnEndedRunShowsItsBestAndTheNextRunShowsItAgain) {
  nom_test::NomEnv env;
  kite::Settings::shared().setIntegerForKey(QFHelper::kTutWontShowKey, 1);
  struct Run {
    int score;
    const char* title;
    const char* report;
  };
  const Run runs[] = {
      {12, "NEW RECORD",
       R"({"calling_method_name":"reportScore","calling_method_params":{"best":"24"}})"},
      {5, "GAME OVER", R"({"calling_method_name":"reportScore","calling_method_params":{}})"}};
  // Both runs share one environment, because the second has to find the best score that the first
  // one stored.
  for (const Run& run : runs) {
    SCOPED_TRACE(run.score);
    kite::SceneManager& sm = kite::SceneManager::shared();
    // Only the first run creates a game. The second picks up the scene that the replay tap at the
    // end of the previous round brought in.
    NomGameScene* game =
        run.score == 12 ? env.runGame()
                        : dynamic_cast<NomGameScene*>(sm.getRunningScene()->getChildren().at(0));
    ASSERT_TRUE(game);
    env.h.tap(Vec2(kCx, 100));
    ASSERT_TRUE(game->getIsPlaying());
    // Cleared for each run, as the checks below expect exactly one report and one advertisement
    // from the current run.
    kite::PlatformChannel::shared().clearRecord();
    NomMenusAccess::setScore(game, run.score);
    game->startGameOver();
    ASSERT_TRUE(game->getIsGameOver());
    // The 0.6 s delay is checked from both sides: no button after 0.5 s, and one after 0.7 s.
    env.h.stepSeconds(0.5);
    EXPECT_FALSE(game->getRateButton());
    env.h.stepSeconds(0.2);
    ASSERT_TRUE(game->getRateButton());
    kite::Node* panel = game->getRateButton()->getParent();
    EXPECT_TRUE(findLabel(panel, run.title));
    EXPECT_TRUE(findLabel(panel, std::to_string(run.score * 2)));
    int shownBest = -1;
    for (kite::Node* child : panel->getChildren()) {
      auto* label = dynamic_cast<kite::Label*>(child);
      if (label && label->getFontSize() == 17) shownBest = std::stoi(label->getString());
    }
    // The second run scores 5 * 2 = 10, below the stored 24, so both runs show the same best.
    EXPECT_EQ(shownBest, 24);
    // Long enough for the advertisement's 0.4 s delay, and for a screen wrongly shown a second
    // time to add another report.
    env.h.stepSeconds(2);
    EXPECT_EQ(sentNamed("reportScore"), std::vector<std::string>{run.report});
    EXPECT_EQ(sentNamed("showFullScreenAds").size(), 1u);
    EXPECT_EQ(PauseMenu::storedBest(), 24);

    env.h.tap(Vec2(kCx, 50));
    ASSERT_TRUE(sm.isInTransition());
    // Outlasts the 0.3 s fade, so the next round starts on a scene that has fully taken over.
    env.h.stepSeconds(0.5);
  }
}

// Both handlers have the same signature, so one loop covers them through a member pointer. They
// are called directly with a null sender, so no button needs to exist for either restart.
TEST(NomGameOverTest, BothRestartsFadeToANewSceneOnItsHomeScreen) {
  using Handler = void (NomGameScene::*)(kite::Object*, kite::Control::EventType);
  for (Handler restart : {&NomGameScene::replayButtonTapped, &NomGameScene::backToHomeTapped}) {
    nom_test::NomEnv env;
    NomGameScene* game = env.runGame();
    ASSERT_TRUE(game);
    kite::Scene* before = kite::SceneManager::shared().getRunningScene();
    (game->*restart)(nullptr, kite::Control::EventType::TouchUpInside);
    env.h.step();
    kite::SceneManager& sm = kite::SceneManager::shared();
    ASSERT_TRUE(sm.isInTransition());
    EXPECT_NE(sm.getRunningScene(), before);
    auto* next = dynamic_cast<NomGameScene*>(sm.getRunningScene()->getChildren().at(0));
    ASSERT_TRUE(next);
    // The new scene must wait on its home screen instead of going straight into play, whichever
    // handler made it.
    EXPECT_FALSE(next->getIsPlaying());
    env.h.stepSeconds(0.3);
    EXPECT_FALSE(sm.isInTransition());
  }
}

}  // namespace
