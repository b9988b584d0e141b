// Tovin's side of the game-over panel and the pause menu: showGameOver's
// music, panel, best score and messages; the share, rank and rate buttons;
// the pause that freezes the whole play tree, its switches, continue and
// replay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CircleGame.h"
#include "GameOverPanel.h"
#include "PauseMenu.h"
#include "WatchedNode.h"
#include "kite/Audio.h"
#include "kite/Label.h"
#include "kite/ParticleSystem.h"
#include "kite/Scene.h"
#include "kite/Settings.h"
#include "panel_fixture.h"

// Reaches the run's state that the buttons read.
struct CircleGameButtonsAccess {
  // Writes the field directly, so no points are awarded and no level check runs along with it.
  static void setScore(CircleGame* game, int score) { game->score = score; }
  static void setStarted(CircleGame* game, bool started) { game->isStarted = started; }
};

namespace {

using kite::Vec2;
using panel_test::bridgeText;
using panel_test::PanelEnv;
using panel_test::sentMessages;

// Brings up a running Tovin scene ready for a test. The fixture below inherits it, while table and
// parameter tests build one per case so that no panel or score carries over. env is declared first
// because the constructor body needs the harness to write the music file and run the scene.
struct TovinScene {
  explicit TovinScene(testing_support::HarnessOptions options = panel_test::upright())
      : env(options) {
    // The music as a fixture, so the run does not hang on the play screen's.
    env.h.writeResource(CircleGame::kHomeMusic, "music");
    scene = CircleGame::createScene();
    env.h.runScene(scene);
    // The result is not checked here, so each test asserts game before it uses it.
    game = panel_test::findNode<CircleGame>(scene);
  }
  // Recognises the panel by its depth among the layer's direct children and returns null while
  // none is open, so callers assert the result.
  kite::Node* panel() const {
    for (kite::Node* child : game->getChildren())
      if (child->getLocalZOrder() == GameOverPanel::kPanelDepth) return child;
    return nullptr;
  }
  // Collects only the panel's direct label children, in the order the panel keeps them: the score
  // is read at index 0 and the best at index 1. Without a panel the list is empty, which the size
  // checks catch.
  std::vector<kite::Label*> panelLabels() const {
    std::vector<kite::Label*> found;
    if (kite::Node* p = panel())
      for (kite::Node* child : p->getChildren())
        if (auto* label = dynamic_cast<kite::Label*>(child)) found.push_back(label);
    return found;
  }
  // Sets the score first because the panel and the best score are worked out from it. Both records
  // are cleared just before the call, so what they hold afterwards comes from showGameOver and not
  // from the scene's start.
  void gameOverWith(int score) {
    CircleGameButtonsAccess::setScore(game, score);
    env.audio->clear();
    kite::PlatformChannel::shared().clearRecord();
    game->showGameOver();
  }

  PanelEnv env;
  kite::Scene* scene = nullptr;
  CircleGame* game = nullptr;
};

// GoogleTest constructs the fixture anew for each test, so each one starts with its own scene and
// game.
struct CircleGameButtonsTest : ::testing::Test, TovinScene {};

TEST_F(CircleGameButtonsTest, GameOverPlaysTheMusicOnceAndStopsThePlay) {
  ASSERT_TRUE(game);
  CircleGameButtonsAccess::setStarted(game, true);
  gameOverWith(12);
  EXPECT_FALSE(game->getIsStarted());
  const std::vector<kite::AudioCall> music = env.audio->callsNamed("playMusic");
  // Exactly one call is expected, and it must not loop: the game-over music plays through once.
  ASSERT_EQ(music.size(), 1u);
  EXPECT_NE(music[0].file.find("home_and_gameover.mp3"), std::string::npos);
  EXPECT_FALSE(music[0].loop);
  kite::Node* panel = this->panel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->getScale(), 1);
  const std::vector<kite::Label*> labels = panelLabels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->getString(), "12");
  EXPECT_EQ(labels[0]->getTextColor(), kite::Color4B(252, 0, 67, 255));
  EXPECT_EQ(labels[0]->getTTFConfig().fontSize, 50);
  EXPECT_EQ(labels[1]->getString(), "BEST 12");
  EXPECT_EQ(labels[1]->getTextColor(), kite::Color4B(112, 112, 112, 255));
}

