// The shared pause menu: what opening freezes and shows, the two switches
// and their stored settings, continue, the tagged buttons (and files that
// lack them), the shared best score and the shipped menu file's contract.
#include "PauseMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "QFHelper.h"
#include "kite/Actions.h"
#include "kite/Audio.h"
#include "kite/ControlButton.h"
#include "kite/FileUtils.h"
#include "kite/Physics.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Settings.h"

namespace {

using kite::Vec2;
using State = kite::RecordingAudioBackend::State;

// Four 40 x 40 buttons at (-50, 30), (50, 30), (-50, -30), (50, -30) of a
// root at the visible centre (240, 160), and a label with no tag.
const char* const kMenuFile = R"({"version": 1, "root": {"kind": "node", "children": [
  {"kind": "label", "text": "PAUSE", "fontSize": 10},
  {"kind": "button", "tag": 0, "preferredSize": [40, 40], "position": [-50, 30]},
  {"kind": "button", "tag": 1, "preferredSize": [40, 40], "position": [50, 30]},
  {"kind": "button", "tag": 2, "preferredSize": [40, 40], "position": [-50, -30]},
  {"kind": "button", "tag": 3, "preferredSize": [40, 40], "position": [50, -30]}]}})";
// Scene positions of the buttons: the root's (240, 160) plus each offset in the file, for example
// 240 - 50 = 190 and 160 + 30 = 190. Moving a button in the text above means changing these too.
const Vec2 kMusicAt(190, 190), kSoundAt(290, 190), kHomeAt(190, 130), kContinueAt(290, 130);

// A layer in a running physics scene, with a tree four levels deep below it.
struct PauseEnv {
  // The resource root and the recording backend are set before anything is read or played. The
  // music starts last, so each test begins with a track playing that the menu can pause.
  PauseEnv() {
    QFHelper::resetForTesting();
    kite::FileUtils::shared().setResourceRoot(h.resourceDir());
    audio = &kite::Audio::shared().useRecordingBackend();
    h.writeResource(std::string(PauseMenu::kFile) + ".scene", kMenuFile);
    scene = kite::Scene::createWithPhysics();
    layer = kite::Layer::create();
    scene->addChild(layer);
    kite::Node* parent = layer;
    // A reference to each array slot, so the loop fills levels while hanging every new node under
    // the one before: levels[0] is nearest the layer and levels[3] the deepest.
    for (kite::Node*& level : levels) {
      level = kite::Node::create();
      parent->addChild(level);
      parent = level;
    }
    h.runScene(scene);
    h.writeResource("music.mp3", "x");
    kite::Audio::shared().playBackgroundMusic("music.mp3", true);
  }
  // Runs before the members are destroyed, so the harness is still there, and leaves no shared
  // state for the next test.
  ~PauseEnv() { QFHelper::resetForTesting(); }

  // The reference in kept holds the menu for as long as the env lives or until the next call
  // replaces it; the pointer returned is for convenience.
  PauseMenu* menu(PauseMenu::Options options = PauseMenu::Options()) {
    PauseMenu* m = PauseMenu::create(layer, options);
    kept = m;
    return m;
  }
  // Handlers that only note which button was tapped and who sent it. They do none of the real
  // work, so a tap on continue leaves the menu open. The order of the four must match the fields
  // of Handlers.
  PauseMenu::Handlers counting() {
    auto count = [this](const char* which) {
      return [this, which](kite::Object* sender, kite::Control::EventType) {
        taps.push_back(which);
        senders.push_back(sender);
      };
    };
    return {count("music"), count("sound"), count("home"), count("continue")};
  }

  // Declared first and so destroyed last: the menu and the recorded lists go while the harness
  // still stands.
  testing_support::Harness h;
  kite::RecordingAudioBackend* audio = nullptr;
  kite::Scene* scene = nullptr;
  kite::Layer* layer = nullptr;
  kite::Node* levels[4] = {};
  kite::RefPtr<PauseMenu> kept;
  std::vector<std::string> taps;
  std::vector<kite::Object*> senders;
};

