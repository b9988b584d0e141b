// Story dialogs, tutorial words and hints of the play layer: the panel, its
// lines and marker with their layout, fonts and timing; taps through a
// dialog to its end, the ending story on the last level, the retry that
// hides the first dialog, a tap or a line during the fade-out; the tutorial
// word's slides and delays; the hint's overlay, back button and return;
// the nearest node; and the studio edition's tutorial line after a death.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWBlock.h"
#include "EWGame.h"
#include "EWHero.h"
#include "EWOverAnimationLayer.h"
#include "kite/Actions.h"
#include "kite/Label.h"
#include "kite/Platform.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using play_test::block;
using play_test::childOfType;
using play_test::LevelEnv;

// The 480 x 320 visible area: centre (240, 160), right edge x 480.
const kite::Vec2 kLineRest(240, 80);
const kite::Vec2 kWordRest(240, 65);
const kite::Vec2 kBackPos(240, 120);

// French translations of a dialog key and of the word after a dialog.
const char* const kStrings = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>translations</key><array>
<dict><key>key</key><string>LINE_ONE</string><key>translations</key>
<dict><key>fr</key><string>Le vent souffle.</string></dict></dict>
<dict><key>key</key><string>Tap and match the shape of next step to guide her.</string>
<key>translations</key><dict><key>fr</key><string>Touchez la forme.</string></dict></dict>
</array></dict></plist>
)";

struct DialogEnv : LevelEnv {
  EWGame* game = nullptr;

  // A level of three blocks and a plain node tagged 7 at (100, -60); the
  // level list has `levels` entries and the current level is the first.
  void start(int levels = 2) {
    useLevelCount(levels);
    h.writeResource("Strings.plist", kStrings);
    game = play({block(-60, 0, "1"), block(0, 0, "2"), block(60, 0, "1", EWBlock::kTagGoal),
                 R"({"kind":"node","tag":7,"position":[100,-60]})"});
  }
  kite::Label* line() const {
    kite::Node* panel = game->getDialogNode();
    return panel ? panel->getChildByTag<kite::Label>(EWGame::kTagDialogLine) : nullptr;
  }
  void tapPanel() { h.tap(kite::Vec2(240, 200)); }
};

TEST(EWGameDialogsTest, FirstLineLayoutAndTheMarkerAfterOneSecond) {
  DialogEnv env;
  kite::Platform::setCurrentLanguage(kite::LanguageType::French);
  env.start();
  EWGame* game = env.game;
  game->setDialogs({"LINE_ONE", "two"});
  game->showDialog("LINE_ONE", false);

  kite::Node* panel = game->getDialogNode();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->getParent(), game);
  EXPECT_EQ(panel->getLocalZOrder(), EWGame::kDialogDepth);
  EXPECT_EQ(EWGame::kDialogDepth, 80);
  EXPECT_TRUE(panel->isCascadeOpacityEnabled());
  EXPECT_FALSE(game->getInGameUI()->isVisible());

  kite::Label* line = env.line();
  ASSERT_TRUE(line);
  EXPECT_EQ(EWGame::kTagDialogLine, 99223);
  EXPECT_EQ(line->getString(), "Le vent souffle.");  // through the translations
  EXPECT_EQ(line->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(line->getTTFConfig().fontSize, 20);
  EXPECT_EQ(line->getDimensions(), kite::Size(288, 128));
  EXPECT_EQ(line->getHorizontalAlignment(), kite::TextHAlignment::Center);
  EXPECT_EQ(line->getVerticalAlignment(), kite::TextVAlignment::Center);
  EXPECT_EQ(line->getLocalZOrder(), 80);
  EXPECT_EQ(line->getPosition(), kite::Vec2(210, 80));
  EXPECT_EQ(line->getOpacity(), 0);
  env.h.stepSeconds(0.32);
  EXPECT_EQ(line->getPosition(), kLineRest);
  EXPECT_EQ(line->getOpacity(), 255);

  kite::Sprite* marker = game->getDialogMarker();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->getParent(), panel);
  EXPECT_EQ(marker->getTexture(), kite::TextureCache::shared().addImage("wisp_dialog.png"));
  EXPECT_EQ(marker->getScaleX(), -1);
  EXPECT_EQ(marker->getScaleY(), 1);
  EXPECT_EQ(marker->getAnchorPoint(), kite::Vec2(0.5f, 0.5f));
  EXPECT_EQ(marker->getPosition(), kite::Vec2(440, 40));
  EXPECT_TRUE(marker->isCascadeOpacityEnabled());
  env.h.stepSeconds(0.6);  // 0.92 s in
  EXPECT_FALSE(marker->isVisible());
  env.tapPanel();  // too early: the marker is not shown
  EXPECT_EQ(game->getDialogIndex(), 0);
  env.h.stepSeconds(0.1);  // 1.05 s in: shown, fading in over 0.3 s
  EXPECT_TRUE(marker->isVisible());
  EXPECT_LT(marker->getOpacity(), 100);
  env.h.stepSeconds(1.25);  // then pulsing: down to 150 in 1 s, up again in 1 s
  EXPECT_NEAR(marker->getOpacity(), 150, 3);
  env.h.stepSeconds(1.0);
  EXPECT_NEAR(marker->getOpacity(), 255, 3);
  kite::Platform::setCurrentLanguage(kite::LanguageType::English);
}

