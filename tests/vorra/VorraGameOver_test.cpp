// Vorra's game over and menus: the shared panel as Vorra shows it (dim
// colour, label font and colour, best score, new-best stamp, messages and
// their order, buttons by platform, the pop-in), the panel's buttons and the
// pause menu with its switches and continue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameOverPanel.h"
#include "PauseMenu.h"
#include "VorraGameScene.h"
#include "VorraHammer.h"
#include "kite/Audio.h"
#include "kite/Label.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "vorra_fixture.h"

// Opens the real game-over panel and pause menu on a play layer in the harness, then reads back
// nodes, settings, audio calls and recorded bridge messages. OverScene builds the running layer,
// and a test writes a score through the probe before it opens the panel or asks for the share
// text. Button handlers are called directly, so no touch has to land on a button. Time advances
// when a test steps the harness: what is read straight after a call is the state before the
// animations run, and later reads sample them at chosen moments.
struct VorraGameSceneProbe {
  static void setScore(VorraGameScene* game, int score) { game->score = score; }
};

namespace {

using kite::Vec2;
using vorra_test::bridgeText;
using vorra_test::sentMessages;
using vorra_test::VorraEnv;

const kite::Color3B kGreen(140, 191, 94);

// The environment is declared first, so it is built before the scene that needs its resources and
// destroyed after the other members. The scene and layer pointers are plain observers and own
// nothing.
struct OverScene {
  explicit OverScene(testing_support::HarnessOptions options = vorra_test::portrait())
      : env(options) {
    scene = VorraGameScene::createScene();
    env.h.runScene(scene);
    game = vorra_test::findNode<VorraGameScene>(scene);
    // Building the layer already sends a message that hides the banner. Dropping it here lets the
    // tests compare the whole record with what their own steps send.
    kite::PlatformChannel::shared().clearRecord();
  }
  // The score has to be written first, because the panel takes its score text and its new-best
  // decision from it while it is being opened.
  void gameOverWith(int score) {
    VorraGameSceneProbe::setScore(game, score);
    game->showGameOver();
  }
  // Null until the panel has been opened. The helpers below dereference it, so they need
  // gameOverWith() first.
  kite::Node* panel() const { return game->getGameOverPanel(); }
  kite::Node* child(int tag) const { return panel()->getChildByTag(tag); }
  // The rebuilt score and best labels, in that order (they lose their tags).
  std::vector<kite::Label*> labels() const {
    std::vector<kite::Label*> found;
    for (kite::Node* node : panel()->getChildren())
      if (auto* label = dynamic_cast<kite::Label*>(node)) found.push_back(label);
    return found;
  }
  // A missing or extra label gives a readable placeholder, so the comparison fails with a message
  // instead of indexing past the end.
  std::string bestText() const {
    const std::vector<kite::Label*> found = labels();
    return found.size() == 2 ? found[1]->getString() : "(no best label)";
  }
  // The dim layer is a child of the play layer, not of the panel, and is recognised by its depth.
  // Null means that no child has that depth or that the first one found is not a colour layer.
  kite::LayerColor* dim() const {
    for (kite::Node* node : game->getChildren())
      if (node->getLocalZOrder() == GameOverPanel::kDimDepth)
        return dynamic_cast<kite::LayerColor*>(node);
    return nullptr;
  }

