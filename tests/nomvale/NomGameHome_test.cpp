/*
 * Builds the game scene and checks its home screen: the layout, the music, the drifting
 * backgrounds, the start of play and the settings and about windows. Play starts either from a tap
 * on the home layer, where the tutorial flag chooses between waves and tutorial, or from the
 * how-to-play button, which asks for the tutorial itself. Most checks find nodes by type and exact
 * position among a parent's direct children. Settings, audio, the platform channel and QFHelper
 * are shared objects, so tests set the values they need and clear old records before the step they
 * measure.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "NomGameScene.h"
#include "QFAlertView.h"
#include "QFButton.h"
#include "VisibleRect.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/PlatformChannel.h"
#include "kite/Settings.h"
#include "nom_fixture.h"
#include "nom_support.h"

namespace {

using nom_test::GameEnv;
using nom_test::shows;

constexpr kite::Control::EventType kTap = kite::Control::EventType::TouchUpInside;

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name comes back whole.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Looks at direct children only and keeps their order. The cast also accepts classes derived from
// T, so a count taken from the result includes those.
template <class T>
std::vector<T*> childrenOf(const kite::Node* parent) {
  std::vector<T*> found;
  for (kite::Node* child : parent->getChildren()) {
    if (T* t = dynamic_cast<T*>(child)) found.push_back(t);
  }
  return found;
}

// The position must match exactly, with no tolerance, so callers have to build it from the same
// sums as the scene does. Null means that no button stands there.
QFButton* buttonAt(const kite::Node* parent, const kite::Vec2& position) {
  for (QFButton* button : childrenOf<QFButton>(parent)) {
    if (button->getPosition() == position) return button;
  }
  return nullptr;
}

// Takes the last alert in child order, or null when none is open, which is how a test sees that a
// window has gone.
QFAlertView* openAlert(NomGameScene* game) {
  std::vector<QFAlertView*> alerts = childrenOf<QFAlertView>(game);
  return alerts.empty() ? nullptr : alerts.back();
}

TEST(NomGameHomeTest, HomeScreenLayout) {
  GameEnv e;
  NomGameScene* game = e.game;
  const kite::Vec2 centre = VisibleRect::center();
  const float right = VisibleRect::right().x;
  const float top = VisibleRect::top().y;
  kite::Node* home = game->getHomeLayer();
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->getParent(), game->getGamePlayNode());
  EXPECT_EQ(home->getLocalZOrder(), 7);
  EXPECT_TRUE(home->isCascadeOpacityEnabled());

  const struct {
    int index;
    const char* image;
    int depth;
  } backgrounds[] = {
      {1, "nomva_home_01.png", 4}, {2, "nomva_home_02.png", 3}, {3, "nomva_home_03.png", 2}};
  for (const auto& b : backgrounds) {
    kite::Sprite* sprite = game->getHomeBackground(b.index);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(shows(sprite, b.image));
    EXPECT_EQ(sprite->getParent(), home);
    EXPECT_EQ(sprite->getLocalZOrder(), b.depth);
    // The images are 1.2 times the screen, which leaves a tenth of its size spare on each side.
    // The drift test allows just that much movement, so no edge comes into view.
    EXPECT_NEAR(sprite->getBoundingBox().size.width, right * 1.2f, 1e-3);
    EXPECT_NEAR(sprite->getBoundingBox().size.height, top * 1.2f, 1e-3);
  }
  EXPECT_EQ(game->getHomeBackground(3)->getPosition(), centre);
  // Only the two front images drift, each with a single running action; the rearmost stays at the
  // centre.
  EXPECT_EQ(game->getHomeBackground(3)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(game->getHomeBackground(1)->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(game->getHomeBackground(2)->getNumberOfRunningActions(), 1u);

  std::vector<kite::Sprite*> logos = nom_test::spritesOf(home, "nomva_home_logo.png");
  ASSERT_EQ(logos.size(), 1u);
  EXPECT_EQ(logos[0]->getPosition(), centre);
  EXPECT_EQ(logos[0]->getLocalZOrder(), 7);
  EXPECT_EQ(game->getMainCharObj()->getPosition(), centre + kite::Vec2(-30, 0));
  EXPECT_EQ(game->getMainCharObj()->getLocalZOrder(), 8);

  std::vector<kite::Label*> labels = childrenOf<kite::Label>(home);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->getString(), "TAP TO PLAY");
  EXPECT_EQ(labels[0]->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(labels[0]->getFontSize(), 10);
  EXPECT_EQ(labels[0]->getColor(), kite::Color3B(244, 223, 49));
  EXPECT_EQ(labels[0]->getPosition(), kite::Vec2(centre.x, 80));
  EXPECT_EQ(labels[0]->getLocalZOrder(), 7);

  const struct {
    kite::Vec2 position;
    const char* image;
  } buttons[] = {{{30, top - 30}, "circles_button_seting.png"},
                 {{right - 30, top - 30}, "circles_button_about.png"}};
  for (const auto& b : buttons) {
    QFButton* button = buttonAt(home, b.position);
    ASSERT_NE(button, nullptr) << b.image;
    EXPECT_EQ(button->getLocalZOrder(), 7);
    EXPECT_EQ(button->getBackgroundSprite()->getTexture(),
              kite::TextureCache::shared().addImage(b.image));
    // Exactly one handler: a second registration would answer one tap twice.
    EXPECT_EQ(button->getHandlerCount(kTap), 1u);
  }
  // A fully transparent layer covers the whole screen at depth 1, beneath the images, the logo and
  // the buttons.
  std::vector<kite::LayerColor*> touch = childrenOf<kite::LayerColor>(home);
  ASSERT_EQ(touch.size(), 1u);
  EXPECT_EQ(touch[0]->getLocalZOrder(), 1);
  EXPECT_EQ(touch[0]->getPosition(), kite::Vec2(0, 0));
  EXPECT_EQ(touch[0]->getContentSize(), kite::Size(right, top));
  EXPECT_EQ(touch[0]->getOpacity(), 0);
}

TEST(NomGameHomeTest, HeroSitsOnTheOtherSideOfTheChineseLogo) {
  testing_support::HarnessOptions options = nom_test::portrait();
  // The language has to be set before the environment is built, because the hero is placed while
  // the home screen is made: 43 to the right of the centre here, 30 to the left in English.
  options.language = 1;
  GameEnv e(false, options);
  EXPECT_EQ(e.game->getMainCharObj()->getPosition(), VisibleRect::center() + kite::Vec2(43, 0));
}

TEST(NomGameHomeTest, PreludeStartsOnlyWhenNoMusicPlays) {
  {
    GameEnv e;
    EXPECT_EQ(baseName(e.env.audio->musicFile()), "prelude.mp3");
    std::vector<kite::AudioCall> plays = e.env.audio->callsNamed("playMusic");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_FALSE(plays[0].loop);
  }
  nom_test::NomEnv env;
  QFHelper::getInstance()->setIsInTut(false);
  // Other music must already be playing when the game is built. The record is cleared straight
  // after, so that this call is not counted as one of the game's own.
  kite::Audio::shared().playBackgroundMusic("bgm_02.mp3", false);
  env.audio->clear();
  env.runGame();
  EXPECT_TRUE(env.audio->callsNamed("playMusic").empty());
}

TEST(NomGameHomeTest, DriftDrawsBackgroundsZeroToFourEverySixteenSeconds) {
  GameEnv e;
  NomGameScene* game = e.game;
  const kite::Vec2 centre = VisibleRect::center();
  std::set<std::string> seen;
  // One round is 16 seconds, 15.01 and then 0.99. The first reading falls just after the 15
  // seconds of movement and the second at the end of the rest, so both must give the same place.
  for (int drift = 0; drift < 25; ++drift) {
    const kite::Vec2 target1 = game->getHomeBackground(1)->getPosition();
    seen.insert(game->getCurrentBgImage());
    e.env.h.stepSeconds(15.01);
    const kite::Vec2 at1 = game->getHomeBackground(1)->getPosition();
    const kite::Vec2 at2 = game->getHomeBackground(2)->getPosition();
    for (const kite::Vec2& at : {at1, at2}) {
      EXPECT_LE(std::abs(at.x - centre.x), 0.1f * VisibleRect::right().x + 1e-3);
      EXPECT_LE(std::abs(at.y - centre.y), 0.1f * VisibleRect::top().y + 1e-3);
    }
    (void)target1;
    e.env.h.stepSeconds(0.99);
    // Still resting there until the next drift begins.
    EXPECT_NEAR(game->getHomeBackground(1)->getPosition().x, at1.x, 1e-3);
  }
  // The set gathers the image in use at the start of each round. Red must not be among the 25
  // draws, while three different images are enough, since draws may repeat.
  EXPECT_EQ(seen.count("nomva_bg_red.png"), 0u);
  EXPECT_GE(seen.size(), 3u);
  for (const std::string& image : seen) EXPECT_EQ(image.rfind("nomva_bg_", 0), 0u) << image;
}

TEST(NomGameHomeTest, TapToPlayStartsTheWaves) {
  GameEnv e;
  NomGameScene* game = e.game;
  // Building the scene has already played the prelude. Clearing the record leaves only what the
  // tap starts.
  e.env.audio->clear();
  e.tapToPlay();
  EXPECT_TRUE(game->getIsPlaying());
  EXPECT_EQ(game->getMainCharObj()->getLocalZOrder(), 5);
  EXPECT_TRUE(game->getHudNode()->isVisible());
  EXPECT_TRUE(game->getPauseButton()->isVisible());
  EXPECT_TRUE(game->getLevelLabel()->isVisible());
  EXPECT_EQ(game->getScoreLabel()->getOpacity(), 150);
  EXPECT_EQ(game->getLevelLabel()->getOpacity(), 200);
  EXPECT_EQ(baseName(e.env.audio->musicFile()), "bgm_01.mp3");
  EXPECT_FALSE(e.env.audio->callsNamed("playMusic").back().loop);
  EXPECT_NEAR(game->getLastBgmTime(), QFHelper::getInstance()->currentTime(), 0.05);
  EXPECT_EQ(e.env.h.log().count("touch menu"), 1u);
  EXPECT_EQ(nom_test::debugLines(e.env.h.log(), "play starts with the waves"), 1u);

  // The home layer is taken off its parent when the fade ends, which may release it. This
  // reference keeps it alive, so that its parent can still be read afterwards.
  kite::RefPtr<kite::Node> home(game->getHomeLayer());
  EXPECT_EQ(home->getParent(), game->getGamePlayNode());
  e.tapToPlay();  // during the fade-out: nothing more
  // The shorter text counts both kinds of start, so a second start of either kind would show up
  // here.
  EXPECT_EQ(nom_test::debugLines(e.env.h.log(), "play starts"), 1u);
  e.env.h.stepSeconds(0.2);
  EXPECT_EQ(home->getParent(), nullptr);
  // The layer's own steering gets the touches now.
  e.env.h.touchDown(3, kite::Vec2(100, 100));
  e.env.h.step();
  EXPECT_TRUE(game->getTouchActive());
}

TEST(NomGameHomeTest, TapInTheTopBandIsSwallowedAndStartsNothing) {
  GameEnv e;
  const float top = VisibleRect::top().y;
  // The band is 80 high and includes its lower edge: a tap at top - 80 is swallowed, while one at
  // top - 80.5 starts play. That one has to come last, since play cannot be started twice. The
  // settings and about buttons, at top - 30, lie within the band.
  for (float y : {top - 80, top - 50, top - 1}) {
    e.env.h.tap(kite::Vec2(160, y));
    EXPECT_FALSE(e.game->getIsPlaying()) << y;
    EXPECT_FALSE(e.game->getTouchActive()) << y;
  }
  e.env.h.tap(kite::Vec2(160, top - 80.5f));
  EXPECT_TRUE(e.game->getIsPlaying());
}

TEST(NomGameHomeTest, TutorialFlagStartsTheTutorialInstead) {
  // The argument sets the tutorial flag before the tap. The tap itself is the same as in the test
  // for the waves.
  GameEnv e(true);
  e.env.audio->clear();
  e.tapToPlay();
  EXPECT_TRUE(e.game->getIsPlaying());
  EXPECT_EQ(nom_test::debugLines(e.env.h.log(), "play starts with the tutorial"), 1u);
  // The tutorial's prelude, not the waves' music.
  const auto plays = e.env.audio->callsNamed("playMusic");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_NE(plays[0].file.find("prelude.mp3"), std::string::npos);
}

TEST(NomGameHomeTest, SettingsSwitchesFollowAndFlipTheStoredSettings) {
  GameEnv e;
  // Written before the window opens, because the switches take their titles and opacity from the
  // stored settings at that moment. Sound is left alone and shows as on.
  kite::Settings::shared().setBoolForKey("musicOn", false);
  e.game->showHomeLayerSettings(nullptr, kTap);
  e.env.h.stepSeconds(0.35);  // the buttons come in with the window
  QFAlertView* alert = e.game->getSettingsAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->getParent(), e.game);
  EXPECT_EQ(alert->getLocalZOrder(), 500);
  EXPECT_EQ(alert->getBgWindow()->getBoundingBox().size,
            kite::Size(VisibleRect::right().x * 0.6f, 150));
  const struct {
    int tag;
    kite::Vec2 position;
    std::string title;
    uint8_t opacity;
  } switches[] = {{99, {0, 40}, "MUSIC OFF", 100}, {100, {0, 0}, "SOUND ON", 255}};
  for (const auto& s : switches) {
    auto* button = alert->getChildByTag<kite::ControlButton>(s.tag);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), s.position);
    EXPECT_EQ(button->getLocalZOrder(), 2);
    EXPECT_EQ(button->getTitleForState(kite::Control::State::Normal), s.title);
    EXPECT_EQ(button->getOpacity(), s.opacity);
    EXPECT_TRUE(button->isCascadeOpacityEnabled());
    EXPECT_EQ(button->getTitleTTFForState(kite::Control::State::Normal), "ws.ttf");
    EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(kite::Control::State::Normal), 20);
  }
  bool hint = false;
  for (kite::ControlButton* b : childrenOf<kite::ControlButton>(alert)) {
    if (b->getTitleForState(kite::Control::State::Normal) == "HOW TO PLAY") {
      hint = true;
      EXPECT_EQ(b->getPosition(), kite::Vec2(0, -40));
      EXPECT_EQ(b->getLocalZOrder(), 2);
    }
  }
  EXPECT_TRUE(hint);
  // The volumes already follow the settings before any switch is tapped: 0 for music that is off
  // and 1.5 for sound that is on. Music that is on plays at 0.1.
  EXPECT_FLOAT_EQ(kite::Audio::shared().getBackgroundMusicVolume(), 0);
  EXPECT_FLOAT_EQ(kite::Audio::shared().getEffectsVolume(), 1.5f);

  // The handler gets no sender, so it has to reach the switch through the open window.
  e.game->homeLayerMusicTapped(nullptr, kTap);
  // The default is the opposite of what is expected, here and for the sound below, so a value that
  // was never stored fails the check instead of passing by luck.
  EXPECT_TRUE(kite::Settings::shared().getBoolForKey("musicOn", false));
  auto* music = alert->getChildByTag<kite::ControlButton>(99);
  EXPECT_EQ(music->getTitleForState(kite::Control::State::Normal), "MUSIC ON");
  EXPECT_EQ(music->getOpacity(), 255);
  EXPECT_FLOAT_EQ(kite::Audio::shared().getBackgroundMusicVolume(), 0.1f);

  e.game->homeLayerSoundTapped(nullptr, kTap);
  EXPECT_FALSE(kite::Settings::shared().getBoolForKey("soundOn", true));
  auto* sound = alert->getChildByTag<kite::ControlButton>(100);
  EXPECT_EQ(sound->getTitleForState(kite::Control::State::Normal), "SOUND OFF");
  EXPECT_EQ(sound->getOpacity(), 100);
  EXPECT_FLOAT_EQ(kite::Audio::shared().getEffectsVolume(), 0);
}

TEST(NomGameHomeTest, HowToPlayStartsTheTutorialEvenWhenItWasDone) {
  GameEnv e;
  // Marks the tutorial as already done, which must not stop a player who asks for it by the
  // button.
  QFHelper::getInstance()->setCountOfThings(QFHelper::kTutWontShowKey, 1);
  e.game->showHomeLayerSettings(nullptr, kTap);
  e.game->showHint(nullptr, kTap);
  EXPECT_TRUE(QFHelper::getInstance()->getIsInTut());
  EXPECT_TRUE(e.game->getIsPlaying());
  EXPECT_TRUE(e.game->getHudNode()->isVisible());
  EXPECT_EQ(nom_test::debugLines(e.env.h.log(), "play starts with the tutorial"), 1u);
  // The button also closes the settings window; half a second covers its way out.
  e.env.h.stepSeconds(0.5);
  EXPECT_EQ(openAlert(e.game), nullptr);
}

TEST(NomGameHomeTest, HowToPlayDoesNothingOncePlayHasStarted) {
  GameEnv e;
  e.tapToPlay();
  ASSERT_EQ(nom_test::debugLines(e.env.h.log(), "play starts"), 1u);
  e.game->showHint(nullptr, kTap);
  // The flag must stay clear as well: a request made too late may not leave the tutorial set for
  // the next game.
  EXPECT_FALSE(QFHelper::getInstance()->getIsInTut());
  EXPECT_EQ(nom_test::debugLines(e.env.h.log(), "play starts"), 1u);
}

TEST(NomGameHomeTest, AboutAlertButtonsAndTheirMessages) {
  for (int language : {0, 1}) {
    testing_support::HarnessOptions options = nom_test::portrait();
    options.language = language;
    GameEnv e(false, options);
    e.game->aboutButtonTapped(nullptr, kTap);
    e.env.h.stepSeconds(0.35);
    QFAlertView* alert = e.game->getAboutAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getParent(), e.game);
    EXPECT_TRUE(shows(alert->getBgWindow(), "nomva_aboutus.png"));
    EXPECT_EQ(alert->getBgWindow()->getParent(), alert);
    // The about picture takes the place of the usual window frame, so no frame may be left behind
    // it.
    EXPECT_EQ(nom_test::spritesOf(alert, "wisp_window_base.png").size(), 0u);
    const bool chinese = language == 1;
    // In Chinese the Facebook button is hidden and the Twitter button moves from x 40 to x 0. The
    // other two stay where they are.
    const struct {
      const char* image;
      kite::Vec2 position;
      bool visible;
      const char* message;
    } buttons[] = {
        {"nomva_button_facebook.png", {-50, -40}, !chinese, "openFacebook"},
        {"nomva_button_twitter.png", chinese ? kite::Vec2(0, -40) : kite::Vec2(40, -40), true,
         "openTwitter"},
        {"nomva_button_ourapps.png", {-50, -90}, true, "openOurApps"},
        {"nomva_button_rate.png", {60, -90}, true, nullptr},
    };
    for (const auto& b : buttons) {
      QFButton* button = buttonAt(alert, b.position);
      ASSERT_NE(button, nullptr) << b.image << " " << language;
      EXPECT_EQ(button->getBackgroundSprite()->getTexture(),
                kite::TextureCache::shared().addImage(b.image));
      EXPECT_EQ(button->isVisible(), b.visible) << b.image;
      EXPECT_EQ(button->getLocalZOrder(), 2);
      EXPECT_EQ(button->getHandlerCount(kTap), 1u);
      // The rate button has no message listed, so only its look and its single handler are
      // checked.
      if (!b.message) continue;
      kite::PlatformChannel::shared().clearRecord();
      // The event goes straight to the button, not through a touch, so the hidden Facebook button
      // is checked in Chinese as well.
      button->sendActionsForControlEvents(kTap);
      EXPECT_EQ(
          kite::PlatformChannel::shared().sent(),
          std::vector<std::string>{std::string("{\"calling_method_name\":\"") + b.message + "\"}"});
    }
  }
}

}  // namespace