TEST(PauseMenuTest, OpeningDimsTheLayerAndShowsTheMenuAtTheCentre) {
  PauseEnv env;
  PauseMenu* menu = env.menu();
  ASSERT_TRUE(menu->open(env.counting()));
  ASSERT_TRUE(menu->isOpen());

  kite::LayerColor* dim = menu->getDim();
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->getParent(), env.layer);
  EXPECT_EQ(dim->getLocalZOrder(), 90);
  EXPECT_EQ(dim->getPosition(), Vec2(0, 0));
  EXPECT_EQ(dim->getOpacity(), 150);
  EXPECT_EQ(dim->getColor(), kite::Color3B(0, 0, 0));
  EXPECT_EQ(dim->getContentSize(), kite::Size(480, 320));

  kite::Node* root = menu->getMenu();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getParent(), env.layer);
  // One above the dim layer, so the menu is drawn over it and not darkened with the play.
  EXPECT_EQ(root->getLocalZOrder(), 91);
  EXPECT_EQ(root->getPosition(), Vec2(240, 160));
  for (int tag :
       {PauseMenu::kMusicTag, PauseMenu::kSoundTag, PauseMenu::kHomeTag, PauseMenu::kContinueTag}) {
    ASSERT_TRUE(menu->getButton(tag)) << tag;
    EXPECT_EQ(menu->getButton(tag)->getParent(), root);
  }
}

TEST(PauseMenuTest, OpeningFreezesTheWholeTreeTheLayerTheWorldAndTheMusic) {
  PauseEnv env;
  // An effect has to be playing already, or there would be nothing to see paused.
  const unsigned effect = kite::Audio::shared().playEffect("music.mp3");
  PauseMenu::Options options;
  options.world = env.scene->getPhysicsWorld();
  options.pauseEffects = true;
  ASSERT_TRUE(env.menu(options)->open(env.counting()));

  EXPECT_TRUE(env.layer->isPaused());
  // However deep: a node four levels down could otherwise still end the run.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(env.levels[i]->isPaused()) << "level " << i + 1;
  // Both hang under the paused layer but must keep running themselves, or the menu could not be
  // used.
  EXPECT_FALSE(env.kept->getDim()->isPaused());
  EXPECT_FALSE(env.kept->getMenu()->isPaused());
  EXPECT_EQ(env.scene->getPhysicsWorld()->getSpeed(), 0);
  EXPECT_EQ(env.audio->musicState(), State::Paused);
  EXPECT_EQ(env.audio->effectState(effect), State::Paused);
}

TEST(PauseMenuTest, WithoutFreezingOrWorldOnlyTheMusicPauses) {
  PauseEnv env;
  const unsigned effect = kite::Audio::shared().playEffect("music.mp3");
  // The second argument turns the freezing off. The default options name no world and leave
  // effects alone, so pausing the music is all that remains.
  ASSERT_TRUE(env.menu()->open(env.counting(), false));
  EXPECT_FALSE(env.layer->isPaused());
  for (kite::Node* level : env.levels) EXPECT_FALSE(level->isPaused());
  EXPECT_EQ(env.scene->getPhysicsWorld()->getSpeed(), 1);
  EXPECT_EQ(env.audio->musicState(), State::Paused);
  EXPECT_EQ(env.audio->effectState(effect), State::Playing);

  env.kept->close();
  EXPECT_FALSE(env.layer->isPaused());
  EXPECT_EQ(env.audio->musicState(), State::Playing);
}

TEST(PauseMenuTest, TheDimLayerTakesEveryTouchAndLogsIt) {
  PauseEnv env;
  int under = 0;
  // A clear layer under the play whose listener counts the touches that get through.
  kite::LayerColor* below = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), 480, 320);
  env.scene->addChild(below, -1);
  kite::TouchListener* listener = kite::TouchListener::create();
  // Counts the touch and then claims it by returning true.
  listener->onTouchBegan = [&under](kite::Touch*, kite::Event*) { return ++under, true; };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(listener, below);
  env.h.step();
  env.h.tap(Vec2(20, 300));
  // Shows that the listener works while the menu is closed. Without this, an unchanged count later
  // would prove nothing.
  ASSERT_EQ(under, 1);

  ASSERT_TRUE(env.menu()->open(env.counting()));
  env.h.log().clear();
  // Both points lie well away from the four buttons, so only the dim layer can take them.
  env.h.tap(Vec2(20, 300));
  env.h.tap(Vec2(460, 10));
  EXPECT_EQ(under, 1);
  EXPECT_EQ(env.h.log().count(PauseMenu::kTouchLog), 2u);
  EXPECT_TRUE(env.taps.empty());
}