  VorraEnv env;
  kite::Scene* scene = nullptr;
  VorraGameScene* game = nullptr;
};

TEST(VorraGameOver, ThePanelDimsInVorrasColourAndShowsScoreAndBestInGreen) {
  OverScene s;
  // The stored best must be in place before the panel opens. With 12 against 40 it stays 40, so
  // the two labels differ and their order can be checked.
  kite::Settings::shared().setIntegerForKey(PauseMenu::kBestKey, 40);
  s.gameOverWith(12);
  ASSERT_NE(s.panel(), nullptr);
  kite::LayerColor* dim = s.dim();
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->getColor(), kite::Color3B(29, 17, 40));
  EXPECT_EQ(dim->getOpacity(), 0);
  EXPECT_EQ(s.panel()->getLocalZOrder(), 101);
  EXPECT_EQ(s.panel()->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // The panel starts with its centre at 852 x 1.5 = 1278, above the top edge at 852, and by 0.4 s
  // has come down to the middle at 426.
  EXPECT_EQ(s.panel()->getPosition(), Vec2(240, 852 * 1.5f));
  EXPECT_EQ(s.child(GameOverPanel::kRemovedTag), nullptr);
  const std::vector<kite::Label*> labels = s.labels();
  ASSERT_EQ(labels.size(), 2u);
  for (kite::Label* label : labels) {
    EXPECT_NE(label->getTTFConfig().fontFilePath.find("ws.ttf"), std::string::npos);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 30);
    EXPECT_EQ(label->getTextColor(), kite::Color4B(kGreen, 255));
  }
  EXPECT_EQ(labels[0]->getString(), "12");
  EXPECT_EQ(labels[1]->getString(), "40");
  s.env.h.stepSeconds(0.4);
  EXPECT_EQ(dim->getOpacity(), 150);
  EXPECT_EQ(s.panel()->getPosition(), Vec2(240, 426));
}

TEST(VorraGameOver, ANewBestIsStoredReportedAndStampedOthersAreNot) {
  const struct {
    const char* name;
    bool stored;
    int best, score;
    bool newBest;
  } cases[] = {{"higher", true, 5, 9, true},
               {"equal", true, 9, 9, false},
               {"lower", true, 9, 3, false},
               {"first play, 0", false, 0, 0, false},
               {"first play, 4", false, 0, 4, true}};
  // The first-play cases expect no stored best although earlier cases stored one, so they depend
  // on each new OverScene starting with empty settings.
  for (const auto& c : cases) {
    OverScene s;
    if (c.stored) kite::Settings::shared().setIntegerForKey(PauseMenu::kBestKey, c.best);
    s.gameOverWith(c.score);
    const int best = c.newBest ? c.score : c.best;
    // The default of -1 tells a missing key from a stored 0. In "first play, 0" the score does not
    // beat the implied best of 0, so nothing may be written and -1 comes back.
    EXPECT_EQ(kite::Settings::shared().getIntegerForKey(PauseMenu::kBestKey, -1),
              c.stored || c.newBest ? best : -1)
        << c.name;
    EXPECT_EQ(s.bestText(), std::to_string(best)) << c.name;
    const std::string report =
        c.newBest ? bridgeText("reportScore", "{\"best\":\"" + std::to_string(c.score) + "\"}")
                  : bridgeText("reportScore", "{}");
    // The whole list is compared, so order counts as well: the banner is shown before the score is
    // reported. Without a new best the report is still sent, but empty.
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{bridgeText("showBanner"), report}))
        << c.name;
    kite::Node* stamp = s.child(GameOverPanel::kNewBestStampTag);
    ASSERT_NE(stamp, nullptr) << c.name;
    EXPECT_EQ(stamp->isVisible(), c.newBest) << c.name;
    // One second later the full-screen advertisement is asked for, alone.
    s.env.h.stepSeconds(0.98);
    EXPECT_EQ(sentMessages().size(), 2u) << c.name;
    s.env.h.stepSeconds(0.04);
    ASSERT_EQ(sentMessages().size(), 3u) << c.name;
    EXPECT_EQ(sentMessages()[2], bridgeText("showFullScreenAds")) << c.name;
  }
}

TEST(VorraGameOver, TheStampGrowsInAfterTheNewBest) {
  OverScene s;
  // No best is stored, so 3 counts as a new best and the stamp is shown. It is still transparent
  // at 1.6 s and complete at 2.0 s.
  s.gameOverWith(3);
  kite::Node* stamp = s.child(GameOverPanel::kNewBestStampTag);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->getOpacity(), 0);
  s.env.h.stepSeconds(1.6);
  EXPECT_EQ(stamp->getOpacity(), 0);
  s.env.h.stepSeconds(0.4);
  EXPECT_EQ(stamp->getOpacity(), 255);
  EXPECT_FLOAT_EQ(stamp->getScale(), 1);
}