TEST(EWGameDialogsTest, TapsReadTheDialogThroughToTheTutorialWord) {
  DialogEnv env;
  kite::Platform::setCurrentLanguage(kite::LanguageType::French);
  env.start();
  EWGame* game = env.game;
  game->setDialogs({"LINE_ONE", "two"});
  game->showDialog("LINE_ONE", false);
  env.h.stepSeconds(1.4);
  // Kept so that its removal can be seen.
  kite::RefPtr<kite::Label> first(env.line());
  env.tapPanel();
  EXPECT_TRUE(env.h.log().contains("touch dialog"));
  EXPECT_EQ(game->getDialogIndex(), 1);
  // The first line slides out to the right; the second comes in after 0.6 s.
  kite::Label* second = env.line();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first.get());
  EXPECT_EQ(second->getString(), "two");
  EXPECT_EQ(first->getTag(), 0);
  env.h.stepSeconds(0.55);
  EXPECT_EQ(second->getOpacity(), 0);
  EXPECT_EQ(first->getParent(), nullptr);
  env.h.stepSeconds(0.4);
  EXPECT_EQ(second->getPosition(), kLineRest);
  // The marker comes back 1.6 s after a later line.
  env.tapPanel();
  EXPECT_EQ(game->getDialogIndex(), 1);
  env.h.stepSeconds(0.7);  // 1.7 s after the tap
  EXPECT_TRUE(game->getDialogMarker()->isVisible());

  env.tapPanel();  // past the last line: the panel fades out for 0.4 s
  EXPECT_TRUE(game->getDialogs().empty());
  kite::Node* panel = game->getDialogNode();
  ASSERT_TRUE(panel);
  env.h.stepSeconds(0.35);
  EXPECT_GT(panel->getOpacity(), 0);
  EXPECT_FALSE(game->getInGameUI()->isVisible());
  env.h.stepSeconds(0.1);
  EXPECT_EQ(game->getDialogNode(), nullptr);
  EXPECT_EQ(game->getDialogMarker(), nullptr);
  EXPECT_TRUE(game->getInGameUI()->isVisible());
  env.h.stepSeconds(0.32);
  EXPECT_EQ(game->getInGameUI()->getOpacity(), 255);

  // The word after a dialog, 1.0 s after the tap, translated.
  env.h.stepSeconds(0.55);
  kite::Label* word = game->getTutWordLabel();
  ASSERT_TRUE(word);
  EXPECT_EQ(word->getString(), "Touchez la forme.");
  EXPECT_EQ(word->getPosition(), kWordRest);
  EXPECT_EQ(word->getOpacity(), 255);
  kite::Platform::setCurrentLanguage(kite::LanguageType::English);
}