TEST(PauseMenuTest, SwitchesOpenAtTheStoredStates) {
  struct Case {
    int music, sound;  // -1 absent, 0 off, 1 on
    int musicOpacity, soundOpacity;
  };
  const Case cases[] = {{-1, -1, 255, 255}, {0, 1, 100, 255}, {1, 0, 255, 100}, {0, 0, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.music << " " << c.sound);
    PauseEnv env;
    kite::Settings& settings = kite::Settings::shared();
    // Stored before the menu opens, because opening is when the switches take their look. An
    // absent key is left absent and must look the same as on.
    if (c.music >= 0) settings.setBoolForKey(PauseMenu::kMusicOnKey, c.music == 1);
    if (c.sound >= 0) settings.setBoolForKey(PauseMenu::kSoundOnKey, c.sound == 1);
    PauseMenu* menu = env.menu();
    ASSERT_TRUE(menu->open(env.counting()));
    EXPECT_EQ(menu->getButton(PauseMenu::kMusicTag)->getOpacity(), c.musicOpacity);
    EXPECT_EQ(menu->getButton(PauseMenu::kSoundTag)->getOpacity(), c.soundOpacity);
    EXPECT_EQ(menu->getButton(PauseMenu::kHomeTag)->getOpacity(), 255);
  }
}

TEST(PauseMenuTest, MusicSwitchStoresInvertedAndSetsTheVolumeWhileTheMusicStaysPaused) {
  PauseEnv env;
  kite::Settings::shared().setBoolForKey(PauseMenu::kMusicOnKey, false);
  PauseMenu::Options options;
  options.musicVolume = 0.1f;
  PauseMenu* menu = env.menu(options);
  ASSERT_TRUE(menu->open(env.counting()));
  kite::Control* music = menu->getButton(PauseMenu::kMusicTag);

  // Called directly, since the counting handlers would only record a tap. The setting starts as
  // off, so this first call turns the music on.
  menu->switchMusic(music);
  EXPECT_TRUE(kite::Settings::shared().getBoolForKey(PauseMenu::kMusicOnKey, false));
  EXPECT_EQ(music->getOpacity(), 255);
  EXPECT_FLOAT_EQ(kite::Audio::shared().getBackgroundMusicVolume(), 0.1f);
  // Switching on changes the volume only. The track stays paused until the menu closes.
  EXPECT_EQ(env.audio->musicState(), State::Paused);

  menu->switchMusic(music);
  EXPECT_FALSE(kite::Settings::shared().getBoolForKey(PauseMenu::kMusicOnKey, true));
  EXPECT_EQ(music->getOpacity(), 100);
  // Off means volume 0, not a stopped track, so switching on again needs nothing but the volume.
  EXPECT_FLOAT_EQ(kite::Audio::shared().getBackgroundMusicVolume(), 0);
  EXPECT_EQ(env.audio->musicState(), State::Paused);
}

TEST(PauseMenuTest, SoundSwitchTwiceRestoresTheSettingAndResumesEffectsWhenAsked) {
  for (bool resumes : {true, false}) {
    SCOPED_TRACE(resumes);
    PauseEnv env;
    const unsigned effect = kite::Audio::shared().playEffect("music.mp3");
    PauseMenu::Options options;
    options.effectsVolume = 0.4f;
    options.pauseEffects = true;
    options.soundSwitchResumesEffects = resumes;
    PauseMenu* menu = env.menu(options);
    ASSERT_TRUE(menu->open(env.counting()));
    kite::Control* sound = menu->getButton(PauseMenu::kSoundTag);

    // Nothing is stored yet, which counts as on, so the first call switches off and the second
    // brings the sound back.
    menu->switchSound(sound);
    EXPECT_FALSE(kite::Settings::shared().getBoolForKey(PauseMenu::kSoundOnKey, true));
    EXPECT_EQ(sound->getOpacity(), 100);
    EXPECT_FLOAT_EQ(kite::Audio::shared().getEffectsVolume(), 0);
    menu->switchSound(sound);
    EXPECT_TRUE(kite::Settings::shared().getBoolForKey(PauseMenu::kSoundOnKey, false));
    EXPECT_EQ(sound->getOpacity(), 255);
    EXPECT_FLOAT_EQ(kite::Audio::shared().getEffectsVolume(), 0.4f);
    // The effect was paused when the menu opened. The option alone decides whether switching the
    // sound back on also sets it playing.
    EXPECT_EQ(env.audio->effectState(effect), resumes ? State::Playing : State::Paused);
  }
}