TEST(VorraGameOver, ButtonsComeUpOneAfterAnotherAndTheRankButtonOnlyOffAndroid) {
  for (int os : {3, 1}) {
    OverScene s(vorra_test::portrait(os));
    s.gameOverWith(1);
    for (int tag : {GameOverPanel::kShareTag, GameOverPanel::kRankTag, GameOverPanel::kRateTag})
      EXPECT_EQ(s.child(tag)->getLocalZOrder(), 1) << tag;
    EXPECT_EQ(s.child(GameOverPanel::kRankTag)->isVisible(), os != 3) << os;
    const struct {
      int tag;
      double delay;
    } fades[] = {{GameOverPanel::kShareTag, 0.5},
                 {GameOverPanel::kRankTag, 0.7},
                 {GameOverPanel::kRateTag, 0.9},
                 {GameOverPanel::kReplayTag, 1.5}};
    for (const auto& f : fades) EXPECT_EQ(s.child(f.tag)->getOpacity(), 0) << f.tag;
    // Every child pops from scale 0, child i after i x 0.15 s.
    const auto& children = s.panel()->getChildren();
    // The checks below index child 2, so at least three children must exist.
    ASSERT_GE(children.size(), 3u);
    for (kite::Node* child : children) EXPECT_FLOAT_EQ(child->getScale(), 0);
    // At 0.3 s child 0 is at full size, while child 2 is due to start at 2 x 0.15 = 0.3 s and must
    // still be visibly smaller.
    s.env.h.stepSeconds(0.3);
    EXPECT_FLOAT_EQ(children.at(0)->getScale(), 1);
    EXPECT_LT(children.at(2)->getScale(), 0.99f);
    // This brings the total to 1.8 s, 0.3 s after the last fade begins at 1.5 s, so all four
    // buttons must be opaque.
    s.env.h.stepSeconds(1.5);
    for (const auto& f : fades) EXPECT_EQ(s.child(f.tag)->getOpacity(), 255) << f.tag;
  }
}

TEST(VorraGameOver, ReplayAndHomeStartANewPlaySceneHomeAlsoAsksForTheAdvertisement) {
  for (bool home : {false, true}) {
    OverScene s;
    s.gameOverWith(2);
    // Opening the panel has already sent messages of its own. Without clearing them the exact
    // comparison below would fail.
    kite::PlatformChannel::shared().clearRecord();
    if (home)
      s.game->backToHomeTapped(nullptr, kite::Control::EventType::TouchUpInside);
    else
      s.game->replayButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    EXPECT_EQ(sentMessages(), home ? std::vector<std::string>{bridgeText("showFullScreenAds")}
                                   : std::vector<std::string>{});
    // The new scene takes over on the next frame. From here on the old scene is compared by
    // address and no longer dereferenced.
    s.env.h.step();
    kite::Scene* next = kite::SceneManager::shared().getRunningScene();
    ASSERT_NE(next, s.scene);
    EXPECT_NE(vorra_test::findNode<VorraGameScene>(next), nullptr);
    // A second replacement set off by the same button would show up as a different running scene
    // by now.
    s.env.h.stepSeconds(0.3);
    EXPECT_EQ(kite::SceneManager::shared().getRunningScene(), next);
  }
}

TEST(VorraGameOver, ShareRateAndRankSendTheirMessages) {
  const struct {
    int os, language;
    std::string title, page;
  } cases[] = {
      {3, 0, "Vorra", "https://play.google.com/store/apps/details?id=com.quillfen.vorra"},
      {1, 0, "Vorra", "https://apps.apple.com/app/vorra/id0000000000"},
      {3, 1, "沃拉", "https://play.google.com/store/apps/details?id=com.quillfen.vorra"},
  };
  // The first and third cases share a store page and differ in title, the first two the other way
  // round, so language and platform are checked independently.
  for (const auto& c : cases) {
    OverScene s(vorra_test::portrait(c.os, c.language));
    VorraGameSceneProbe::setScore(s.game, 17);
    const std::string pattern =
        QFHelper::getInstance()->localizedString(VorraGameScene::kShareTextKey);
    // Without the placeholder in the translated pattern the score could not appear in the text.
    ASSERT_NE(pattern.find("%d"), std::string::npos);
    const std::string text = s.game->shareText();
    EXPECT_NE(text.find("17"), std::string::npos) << text;
    EXPECT_NE(text.find(c.title), std::string::npos) << text;
    EXPECT_NE(text.find(c.page), std::string::npos) << text;
    s.game->shareButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    s.game->rateButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    s.game->rankButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    // The panel was never opened here, so the three button messages are the whole record.
    ASSERT_EQ(sentMessages().size(), 3u);
    EXPECT_NE(sentMessages()[0].find("\"calling_method_name\":\"popShare\""), std::string::npos);
    EXPECT_NE(sentMessages()[0].find("\"word\""), std::string::npos);
    EXPECT_EQ(sentMessages()[1], bridgeText("popRate"));
    EXPECT_EQ(sentMessages()[2], bridgeText("popRank"));
  }
}