TEST(EWGameDialogsTest, TapOrLineDuringTheFadeOut) {
  DialogEnv env;
  env.start();
  EWGame* game = env.game;
  game->setDialogs({"one"});
  game->showDialog("one", false);
  env.h.stepSeconds(1.4);
  env.tapPanel();
  env.h.stepSeconds(0.2);
  kite::Node* fading = game->getDialogNode();
  // A second tap while it fades hides it again: the fade starts over and
  // the word, made by the first tap, slides out and in 0.33 s later.
  env.tapPanel();
  EXPECT_EQ(game->getDialogIndex(), 2);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(game->getDialogNode(), fading);
  EXPECT_EQ(game->getTutWordLabel()->getOpacity(), 0);
  env.h.stepSeconds(0.15);
  EXPECT_EQ(game->getDialogNode(), nullptr);
  env.h.stepSeconds(0.25);
  EXPECT_EQ(game->getTutWordLabel()->getOpacity(), 255);
  EXPECT_EQ(game->getTutWordLabel()->getPosition(), kWordRest);
  EXPECT_EQ(env.h.log().count("tutorial word: \"" + std::string(EWGame::kTutAfterDialog) + "\""),
            1u);
  env.h.stepSeconds(1.0);

  // A line shown while the panel fades keeps the panel, at full opacity,
  // as a later line.
  game->setDialogs({"three"});
  game->setDialogIndex(0);
  game->showDialog("three", false);
  env.h.stepSeconds(1.4);
  env.tapPanel();
  env.h.stepSeconds(0.2);
  kite::Node* panel = game->getDialogNode();
  game->setDialogs({"four"});
  game->setDialogIndex(0);
  game->showDialog("four", false);
  EXPECT_EQ(panel->getOpacity(), 255);
  env.h.stepSeconds(1.0);
  EXPECT_EQ(game->getDialogNode(), panel);
  EXPECT_EQ(panel->getParent(), game);
  ASSERT_TRUE(env.line());
  EXPECT_EQ(env.line()->getString(), "four");
  EXPECT_EQ(env.line()->getOpacity(), 255);
  EXPECT_FALSE(game->getDialogMarker()->isVisible());  // 1.6 s for a later line
  env.h.stepSeconds(0.7);
  EXPECT_TRUE(game->getDialogMarker()->isVisible());
}

TEST(EWGameDialogsTest, RetryHidesTheFirstDialogOnly) {
  DialogEnv env;
  env.start();
  EWGame* game = env.game;
  game->setShouldHideFirstDialog(true);
  game->showDialog("one", false);
  EXPECT_EQ(game->getDialogNode(), nullptr);
  EXPECT_TRUE(game->getInGameUI()->isVisible());
  EXPECT_FALSE(game->getShouldHideFirstDialog());
  game->showDialog("two", false);
  ASSERT_TRUE(env.line());
  EXPECT_EQ(env.line()->getString(), "two");

  // The final line of the last level is shown whatever the flag.
  game->setShouldHideFirstDialog(true);
  game->showDialog("end", true);
  EXPECT_EQ(env.line()->getString(), "end");
  EXPECT_TRUE(game->getShouldHideFirstDialog());
}

TEST(EWGameDialogsTest, OnTheLastLevelADialogTapStartsTheEndingStory) {
  DialogEnv env;
  env.start(1);
  env.game->setDialogs({"one", "two"});
  env.game->showDialog("one", false);
  env.h.stepSeconds(1.4);
  env.tapPanel();
  kite::SceneManager& scenes = kite::SceneManager::shared();
  ASSERT_TRUE(scenes.isInTransition());
  EXPECT_TRUE(childOfType<EWOverAnimationLayer>(scenes.getRunningScene()));
  env.h.stepSeconds(0.18);
  EXPECT_TRUE(scenes.isInTransition());
  env.h.stepSeconds(0.05);
  EXPECT_FALSE(scenes.isInTransition());
}