TEST(PauseMenuTest, ContinueUndoesTheFreezeButLeavesEffectsPaused) {
  PauseEnv env;
  const unsigned effect = kite::Audio::shared().playEffect("music.mp3");
  int steps = 0;
  // An interval of 0 runs the callback once a frame, so steps counts the frames in which the layer
  // is active.
  env.layer->schedule([&steps](float) { ++steps; }, 0, "count");
  PauseMenu::Options options;
  options.world = env.scene->getPhysicsWorld();
  options.pauseEffects = true;
  PauseMenu* menu = env.menu(options);
  ASSERT_TRUE(menu->open(env.counting()));
  // Closing lets go of both nodes, and these references allow their parents to be checked
  // afterwards.
  kite::RefPtr<kite::Node> dim = menu->getDim(), root = menu->getMenu();
  env.h.step(3);
  EXPECT_EQ(steps, 0);

  menu->close();
  EXPECT_FALSE(menu->isOpen());
  EXPECT_FALSE(menu->getDim());
  EXPECT_FALSE(menu->getMenu());
  EXPECT_FALSE(dim->getParent());
  EXPECT_FALSE(root->getParent());
  EXPECT_FALSE(env.layer->isPaused());
  for (kite::Node* level : env.levels) EXPECT_FALSE(level->isPaused());
  EXPECT_EQ(env.scene->getPhysicsWorld()->getSpeed(), 1);
  EXPECT_EQ(env.audio->musicState(), State::Playing);
  EXPECT_EQ(env.audio->effectState(effect), State::Paused);
  // Two frames give exactly two calls: the three that passed under the menu are not made up for.
  env.h.step(2);
  EXPECT_EQ(steps, 2);

  menu->close();                            // closed already: nothing
  ASSERT_TRUE(menu->open(env.counting()));  // and it opens again
}

TEST(PauseMenuTest, NothingDeepInThePlayActsWhileOpen) {
  PauseEnv env;
  int fired = 0;
  // Put on the deepest node, so the action stays quiet only if the pause reaches all the way down.
  env.levels[3]->runAction(kite::Sequence::create(kite::DelayTime::create(0.1f),
                                                  kite::CallFunc::create([&fired] { ++fired; })));
  PauseMenu* menu = env.menu();
  ASSERT_TRUE(menu->open(env.counting()));
  // Five times the delay, so an action still running would certainly have fired.
  env.h.stepSeconds(0.5);
  EXPECT_EQ(fired, 0);
  menu->close();
  // No part of the 0.1 s was used up while paused, and 0.2 s covers the whole of it.
  env.h.stepSeconds(0.2);
  EXPECT_EQ(fired, 1);
}

TEST(PauseMenuTest, ContinueResumesOnlyWhatTheMenuPaused) {
  PauseEnv env;
  // Paused on its own before the menu opened (a circle held while the
  // colours are inverted): it stays paused after continue.
  env.levels[1]->pause();
  PauseMenu* menu = env.menu();
  ASSERT_TRUE(menu->open(env.counting()));
  // While the menu is open all four look alike, so the menu has to remember which nodes it paused
  // itself.
  for (kite::Node* level : env.levels) EXPECT_TRUE(level->isPaused());
  menu->close();
  EXPECT_FALSE(env.layer->isPaused());
  EXPECT_FALSE(env.levels[0]->isPaused());
  EXPECT_TRUE(env.levels[1]->isPaused());
  // Resuming goes node by node: levels 2 and 3 run again although level 1 above them stays paused.
  EXPECT_FALSE(env.levels[2]->isPaused());
  EXPECT_FALSE(env.levels[3]->isPaused());
}