// Builds a new scene for each row, because a row needs its own stored best in place before the
// game ends and must not see the panel of the row before.
TEST(CircleGameGameOverTest, TheBestIsTheSharedOneAndOnlyAHigherScoreRaisesIt) {
  struct Case {
    const char* name;
    int stored;
    int score;
    const char* best;
    const char* ads;
    bool particles;
  } cases[] = {
      {"new best", 20, 30, "BEST 30", R"({"best":"30"})", true},
      {"equal", 30, 30, "BEST 30", "{}", false},
      {"a best made in another game", 500, 40, "BEST 500", "{}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TovinScene t;
    ASSERT_TRUE(t.game);
    // Has to come before gameOverWith, which compares the score with the stored value. With 20
    // stored a score of 30 raises it to 30; with 500 stored a score of 40 leaves it at 500.
    kite::Settings::shared().setIntegerForKey(PauseMenu::kBestKey, c.stored);
    t.gameOverWith(c.score);
    ASSERT_EQ(t.panelLabels().size(), 2u);
    EXPECT_EQ(t.panelLabels()[1]->getString(), c.best);
    EXPECT_EQ(kite::Settings::shared().getIntegerForKey(PauseMenu::kBestKey, 0),
              c.score > c.stored ? c.score : c.stored);
    // The vector comparison also fixes the number of messages at one. The best is passed along
    // only when this run raised it; an equal score sends an empty object.
    EXPECT_EQ(sentMessages(), std::vector<std::string>{bridgeText("showFullScreenAds", c.ads)});
    // Both the type and the depth must match, so particles that belong to other parts of the layer
    // do not count as the celebration.
    bool particles = false;
    for (kite::Node* child : t.game->getChildren())
      if (dynamic_cast<kite::ParticleSystem*>(child) &&
          child->getLocalZOrder() == GameOverPanel::kParticlesDepth)
        particles = true;
    EXPECT_EQ(particles, c.particles);
    EXPECT_TRUE(t.env.h.log().contains("game over: score " + std::to_string(c.score)));
  }
}

struct ShareCase {
  int os;
  int language;
  std::string title;
  std::string page;
};

class CircleGameShareTest : public ::testing::TestWithParam<ShareCase> {};

// Checks the share text straight after the end, when the score is still the 46 set here, then taps
// the real buttons and compares the messages in the order of the taps.
TEST_P(CircleGameShareTest, ThePanelsButtonsSendTheRunsShareTextRateAndRank) {
  const ShareCase& c = GetParam();
  TovinScene t(panel_test::upright(c.os, c.language));
  ASSERT_TRUE(t.game);
  t.gameOverWith(46);
  EXPECT_EQ(t.game->shareText(),
            "Oh my GOD!I get 46 pts in #" + c.title + "# Download NOW:" + c.page);
  // Play time passes here, so the score may rise above 46. That is why the share message below is
  // compared with getScore() and not with the fixed number.
  t.env.h.stepSeconds(1.8);
  kite::Node* panel = t.panel();
  ASSERT_TRUE(panel);
  // Drops the ads message that the game over sent, leaving only what the taps cause.
  kite::PlatformChannel::shared().clearRecord();
  t.env.h.tap(panel_test::worldOf(panel->getChildByTag(GameOverPanel::kRateTag)));
  // The tap is made on Android too, where the hidden button must send nothing.
  t.env.h.tap(panel_test::worldOf(panel->getChildByTag(GameOverPanel::kRankTag)));
  std::vector<std::string> expected = {bridgeText("popRate")};
  // The rank button is hidden on Android.
  if (c.os != 3) expected.push_back(bridgeText("popRank"));
  EXPECT_EQ(sentMessages(), expected);
  // The titles of the other languages are already covered by the shareText check above, which runs
  // for every case.
  if (c.language == 0) {
    // The score at the tap: pickups near the dot still count after the end.
    kite::PlatformChannel::shared().clearRecord();
    t.env.h.tap(panel_test::worldOf(panel->getChildByTag(GameOverPanel::kShareTag)));
    EXPECT_EQ(sentMessages(),
              std::vector<std::string>{bridgeText(
                  "popShare", "{\"word\":\"Oh my GOD!I get " + std::to_string(t.game->getScore()) +
                                  " pts in #" + c.title + "# Download NOW:" + c.page + "\"}")});
  }
}

const char* const kAndroidPage = "https://play.google.com/store/apps/details?id=com.quillfen.tovin";
const char* const kOtherPage = "https://apps.apple.com/app/tovin/id0000000000";

// The first two rows differ only in the system, which decides the page; the others keep system 3
// and vary the language, which decides the title. Language 2 gets the same title as language 0.
INSTANTIATE_TEST_SUITE_P(Languages, CircleGameShareTest,
                         ::testing::Values(ShareCase{3, 0, "TOVIN", kAndroidPage},
                                           ShareCase{4, 0, "TOVIN", kOtherPage},
                                           ShareCase{3, 1, "托文", kAndroidPage},
                                           ShareCase{3, 9, "トビン", kAndroidPage},
                                           ShareCase{3, 2, "TOVIN", kAndroidPage}));

TEST_F(CircleGameButtonsTest, ReplayFadesToANewTovinScene) {
  ASSERT_TRUE(game);
  gameOverWith(4);
  env.h.stepSeconds(1.8);
  kite::Node* panel = this->panel();
  ASSERT_TRUE(panel);
  env.h.tap(panel_test::worldOf(panel->getChildByTag(GameOverPanel::kReplayTag)));
  env.h.stepSeconds(0.4);
  kite::Scene* now = kite::SceneManager::shared().getRunningScene();
  // Only the addresses are compared, so the old scene is not read after the change.
  EXPECT_NE(now, scene);
  EXPECT_TRUE(panel_test::findNode<CircleGame>(now));
}

// A play tree deeper than three levels below the layer.
struct DeepTree {
  // Builds a single chain: levels[0] hangs on the layer and each later node on the one before it,
  // so levels[4] lies five steps down. A pause that stopped at a fixed shallow depth would miss
  // the last ones.
  explicit DeepTree(kite::Node* layer) {
    kite::Node* parent = layer;
    // level is a reference to the array's pointer, so assigning it fills levels for the tests to
    // read.
    for (kite::Node*& level : levels) {
      level = kite::Node::create();
      parent->addChild(level);
      parent = level;
    }
  }
  kite::Node* levels[5] = {};
};

TEST_F(CircleGameButtonsTest, PauseFreezesTheWholePlayTreeAndContinueResumesIt) {
  ASSERT_TRUE(game);
  CircleGameButtonsAccess::setStarted(game, true);
  DeepTree tree(game);
  // Paused on its own before the menu opens: it stays paused afterwards.
  tree.levels[4]->pause();
  env.audio->clear();
  // Calls the handler directly with no sender, so the test does not depend on where the button
  // lies or on touch handling.
  game->pauseButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  kite::Node* menu = game->getPauseMenu();
  kite::LayerColor* dim = game->getPauseDimLayer();
  ASSERT_TRUE(menu);
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->getLocalZOrder(), 90);
  EXPECT_EQ(dim->getOpacity(), 150);
  EXPECT_EQ(dim->getPosition(), Vec2(0, 0));
  EXPECT_EQ(menu->getLocalZOrder(), 91);
  EXPECT_EQ(menu->getPosition(), Vec2(240, 360));
  EXPECT_EQ(env.audio->callsNamed("pauseMusic").size(), 1u);
  EXPECT_TRUE(game->isPaused());
  for (kite::Node* level : tree.levels) EXPECT_TRUE(level->isPaused());
  // These two must keep running while the play tree is frozen, or the menu could not be worked to
  // leave the pause.
  EXPECT_FALSE(dim->isPaused());
  EXPECT_FALSE(menu->isPaused());

  game->continueButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_FALSE(game->getPauseMenu());
  EXPECT_FALSE(game->getPauseDimLayer());
  EXPECT_FALSE(menu->getParent());
  EXPECT_FALSE(dim->getParent());
  EXPECT_EQ(env.audio->callsNamed("resumeMusic").size(), 1u);
  EXPECT_FALSE(game->isPaused());
  // Stops before levels[4], which was paused on its own and is checked separately below.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(tree.levels[i]->isPaused()) << i;
  EXPECT_TRUE(tree.levels[4]->isPaused());
}

