// Nomvale's pause: the pause button opens the shared menu over the frozen
// play, the switches use Nomvale's volumes, continue goes on where play
// stopped, home leaves for a new scene without resuming music or effects.
#include <gtest/gtest.h>

#include "NomHero.h"
#include "PauseMenu.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "kite/Audio.h"
#include "kite/Physics.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "menus_access.h"
#include "nom_fixture.h"

namespace {

using kite::Vec2;
using State = kite::RecordingAudioBackend::State;

// On the fixture's upright phone (320 x 480): the shipped menu's buttons
// around the visible centre, and the pause button.
const Vec2 kCentre(160, 240);
// The four taps lie 45 to either side of the centre column and 30 above or below the middle: 160 -
// 45 = 115, 160 + 45 = 205, 240 + 30 = 270, 240 - 30 = 210. A change of the menu's layout has to
// be followed here, or the taps miss their buttons.
const Vec2 kMusic(115, 270), kSound(205, 270), kHome(115, 210), kContinue(205, 210);
const Vec2 kPause(320 - 30, 480 - 30);

struct PauseEnv : nom_test::NomEnv {
  // A scene in normal play (the tutorial already seen).
  NomGameScene* play() {
    // Written before runGame, so that the setting is already there when the scene is built.
    kite::Settings::shared().setIntegerForKey(QFHelper::kTutWontShowKey, 1);
    game = runGame();
    if (!game) return nullptr;
    // The tap is far from the pause button in the top right corner, so it can start play without
    // also opening the menu.
    h.tap(Vec2(160, 100));
    h.step();
    // Null stands for a scene that did not reach play, which makes the ASSERT at the head of each
    // test stop it.
    return game->getIsPlaying() ? game : nullptr;
  }
  // Not owned; it points to the scene that runGame started.
  NomGameScene* game = nullptr;
};

TEST(NomGamePauseTest, ThePauseButtonFreezesThePlayUnderTheMenu) {
  PauseEnv env;
  NomGameScene* game = env.play();
  ASSERT_TRUE(game);
  // The returned number picks out this one effect in the recording backend later. Zero would mean
  // that nothing was started and would make the state checks worthless.
  const unsigned effect = kite::Audio::shared().playEffect("yello_crash.mp3");
  ASSERT_NE(effect, 0u);
  env.h.tap(kPause);

  ASSERT_TRUE(game->getPauseDim());
  EXPECT_EQ(game->getPauseDim()->getParent(), game);
  // 90 and 91 put the dimming sheet over the play and the HUD, and the menu over the sheet.
  EXPECT_EQ(game->getPauseDim()->getLocalZOrder(), 90);
  EXPECT_EQ(game->getPauseDim()->getOpacity(), 150);
  ASSERT_TRUE(game->getPauseMenu());
  EXPECT_EQ(game->getPauseMenu()->getLocalZOrder(), 91);
  EXPECT_EQ(game->getPauseMenu()->getPosition(), kCentre);
  EXPECT_TRUE(game->isPaused());
  EXPECT_TRUE(game->getGamePlayNode()->isPaused());
  EXPECT_TRUE(game->getHudNode()->isPaused());
  EXPECT_TRUE(game->getPauseButton()->isPaused());
  // The bodies are held by the world's speed, apart from the paused nodes, so both have to be
  // checked.
  EXPECT_EQ(game->getWorld()->getSpeed(), 0);
  EXPECT_EQ(env.audio->musicState(), State::Paused);
  EXPECT_EQ(env.audio->effectState(effect), State::Paused);

  // The per-frame call waits: the hero stops turning.
  ASSERT_TRUE(game->getMainCharObj() && game->getMainCharObj()->getMBody());
  // The hero turns by 180 degrees a second with nothing absorbed, so one second of running play
  // would show clearly. The comparison is exact because a held frame must add nothing.
  const float turned = game->getMainCharObj()->getMBody()->getRotation();
  env.h.stepSeconds(1);
  EXPECT_EQ(game->getMainCharObj()->getMBody()->getRotation(), turned);
}

TEST(NomGamePauseTest, TheMusicSwitchTurnsOnAtTheMaximumBackgroundVolume) {
  PauseEnv env;
  NomGameScene* game = env.play();
  ASSERT_TRUE(game);
  // Set before the pause tap, because the switch takes its look from the setting when the menu
  // opens: opacity 100 for off, 255 for on.
  kite::Settings::shared().setBoolForKey(PauseMenu::kMusicOnKey, false);
  env.h.tap(kPause);
  kite::Node* music = game->getPauseMenu()->getChildByTag(PauseMenu::kMusicTag);
  ASSERT_TRUE(music);
  EXPECT_EQ(music->getOpacity(), 100);
  env.h.tap(kMusic);
  EXPECT_TRUE(kite::Settings::shared().getBoolForKey(PauseMenu::kMusicOnKey, false));
  EXPECT_EQ(music->getOpacity(), 255);
  EXPECT_FLOAT_EQ(kite::Audio::shared().getBackgroundMusicVolume(),
                  QFHelper::getInstance()->getMaxBackgroundVolume());
  // The fixed number stands beside the helper's value, so a change inside the helper is noticed
  // too.
  EXPECT_FLOAT_EQ(kite::Audio::shared().getBackgroundMusicVolume(), 0.1f);
  // Turning the switch on sets the volume and the stored setting, while the music itself waits for
  // continue.
  EXPECT_EQ(env.audio->musicState(), State::Paused);
}

TEST(NomGamePauseTest, TheSoundSwitchTwiceResumesThePausedEffectsAt0Point4) {
  PauseEnv env;
  NomGameScene* game = env.play();
  ASSERT_TRUE(game);
  const unsigned effect = kite::Audio::shared().playEffect("yello_crash.mp3");
  env.h.tap(kPause);
  // The sound starts switched on, so the first tap turns it off and the second turns it on again.
  // Only the second leads to the state checked below.
  env.h.tap(kSound);
  env.h.tap(kSound);
  EXPECT_TRUE(kite::Settings::shared().getBoolForKey(PauseMenu::kSoundOnKey, false));
  EXPECT_EQ(game->getPauseMenu()->getChildByTag(PauseMenu::kSoundTag)->getOpacity(), 255);
  EXPECT_FLOAT_EQ(kite::Audio::shared().getEffectsVolume(), 0.4f);
  // Unlike the music, the effect plays again while the menu is still open.
  EXPECT_EQ(env.audio->effectState(effect), State::Playing);
}

TEST(NomGamePauseTest, ContinueGoesOnWhereThePlayStopped) {
  PauseEnv env;
  NomGameScene* game = env.play();
  ASSERT_TRUE(game);
  const unsigned effect = kite::Audio::shared().playEffect("yello_crash.mp3");
  env.h.tap(kPause);
  // Continue makes the scene let go of the menu. This reference keeps it alive so that its parent
  // can still be read.
  kite::RefPtr<kite::Node> menu = game->getPauseMenu();
  const float turned = game->getMainCharObj()->getMBody()->getRotation();
  env.h.tap(kContinue);
  EXPECT_FALSE(game->getPauseDim());
  EXPECT_FALSE(game->getPauseMenu());
  EXPECT_FALSE(menu->getParent());
  EXPECT_FALSE(game->isPaused());
  EXPECT_FALSE(game->getGamePlayNode()->isPaused());
  EXPECT_FALSE(game->getPauseButton()->isPaused());
  EXPECT_EQ(game->getWorld()->getSpeed(), 1);
  EXPECT_EQ(env.audio->musicState(), State::Playing);
  // Continue brings back the music only; an effect that was paused with the play stays paused.
  EXPECT_EQ(env.audio->effectState(effect), State::Paused);
  // Half a second at the base speed is about 90 degrees, well short of a full turn, so the angle
  // has to differ from the one kept.
  env.h.stepSeconds(0.5);
  EXPECT_NE(game->getMainCharObj()->getMBody()->getRotation(), turned);

  // It opens again.
  env.h.tap(kPause);
  EXPECT_TRUE(game->getPauseMenu());
}

TEST(NomGamePauseTest, HomeLeavesForANewSceneWithoutResumingTheSound) {
  PauseEnv env;
  NomGameScene* game = env.play();
  ASSERT_TRUE(game);
  const unsigned effect = kite::Audio::shared().playEffect("yello_crash.mp3");
  // Kept for comparison only. The old scene may be gone after the change, so the pointer is not
  // followed.
  kite::Scene* before = kite::SceneManager::shared().getRunningScene();
  env.h.tap(kPause);
  // Cleared after the pause, so the record holds only the calls made from the home tap on.
  env.audio->clear();
  env.h.tap(kHome);
  kite::SceneManager& sm = kite::SceneManager::shared();
  EXPECT_TRUE(sm.isInTransition());
  ASSERT_NE(sm.getRunningScene(), before);
  // The game layer is the first child of its scene. The cast gives null if another kind of scene
  // was opened.
  auto* next = dynamic_cast<NomGameScene*>(sm.getRunningScene()->getChildren().at(0));
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->getIsPlaying());
  // Gives the transition time to run, so a resume made late by either scene would be recorded as
  // well.
  env.h.stepSeconds(0.5);
  EXPECT_TRUE(env.audio->callsNamed("resumeMusic").empty());
  EXPECT_TRUE(env.audio->callsNamed("resumeAllEffects").empty());
  EXPECT_EQ(env.audio->effectState(effect), State::Paused);
}

}  // namespace