TEST(PauseMenuTest, PausePlayGoesChildrenFirstAndSkipsWhatIsPausedAlready) {
  PauseEnv env;
  kite::Node* sibling = kite::Node::create();
  env.layer->addChild(sibling);
  env.levels[2]->pause();
  const PauseMenu::PausedPlay paused = PauseMenu::pausePlay(env.layer);
  // Each node comes after its children. levels[2] is left out because it was paused already, but
  // its child levels[3] is still visited; a paused node does not end the search.
  const std::vector<kite::Node*> expected = {env.levels[3], env.levels[1], env.levels[0], sibling};
  EXPECT_EQ(paused.below.raw(), expected);
  EXPECT_TRUE(paused.layer);
  EXPECT_TRUE(env.layer->isPaused());
  // Works from the record that pausePlay returned, so the two calls belong together, and a node
  // absent from the record is not touched.
  PauseMenu::resumePlay(env.layer, paused);
  for (kite::Node* node : expected) EXPECT_FALSE(node->isPaused());
  EXPECT_FALSE(env.layer->isPaused());
  EXPECT_TRUE(env.levels[2]->isPaused());
  // A null layer gives an empty record.
  EXPECT_TRUE(PauseMenu::pausePlay(nullptr).below.empty());
  // A layer paused already is left to whoever paused it.
  env.layer->pause();
  const PauseMenu::PausedPlay again = PauseMenu::pausePlay(env.layer);
  // The record keeps the layer's own state apart from the nodes below it. With the flag false,
  // resumePlay leaves the layer paused.
  EXPECT_FALSE(again.layer);
  PauseMenu::resumePlay(env.layer, again);
  EXPECT_TRUE(env.layer->isPaused());
}

TEST(PauseMenuTest, TappingTheButtonsRunsTheirHandlersWithTheButtonAsSender) {
  PauseEnv env;
  PauseMenu* menu = env.menu();
  ASSERT_TRUE(menu->open(env.counting()));
  // Refused without disturbing the menu already shown, whose buttons are then tapped.
  EXPECT_FALSE(menu->open(env.counting()));  // once at a time
  env.h.step();
  // All four taps arrive because the handlers only record, so neither home nor continue takes the
  // menu away in between.
  for (const Vec2& at : {kMusicAt, kSoundAt, kHomeAt, kContinueAt}) env.h.tap(at);
  EXPECT_EQ(env.taps, (std::vector<std::string>{"music", "sound", "home", "continue"}));
  ASSERT_EQ(env.senders.size(), 4u);
  EXPECT_EQ(env.senders[0], menu->getButton(PauseMenu::kMusicTag));
  EXPECT_EQ(env.senders[3], menu->getButton(PauseMenu::kContinueTag));
}

TEST(PauseMenuTest, AFileWithoutATaggedButtonLeavesThatButtonOut) {
  PauseEnv env;
  // No tag 1; tag 3 is a sprite.
  env.h.writeResource(std::string(PauseMenu::kFile) + ".scene",
                      R"({"root": {"kind": "node", "children": [
      {"kind": "button", "tag": 0, "preferredSize": [40, 40], "position": [-50, 30]},
      {"kind": "button", "tag": 2, "preferredSize": [40, 40], "position": [-50, -30]},
      {"kind": "sprite", "tag": 3, "contentSize": [40, 40], "position": [50, -30]}]}})");
  PauseMenu* menu = env.menu();
  // A missing button is logged but does not stop the menu from opening, and getButton then returns
  // null for its tag.
  ASSERT_TRUE(menu->open(env.counting()));
  EXPECT_TRUE(env.h.log().contains("has no button with tag 1 (sound switch)"));
  EXPECT_TRUE(env.h.log().contains("has no button with tag 3 (continue): that child is no button"));
  EXPECT_FALSE(menu->getButton(PauseMenu::kSoundTag));
  EXPECT_FALSE(menu->getButton(PauseMenu::kContinueTag));
  env.h.step();
  // The same four taps as with the full file; the two places without a button must produce
  // nothing.
  for (const Vec2& at : {kMusicAt, kSoundAt, kHomeAt, kContinueAt}) env.h.tap(at);
  EXPECT_EQ(env.taps, (std::vector<std::string>{"music", "home"}));
  menu->close();
  EXPECT_FALSE(env.layer->isPaused());
}