// With the run not started, the menu still opens and closes, but neither the layer nor anything
// below it is paused.
TEST_F(CircleGameButtonsTest, BeforeTheStartThePauseFreezesNothing) {
  ASSERT_TRUE(game);
  CircleGameButtonsAccess::setStarted(game, false);
  DeepTree tree(game);
  game->pauseButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  ASSERT_TRUE(game->getPauseMenu());
  EXPECT_FALSE(game->isPaused());
  for (kite::Node* level : tree.levels) EXPECT_FALSE(level->isPaused());
  game->continueButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_FALSE(game->getPauseMenu());
}

TEST_F(CircleGameButtonsTest, SwitchesUseTheirOwnVolumesAndRestoreThemWhenTurnedOnAgain) {
  ASSERT_TRUE(game);
  // Sound off since the launch, which set the effects volume to 0.
  kite::Settings::shared().setBoolForKey(PauseMenu::kSoundOnKey, false);
  kite::Audio::shared().setEffectsVolume(0);
  CircleGameButtonsAccess::setStarted(game, true);
  game->pauseButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  kite::Node* menu = game->getPauseMenu();
  ASSERT_TRUE(menu);
  kite::Node* music = menu->getChildByTag(PauseMenu::kMusicTag);
  kite::Node* sound = menu->getChildByTag(PauseMenu::kSoundTag);
  ASSERT_TRUE(music && sound);
  EXPECT_EQ(music->getOpacity(), 255);
  // An opacity of 100 marks a switch that is off and 255 one that is on, so the menu has to read
  // the stored setting when it opens.
  EXPECT_EQ(sound->getOpacity(), 100);

  // The rows build on one another, so each gives the state of both switches after its tap. In the
  // second, turning sound on brings the effects to 0.5 although their volume was 0 when the menu
  // opened, and the music stays at 0.
  struct Tap {
    kite::Node* button;
    bool musicOn, soundOn;
    uint8_t opacity;
    float musicVolume, effectsVolume;
  } taps[] = {
      {music, false, false, 100, 0, 0},     {sound, false, true, 255, 0, 0.5f},
      {music, true, true, 255, 1.0f, 0.5f}, {sound, true, false, 100, 1.0f, 0},
      {sound, true, true, 255, 1.0f, 0.5f},
  };
  for (const Tap& t : taps) {
    const bool isMusic = t.button == music;
    if (isMusic)
      game->musicButtonTapped(t.button, kite::Control::EventType::TouchUpInside);
    else
      game->soundButtonTapped(t.button, kite::Control::EventType::TouchUpInside);
    // Both settings and both volumes are read after each tap, so a switch that touched the other
    // one's state would show up.
    EXPECT_EQ(PauseMenu::isMusicOn(), t.musicOn);
    EXPECT_EQ(PauseMenu::isSoundOn(), t.soundOn);
    EXPECT_EQ(t.button->getOpacity(), t.opacity);
    EXPECT_FLOAT_EQ(kite::Audio::shared().getBackgroundMusicVolume(), t.musicVolume);
    EXPECT_FLOAT_EQ(kite::Audio::shared().getEffectsVolume(), t.effectsVolume);
  }
}

TEST_F(CircleGameButtonsTest, TheMenusHomeButtonReplaysAndTheOldPlayIsReleased) {
  ASSERT_TRUE(game);
  CircleGameButtonsAccess::setStarted(game, true);
  bool oldPlayGone = false;
  // The watched node belongs to the layer and reports its own destruction through the flag, so the
  // flag turns true only once the layer has let go of it. A layer and menu that kept each other
  // alive would leave it false.
  game->addChild(testing_support::WatchedNode::create(&oldPlayGone));
  game->pauseButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  kite::Node* menu = game->getPauseMenu();
  ASSERT_TRUE(menu);
  env.h.tap(panel_test::worldOf(menu->getChildByTag(PauseMenu::kHomeTag)));
  env.h.stepSeconds(0.4);
  kite::Scene* now = kite::SceneManager::shared().getRunningScene();
  EXPECT_NE(now, scene);
  EXPECT_TRUE(panel_test::findNode<CircleGame>(now));
  // The menu keeps what it paused, but not the layer that keeps the menu.
  env.h.step(2);
  EXPECT_TRUE(oldPlayGone);
}

}  // namespace