TEST(EWGameDialogsTest, TutorialWordLayoutSlidesAndDelays) {
  DialogEnv env;
  env.start();
  EWGame* game = env.game;
  game->showTutWord("first");
  kite::Label* word = game->getTutWordLabel();
  ASSERT_TRUE(word);
  EXPECT_EQ(word->getParent(), game);
  EXPECT_EQ(word->getLocalZOrder(), EWGame::kTutWordDepth);
  EXPECT_EQ(EWGame::kTutWordDepth, 30);
  EXPECT_EQ(word->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(word->getTTFConfig().fontSize, 14);
  EXPECT_EQ(word->getDimensions(), kite::Size(336, 112));
  EXPECT_EQ(word->getHorizontalAlignment(), kite::TextHAlignment::Center);
  EXPECT_EQ(word->getOpacity(), 0);
  env.h.stepSeconds(0.98);
  EXPECT_EQ(word->getOpacity(), 0);
  env.h.stepSeconds(0.35);  // 1.0 s + 0.01 s + 0.3 s
  EXPECT_EQ(word->getString(), "first");
  EXPECT_EQ(word->getPosition(), kWordRest);
  EXPECT_EQ(word->getOpacity(), 255);

  // The next one slides the shown word out and comes in after 0.33 s.
  game->showTutWord("second");
  env.h.stepSeconds(0.3);
  EXPECT_EQ(word->getOpacity(), 0);
  EXPECT_EQ(word->getString(), "first");
  env.h.stepSeconds(0.35);
  EXPECT_EQ(word->getString(), "second");
  EXPECT_EQ(word->getPosition(), kWordRest);
  EXPECT_EQ(game->getTutWordLabel(), word);  // one label for the layer

  // After a death the word waits 1.0 s more.
  QFHelper::getInstance()->setSkipLevelOpen(true);
  game->showTutWord("third");
  env.h.stepSeconds(1.3);
  EXPECT_EQ(word->getString(), "second");
  env.h.stepSeconds(0.35);
  EXPECT_EQ(word->getString(), "third");
  QFHelper::getInstance()->setSkipLevelOpen(false);
}

TEST(EWGameDialogsTest, EmptyFirstWordMakesAnEmptyLabel) {
  DialogEnv env;
  env.start();
  env.game->showTutWord("");
  env.h.stepSeconds(1.4);
  ASSERT_TRUE(env.game->getTutWordLabel());
  EXPECT_EQ(env.game->getTutWordLabel()->getString(), "");
  EXPECT_EQ(env.game->getTutWordLabel()->getParent(), env.game);
}

TEST(EWGameDialogsTest, HintLiftsTheNodeAndPutsItBackAfterTheBackTap) {
  DialogEnv env;
  env.start();
  EWGame* game = env.game;
  kite::Node* level = game->getLevelNode();
  kite::Node* node = level->getChildByTag(7);
  ASSERT_TRUE(node);
  node->setLocalZOrder(4);
  // An action of the node lives through the hint: it moves without cleanup.
  node->runAction(kite::RepeatForever::create(kite::RotateBy::create(1, 10)));
  const kite::Vec2 world = level->convertToWorldSpace(node->getPosition());
  game->setTapSeq("12");
  game->hintNode(7);

  EXPECT_EQ(game->getTapSeq(), "");
  EXPECT_FALSE(game->getCanInteractGame());
  // Kept so that its removal can be seen.
  kite::RefPtr<kite::Node> overlay(game->getHintOverlay());
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->getLocalZOrder(), 108);
  ASSERT_EQ(overlay->getChildren().size(), 3u);
  auto* dim = dynamic_cast<kite::LayerColor*>(overlay->getChildren().at(0));
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->getColor(), kite::Color3B(0, 0, 0));
  EXPECT_EQ(dim->getOpacity(), 100);
  EXPECT_EQ(dim->getContentSize(), kite::Size(480, 320));
  EXPECT_EQ(overlay->getChildren().at(1), node);
  EXPECT_EQ(node->getPosition(), overlay->convertToNodeSpace(world));
  auto* back = dynamic_cast<kite::Sprite*>(overlay->getChildren().at(2));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getTexture(), kite::TextureCache::shared().addImage("wisp_back.png"));
  EXPECT_EQ(back->getAnchorPoint(), kite::Vec2(0.5f, 0));
  EXPECT_EQ(back->getPosition(), kBackPos);
  EXPECT_EQ(back->getScaleX(), 0);

  env.h.stepSeconds(0.72);
  EXPECT_EQ(node->getPosition(), kite::Vec2(240, 160));
  env.h.stepSeconds(0.2);
  EXPECT_FLOAT_EQ(node->getScaleX(), 1.3f);
  // The back button pops in from 1.6 s to 2.4 s; a tap on it before then,
  // or anywhere else, does nothing.
  env.h.stepSeconds(1.3);  // 2.2 s in
  env.h.tap(kBackPos + kite::Vec2(0, 10));
  EXPECT_FALSE(game->getCanInteractGame());
  env.h.stepSeconds(0.3);
  EXPECT_EQ(back->getScaleX(), -1);
  EXPECT_EQ(back->getScaleY(), 1);
  env.h.tap(kite::Vec2(60, 280));
  EXPECT_FALSE(game->getCanInteractGame());

  env.h.tap(kBackPos + kite::Vec2(0, 10));
  EXPECT_TRUE(game->getCanInteractGame());
  // It returns to where its place in the level is at the tap.
  const kite::Vec2 home =
      overlay->convertToNodeSpace(level->convertToWorldSpace(kite::Vec2(100, -60)));
  env.h.stepSeconds(0.32);
  EXPECT_EQ(back->getScaleX(), 0);
  env.h.stepSeconds(0.52);  // 0.3 s delay, 0.5 s scale
  EXPECT_FLOAT_EQ(node->getScaleX(), 1);
  EXPECT_NEAR(node->getPositionX(), home.x, 0.5f);
  EXPECT_NEAR(node->getPositionY(), home.y, 0.5f);
  EXPECT_EQ(node->getParent(), overlay.get());
  env.h.stepSeconds(0.4);  // 1.2 s after the tap
  EXPECT_EQ(node->getParent(), level);
  EXPECT_EQ(node->getLocalZOrder(), 4);
  EXPECT_EQ(node->getPosition(), kite::Vec2(100, -60));
  EXPECT_EQ(overlay->getParent(), nullptr);
  EXPECT_EQ(game->getHintOverlay(), nullptr);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST(EWGameDialogsTest, BackTapRestoresInputOnlyForALivingHeroineInAGameNotOver) {
  struct Case {
    const char* what;
    bool dead;
    bool over;
    bool expected;
  };
  const Case cases[] = {{"alive", false, false, true},
                        {"dead", true, false, false},
                        {"game over", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogEnv env;
    env.start();
    env.game->hintNode(7);
    env.game->getHero()->setIsDead(c.dead);
    env.game->setIsGameOver(c.over);
    env.h.stepSeconds(2.5);
    env.h.tap(kBackPos + kite::Vec2(0, 10));
    EXPECT_EQ(env.game->getCanInteractGame(), c.expected);
  }
}

TEST(EWGameDialogsTest, HintOfAMissingTagDoesNothing) {
  DialogEnv env;
  env.start();
  env.game->setTapSeq("1");
  env.game->hintNode(4242);
  EXPECT_TRUE(env.h.log().contains("hintNode(4242)"));
  EXPECT_EQ(env.game->getHintOverlay(), nullptr);
  EXPECT_EQ(env.game->getTapSeq(), "1");
  EXPECT_TRUE(env.game->getCanInteractGame());
}

TEST(EWGameDialogsTest, NearestNodeWithinThirty) {
  struct Case {
    const char* what;
    kite::Vec2 point;
    int expected;  // child index, -1 for none
  };
  // Children: blocks at (-60, 0), (0, 0), (60, 0), the node at (100, -60).
  const Case cases[] = {
      {"on a block", {0, 0}, 1},
      {"29.9 away", {29.9f, 0}, 1},
      {"30 away", {0, 30}, -1},
      {"exactly 30 from two blocks", {30, 0}, -1},
      {"nearer of two", {70, -5}, 2},
      {"the plain node", {100, -40}, 3},
      {"two at 10: the first in child order", {210, 0}, 4},
  };
  DialogEnv env;
  env.start();
  kite::Node* level = env.game->getLevelNode();
  for (float x : {200.0f, 220.0f}) {
    kite::Node* extra = kite::Node::create();
    extra->setPosition(x, 0);
    level->addChild(extra);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kite::Node* found = env.game->findNodeByPos(c.point);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : level->getChildren().at(c.expected));
  }
  level->removeAllChildren();
  EXPECT_EQ(env.game->findNodeByPos(kite::Vec2(0, 0)), nullptr);
}