TEST(PauseMenuTest, AMissingFilePausesNothing) {
  PauseEnv env;
  // Points the search at a folder without the menu file, which the env wrote under its own
  // resource folder.
  kite::FileUtils::shared().setResourceRoot(kite::FileUtils::shared().getWritablePath());
  PauseMenu::Options options;
  options.world = env.scene->getPhysicsWorld();
  PauseMenu* menu = env.menu(options);
  EXPECT_FALSE(menu->open(env.counting()));
  EXPECT_TRUE(env.h.log().contains("\"kh_pause_menu\" could not be read"));
  EXPECT_FALSE(menu->isOpen());
  EXPECT_FALSE(env.layer->isPaused());
  // The one child is levels[0], so neither a dim layer nor a menu was left behind. A failed open
  // must leave the play running, since there would be no button to continue with.
  EXPECT_EQ(env.layer->getChildrenCount(), 1u);
  EXPECT_EQ(env.scene->getPhysicsWorld()->getSpeed(), 1);
  EXPECT_EQ(env.audio->musicState(), State::Playing);
}

TEST(PauseMenuTest, TheBestScoreIsStoredOnlyWhenBeaten) {
  struct Case {
    int stored;  // -1 absent
    int score;
    bool stores;
    int best;
  };
  // Only a strictly higher score is stored: 20 against 20 is not, and 0 does not beat an absent
  // best, which reads as 0.
  const Case cases[] = {{-1, 0, false, 0},
                        {-1, 3, true, 3},
                        {20, 20, false, 20},
                        {20, 24, true, 24},
                        {20, 7, false, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.score);
    // A new harness for each row, so that an absent best is really absent and not left from the
    // row before.
    testing_support::Harness h;
    if (c.stored >= 0) kite::Settings::shared().setIntegerForKey(PauseMenu::kBestKey, c.stored);
    EXPECT_EQ(PauseMenu::storedBest(), c.stored < 0 ? 0 : c.stored);
    EXPECT_EQ(PauseMenu::storeBestIfHigher(c.score), c.stores);
    EXPECT_EQ(PauseMenu::storedBest(), c.best);
  }
}

TEST(PauseMenuTest, SharedSettingsKeepTheirStoredNames) {
  // These are the keys of values already saved. Under a changed key an earlier setting or best
  // score would no longer be found, so the test holds the exact spelling.
  EXPECT_STREQ(PauseMenu::kMusicOnKey, "musicOn");
  EXPECT_STREQ(PauseMenu::kSoundOnKey, "soundOn");
  EXPECT_STREQ(PauseMenu::kBestKey, "bKey");
  EXPECT_STREQ(PauseMenu::kFile, "kh_pause_menu");
}

TEST(PauseMenuTest, TheShippedMenuFileHasItsFourButtons) {
  testing_support::Harness h;
  kite::FileUtils& files = kite::FileUtils::shared();
  // Reads the real resources here, not the text at the top, so a change to the menu file that
  // drops or retags a button is noticed.
  files.setResourceRoot(KITE_DEMO_RESOURCES);
  files.addSearchPath("publish");
  files.addResolutionDirectory("resources-iphonehd");
  kite::SceneReader reader;
  kite::RefPtr<kite::Node> root = reader.read(PauseMenu::kFile);
  ASSERT_TRUE(root);
  EXPECT_EQ(reader.getErrorCount(), 0u);
  for (int tag = 0; tag <= 3; ++tag) {
    // Looks only at direct children of the root and requires a real button; a sprite with the
    // right tag would give null and fail.
    auto* button = dynamic_cast<kite::ControlButton*>(root->getChildByTag(tag));
    ASSERT_TRUE(button) << tag;
    // Large enough for a finger.
    EXPECT_GE(button->getContentSize().width, 40) << tag;
    EXPECT_GE(button->getContentSize().height, 40) << tag;
  }
}

}  // namespace