TEST(VorraGameOver, TheShareTextIsEnglishWhereNoTranslationDiffers) {
  OverScene s;
  VorraGameSceneProbe::setScore(s.game, 8);
  EXPECT_EQ(s.game->shareText(),
            "I get 8 pts in #Vorra# Download NOW:"
            "https://play.google.com/store/apps/details?id=com.quillfen.vorra");
}

TEST(VorraGameOver, ThePauseMenuFreezesThePlayAndContinueResumesIt) {
  OverScene s;
  // Play has to be started first. A bird still waiting for its first tap stands still anyway, and
  // the freeze check would prove nothing.
  s.env.h.tap(Vec2(10, 10));
  s.env.h.stepSeconds(0.2);
  s.game->pauseButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  ASSERT_NE(s.game->getPauseMenu(), nullptr);
  ASSERT_NE(s.game->getPauseDim(), nullptr);
  EXPECT_EQ(s.game->getPauseDim()->getLocalZOrder(), 90);
  EXPECT_EQ(s.game->getPauseDim()->getOpacity(), 150);
  EXPECT_EQ(s.game->getPauseMenu()->getLocalZOrder(), 91);
  EXPECT_EQ(s.game->getPauseMenu()->getPosition(), Vec2(240, 426));
  EXPECT_FALSE(s.env.audio->callsNamed("pauseMusic").empty());
  // Both values are taken after pausing, so 0.5 s of stepping must leave them exactly as they are.
  const Vec2 at = s.game->getBird()->getPosition();
  const float sway = s.game->getHammers().at(0)->getLeftHammer()->getRotation();
  s.env.h.stepSeconds(0.5);
  EXPECT_EQ(s.game->getBird()->getPosition(), at);
  EXPECT_FLOAT_EQ(s.game->getHammers().at(0)->getLeftHammer()->getRotation(), sway);

  s.game->continueButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(s.game->getPauseMenu(), nullptr);
  EXPECT_EQ(s.game->getPauseDim(), nullptr);
  EXPECT_FALSE(s.env.audio->callsNamed("resumeMusic").empty());
  // Two frames are enough for the bird to leave the spot where it was frozen.
  s.env.h.step(2);
  EXPECT_NE(s.game->getBird()->getPosition(), at);
}

TEST(VorraGameOver, TheSwitchesUseVorrasOwnVolumes) {
  OverScene s;
  s.game->pauseButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  kite::Node* menu = s.game->getPauseMenu();
  ASSERT_NE(menu, nullptr);
  kite::Node* music = menu->getChildByTag(PauseMenu::kMusicTag);
  kite::Node* sound = menu->getChildByTag(PauseMenu::kSoundTag);
  ASSERT_NE(music, nullptr);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(music->getOpacity(), 255);
  EXPECT_EQ(sound->getOpacity(), 255);
  kite::Audio& audio = kite::Audio::shared();
  // The switch itself is passed as the sender, and it is the node whose opacity must drop to 100
  // when off and return to 255 when on.
  s.game->musicButtonTapped(music, kite::Control::EventType::TouchUpInside);
  EXPECT_FALSE(PauseMenu::isMusicOn());
  EXPECT_EQ(music->getOpacity(), 100);
  EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0);
  s.game->musicButtonTapped(music, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(music->getOpacity(), 255);
  EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
  s.game->soundButtonTapped(sound, kite::Control::EventType::TouchUpInside);
  EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0);
  s.game->soundButtonTapped(sound, kite::Control::EventType::TouchUpInside);
  // Switching sound back on restores 0.4, while music returns to 1.0, so the two must not share
  // one volume.
  EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.4f);
  EXPECT_TRUE(PauseMenu::isSoundOn());
}

}  // namespace