TEST(EWGameDialogsTest, StudioEditionRetryShowsTheTutorialLineOnTheFirstTwoLevels) {
  struct Case {
    int level;
    bool word;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.level);
    LevelEnv env;
    env.useLevelCount(3);
    for (int i = 1; i <= 3; ++i)
      env.h.writeResource("level_" + std::to_string(i) + ".scene",
                          play_test::level({block(-60, 0, "1"), block(0, 0, "2")}));
    QFHelper::getInstance()->setQuillfenVersion(true);
    QFHelper::getInstance()->setSkipLevelOpen(true);
    play_test::PlayEnv::setLevel(c.level);
    env.h.runScene(EWGame::createScene());
    env.h.stepSeconds(1.5);
    EWGame* first = EWGame::getGame();
    first->getHero()->die();
    env.h.stepSeconds(0.45);
    EWGame* next = EWGame::getGame();
    ASSERT_NE(next, first);
    EXPECT_TRUE(next->getShouldHideFirstDialog());
    env.h.stepSeconds(1.4);
    kite::Label* word = next->getTutWordLabel();
    EXPECT_EQ(word != nullptr, c.word);
    if (word) {
      EXPECT_EQ(word->getString(), EWHero::kTutAfterDeath);
    }
  }
}

}  // namespace
