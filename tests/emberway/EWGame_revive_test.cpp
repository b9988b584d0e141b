// The revive offer after a death: when it is made, its layout, the video
// request and its reply (watched, not watched, late), and the revive itself:
// the dropped block put back, hazards near her switched off, the heroine on
// a block again with the darkness stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EWCrashingBoom.h"
#include "EWGame.h"
#include "EWGroundStab.h"
#include "EWHero.h"
#include "PlatformBridge.h"
#include "QFAlertView.h"
#include "QFButton.h"
#include "QFHelper.h"
#include "QFLoaderLibrary.h"
#include "QFTrigger.h"
#include "VisibleRect.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/Platform.h"
#include "kite/PlatformChannel.h"
#include "kite/Sprite.h"
#include "play_fixture.h"

namespace {

using play_test::block;
using play_test::PlayEnv;

// The two replies name the same method and differ in their parameters: a watched video carries
// watched as the string "1", not as a number or a boolean, while the unwatched reply below has no
// parameters object at all.
const char* const kWatched =
    R"({"calling_method_name":"showVideoAd","calling_method_params":{"watched":"1"}})";
const char* const kNotWatched = R"({"calling_method_name":"showVideoAd"})";

// Builds one child entry of the scene's JSON by joining strings. std::to_string writes 30 as
// 30.000000, which is still a valid JSON number; cls goes in unescaped, so it must hold no quotes
// or backslashes.
std::string hazard(const char* cls, float x, float y) {
  return std::string("{\"kind\": \"sprite\", \"class\": \"") + cls + "\", \"position\": [" +
         std::to_string(x) + ", " + std::to_string(y) + "]}";
}

// The text the trigger shows travels as a property of its entry, under the key QFTrigger defines.
// It is not escaped either, so plain words such as "near" are fine but a quote would break the
// JSON.
std::string trigger(const std::string& line, float x, float y) {
  return std::string(R"({"kind": "sprite", "class": "QFTrigger", "name": "t:showDialog,", )") +
         R"("position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(], "properties": [{"name": ")" + QFTrigger::kPropertyText +
         R"(", "type": "text", "value": ")" + line + R"("}]})";
}

// Level index `level` of 20: four blocks in a row, a crashing stone and a
// spike just behind the second block (below the heroine's way) and a stone
// 30 units ahead of it, then `more`. The hazards are held still and off, so
// that they never kill her; a test starts them when it needs them running.
struct ReviveEnv : PlayEnv {
  // The scene is written, and the level chosen, before createScene runs. The file number is one
  // above the index: level 2 is written as level_3.scene.
  explicit ReviveEnv(int level = 2, bool revive = true, const std::vector<std::string>& more = {}) {
    setupQFLoaderLibrary();
    useLevelCount(20);
    // The bridge is one shared object, so a showVideoAd handler left by an earlier environment
    // would upset the hasHandler checks of the next test.
    PlatformBridge::shared().reset();
    for (const char* sound : {"1.mp3", "2.mp3", "error1.mp3"}) h.writeResource(sound, "tone");
    std::vector<std::string> children = {block(0, 0, "1"),
                                         block(40, 0, "2"),
                                         block(80, 0, "1"),
                                         block(120, 0, "2", EWBlock::kTagGoal),
                                         hazard("EWCrashingBoom", 30, 5),
                                         hazard("EWGroundStab", 32, 8),
                                         hazard("EWCrashingBoom", 70, 25)};
    // Extras go after the seven fixed children. Blocks thus keep indexes 0 to 3, the hazards 4 to
    // 6, and the first extra is 7; the tests pick children by these numbers.
    children.insert(children.end(), more.begin(), more.end());
    h.writeResource("level_" + std::to_string(level + 1) + ".scene", play_test::level(children));
    QFHelper::getInstance()->setSkipLevelOpen(true);
    setLevel(level);
    h.runScene(EWGame::createScene());
    game = EWGame::getGame();
    game->setVideoReviveEnabled(revive);
    // Cancels the level's start of its hazards; a spike is on from the
    // start.
    for (kite::Node* child : game->getLevelNode()->getChildren()) {
      if (auto* stone = dynamic_cast<EWCrashingBoom*>(child)) {
        stone->stopAllActions();
        stone->setIsActive(false);
      } else if (auto* spike = dynamic_cast<EWGroundStab*>(child)) {
        spike->stopAllActions();
        spike->setIsActive(false);
      }
    }
    h.stepSeconds(1.5);
    hero = game->getHero();
    // Forgets whatever was sent while the level started, because a test compares the whole list of
    // sent messages with the single video request.
    kite::PlatformChannel::shared().clearRecord();
  }
  // The index is the place in the constructor's list of children, so putting a new entry before
  // the hazards or the extras shifts the numbers the tests pass in.
  kite::Node* levelChild(size_t i) const { return game->getLevelNode()->getChildren().at(i); }
  // One correct jump onto the second block; the darkness takes it 2 s
  // later, she falls and dies, and the offer follows 0.4 s after.
  void dieFromTheDarkness() {
    // Type 2 matches the second block, so this is a correct jump. The result is not checked here:
    // a test that depends on this way of dying should look for "die from drop" in the log. The
    // waits add up to 2.9 s for the collapse and the fall, then 0.45 s, just over the 0.4 s delay
    // of the offer.
    game->colorButtonTappedAsType(2);
    h.stepSeconds(2.0 + 0.2 + 0.6 + 0.1);
    h.stepSeconds(0.45);
  }
  void reply(const char* json) {
    // Hands the JSON over as if the platform had answered, then runs three frames so that its
    // effects can be seen by the checks that follow.
    kite::PlatformChannel::shared().deliverReply(json);
    h.step(3);
  }
  // Counts the alert nodes still attached to the game. This differs from getReviveAlert(), which
  // is already null once the offer is answered, while the node stays a child until its exit
  // animation ends; hence the 0.3 s waits before a count of 0 is expected.
  size_t alerts() const {
    size_t n = 0;
    for (kite::Node* child : game->getChildren())
      if (dynamic_cast<QFAlertView*>(child)) ++n;
    return n;
  }
  EWGame* game = nullptr;
  EWHero* hero = nullptr;
};

TEST(EWGameReviveTest, NoOfferOnLevel15WithoutTheSwitchOrAfterARevive) {
  const struct {
    int level;
    bool revive;
    // When set, one full revive is played before the death that is tested.
    bool used;
  } cases[] = {{14, true, false}, {2, false, false}, {2, true, true}};
  for (const auto& c : cases) {
    ReviveEnv env(c.level, c.revive);
    if (c.used) {
      // Opens the offer directly, with no death before it, so that the revive is spent while she
      // is alive and the die() further down is the first death of this case.
      env.game->showPreGameCompleteRelife();
      env.game->reviveTappedYes(nullptr, kite::Control::EventType::TouchUpInside);
      env.reply(kWatched);
      ASSERT_TRUE(env.game->getReviveUsed());
      env.h.stepSeconds(0.5);
    }
    env.hero->die();
    env.h.stepSeconds(0.45);
    // Having no alert is not enough: the failed page must also have come up exactly once, in the
    // time the offer would have needed to appear.
    EXPECT_FALSE(env.game->getReviveAlert()) << c.level;
    EXPECT_EQ(env.h.log().count("show game com"), 1u) << c.level;
    EXPECT_TRUE(env.game->getCompletePage());
  }
}

TEST(EWGameReviveTest, OfferLayoutByLanguage) {
  const struct {
    kite::LanguageType language;
    std::string text;
    std::string font;
  } cases[] = {
      {kite::LanguageType::English, "\nRevive immediately?\n Watch a short video and revive?",
       "ws.ttf"},
      {kite::LanguageType::Chinese, "\n原地复活? \n 看一个短视频即可原地复活!", "yh.ttf"},
  };
  for (const auto& c : cases) {
    ReviveEnv env;
    // Set after the level is built but before the death, so that it is in force when the offer is
    // created.
    kite::Platform::setCurrentLanguage(c.language);
    env.hero->die();
    env.h.stepSeconds(0.45 + 0.5);  // the offer has dropped in
    // Put back before the first check, since a failing ASSERT leaves the test at once and would
    // otherwise hand the changed language on to the tests that run later.
    kite::Platform::setCurrentLanguage(kite::LanguageType::English);
    QFAlertView* alert = env.game->getReviveAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->getParent(), env.game);
    EXPECT_EQ(alert->getLocalZOrder(), 500);
    EXPECT_FALSE(env.h.log().contains("show game com"));
    const kite::Size window = alert->getBgWindow()->getBoundingBox().size;
    EXPECT_NEAR(window.width, 0.6f * VisibleRect::right().x, 0.01);
    EXPECT_NEAR(window.height, 200, 0.01);
    QFButton* ok = play_test::childOfType<QFButton>(alert);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->getLocalZOrder(), 2);
    // The tap in the next test aims at the centre of the screen plus this same offset, so the two
    // have to change together.
    EXPECT_EQ(ok->getPosition(), kite::Vec2(0, -35));
    EXPECT_EQ(ok->getTitleForState(kite::Control::State::Normal), "OK");
    // The button keeps its title and font in both languages; the message's text and font are what
    // change.
    EXPECT_EQ(ok->getTitleTTFForState(kite::Control::State::Normal), "ws.ttf");
    EXPECT_FLOAT_EQ(ok->getTitleTTFSizeForState(kite::Control::State::Normal), 13);
    EXPECT_EQ(ok->getTitleColorForState(kite::Control::State::Normal), kite::Color3B(251, 234, 4));
    kite::Label* message = play_test::childOfType<kite::Label>(alert);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->getLocalZOrder(), 2);
    EXPECT_EQ(message->getString(), c.text);
    EXPECT_EQ(message->getTTFConfig().fontFilePath, c.font);
    EXPECT_FLOAT_EQ(message->getTTFConfig().fontSize, 15);
    EXPECT_EQ(message->getHorizontalAlignment(), kite::TextHAlignment::Center);
    EXPECT_EQ(message->getDimensions(), kite::Size(259, 140));
    EXPECT_EQ(message->getPosition(), kite::Vec2(0, 10));
  }
}

TEST(EWGameReviveTest, WatchedVideoPutsTheDroppedBlockBackAndHerOnIt) {
  ReviveEnv env;
  env.dieFromTheDarkness();
  ASSERT_TRUE(env.h.log().contains("die from drop"));
  EWBlock* dropped = env.game->getLastDropAndDieBlock();
  ASSERT_TRUE(dropped);
  ASSERT_TRUE(env.game->getReviveAlert());
  // OK, tapped once the offer has dropped in: the video is asked for with
  // no parameters and the offer stays.
  env.h.stepSeconds(0.5);
  // A real touch, where the other tests call reviveTappedYes themselves, so the link between the
  // button and its handler is covered here too.
  env.h.tap(VisibleRect::center() + kite::Vec2(0, -35));
  EXPECT_EQ(kite::PlatformChannel::shared().sent(),
            std::vector<std::string>{R"({"calling_method_name":"showVideoAd"})"});
  // The handler has to outlive the tap, as the answer comes later; the reply then removes it.
  EXPECT_TRUE(PlatformBridge::shared().hasHandler("showVideoAd"));
  EXPECT_EQ(env.alerts(), 1u);

  env.reply(kWatched);
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("showVideoAd"));
  EXPECT_FALSE(env.game->getReviveAlert());
  env.h.stepSeconds(0.3);  // its exit animation
  EXPECT_EQ(env.alerts(), 0u);
  EXPECT_TRUE(env.game->getReviveUsed());
  EXPECT_FALSE(env.game->getDarknessStarted());
  EXPECT_EQ(dropped->getPosition(), kite::Vec2(40, 0));
  EXPECT_EQ(dropped->getOpacity(), 255);
  EXPECT_TRUE(dropped->isVisible());
  // The fall art was added as a child of the block when it collapsed. Left there, it would go on
  // showing over the block that has been put back.
  EXPECT_FALSE(dropped->getChildByTag(EWGame::kTagFallArt));
  // The block is back in place and visible but does not count as active again, so code that looks
  // for active blocks still passes over it.
  EXPECT_FALSE(dropped->getBlockActive());
  EXPECT_EQ(env.hero->getStandingBlock(), dropped);
  // She and the block hang under different parents, so the block's centre is converted first. Half
  // the block's height plus half her body's height then puts her feet on its top edge.
  kite::Vec2 top = EWGame::convertBetween(env.game->getLevelNode(), env.hero->getParent(),
                                          dropped->getPosition());
  top.y += dropped->getBlockSize().height / 2 +
           env.hero->getSpriteBody()->getBoundingBox().size.height / 2;
  EXPECT_NEAR(env.hero->getPositionX(), top.x, 1e-3);
  EXPECT_NEAR(env.hero->getPositionY(), top.y, 1e-3);
  EXPECT_FALSE(env.hero->getIsDead());
  EXPECT_TRUE(env.hero->isVisible());
  EXPECT_FLOAT_EQ(env.hero->getScale(), 1.0f);
  // The collapse under her had switched off both the input and the camera, so the revive has to
  // turn each of them on again.
  EXPECT_TRUE(env.game->getCanInteractGame());
  EXPECT_TRUE(env.game->getIsCameraFollowingHero());
  EXPECT_FALSE(env.game->getCompletePage());

  // The darkness stays stopped until her next correct jump.
  env.h.stepSeconds(3.0);
  EXPECT_FALSE(env.hero->getIsDead());
  EXPECT_EQ(env.h.log().count("hero die"), 1u);
}

TEST(EWGameReviveTest, ReviveSwitchesOffOnlyTheRunningHazardsBehindAndNearHer) {
  ReviveEnv env;
  env.dieFromTheDarkness();
  // At their file positions, measured from her place at (40, 39), the stone behind is about 35.4
  // units away, the spike 32.0 and the stone ahead 33.1. A single radius round that place could
  // therefore not switch off the first two and spare the third; the side matters as well.
  auto* behind = dynamic_cast<EWCrashingBoom*>(env.levelChild(4));
  auto* spike = dynamic_cast<EWGroundStab*>(env.levelChild(5));
  auto* ahead = dynamic_cast<EWCrashingBoom*>(env.levelChild(6));
  ASSERT_TRUE(behind && spike && ahead);
  // All three slam and rise while the offer is open.
  behind->firstStartCrash();
  spike->firstStartCrash();
  ahead->firstStartCrash();
  env.h.stepSeconds(0.1);
  env.game->reviveTappedYes(nullptr, kite::Control::EventType::TouchUpInside);
  env.reply(kWatched);
  ASSERT_FALSE(env.hero->getIsDead());
  EXPECT_FALSE(behind->getIsActive());
  EXPECT_FALSE(behind->isVisible());
  // The stone's actions run on the stone itself and stop at once. The spike's run on its sprite,
  // which is why that sprite is looked at after the wait instead.
  EXPECT_EQ(behind->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(spike->getIsActive());
  EXPECT_FALSE(spike->isVisible());
  EXPECT_TRUE(ahead->getIsActive());
  EXPECT_TRUE(ahead->isVisible());

  // Switched off for good: the stone stays where it stopped, the spike ends
  // its cycle down and stays there; the stone ahead goes on slamming.
  const kite::Vec2 stopped = behind->getPosition();
  env.h.stepSeconds(3.0);
  EXPECT_FALSE(behind->getIsActive());
  EXPECT_FALSE(behind->isVisible());
  EXPECT_EQ(behind->getPosition(), stopped);
  EXPECT_FALSE(spike->getIsActive());
  EXPECT_EQ(spike->getSpikeSprite()->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(spike->getSpikeSprite()->getPosition(), spike->downPosition());
  EXPECT_TRUE(ahead->getIsActive());
  EXPECT_GT(ahead->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(env.hero->getIsDead());
  EXPECT_EQ(env.h.log().count("hero die"), 1u);
}

TEST(EWGameReviveTest, TriggersNearHerAreMarkedStartedAndDoNotFireAgain) {
  // Her place on the second block is (40, 39): one trigger 5 units away,
  // whose rectangle holds her, and one 22 units away.
  ReviveEnv env(2, true, {trigger("near", 45, 39), trigger("far", 62, 39)});
  auto* near = dynamic_cast<QFTrigger*>(env.levelChild(7));
  auto* far = dynamic_cast<QFTrigger*>(env.levelChild(8));
  ASSERT_TRUE(near && far);
  env.dieFromTheDarkness();
  // Her landing set it off; her fall out of it armed it again.
  EXPECT_EQ(env.h.log().count("dialog line 0: \"near\""), 1u);
  // Being armed here is what gives the test its point: the revive puts her back inside the
  // rectangle, so without the mark the trigger would fire a second time.
  EXPECT_FALSE(near->getHasStarted());
  env.game->reviveTappedYes(nullptr, kite::Control::EventType::TouchUpInside);
  env.reply(kWatched);
  ASSERT_FALSE(env.hero->getIsDead());
  EXPECT_TRUE(near->getHasStarted());
  EXPECT_FALSE(far->getHasStarted());
  env.h.stepSeconds(1.0);
  EXPECT_EQ(env.h.log().count("dialog line 0: \"near\""), 1u);
  EXPECT_EQ(env.h.log().count("dialog line 0: \"far\""), 0u);
}

TEST(EWGameReviveTest, DeathInMidJumpLandsHerOnTheNearestActiveBlock) {
  ReviveEnv env;
  ASSERT_TRUE(env.game->colorButtonTappedAsType(2));
  // Six frames into the jump she has left the first block and not reached the second, so there is
  // neither a standing block nor a dropped one to return to.
  env.h.step(6);
  env.hero->die();
  env.h.stepSeconds(0.45);
  EXPECT_FALSE(env.hero->getStandingBlock());
  env.game->reviveTappedYes(nullptr, kite::Control::EventType::TouchUpInside);
  env.reply(kWatched);
  EWBlock* standing = env.hero->getStandingBlock();
  ASSERT_TRUE(standing);
  EXPECT_TRUE(standing->getBlockActive());
  // Her death position is in her parent's space while blocks are placed in the level's, so it is
  // converted before distances are compared.
  const kite::Vec2 h = EWGame::convertBetween(env.hero->getParent(), env.game->getLevelNode(),
                                              env.hero->getDeadPos());
  // No filter for active blocks is needed: the death comes well before the first collapse, 2 s
  // after the jump, so none has dropped yet. The small tolerance allows for ties and rounding.
  for (EWBlock* other : env.game->getAllBlocksInCurrentLevel())
    EXPECT_LE(standing->getPosition().distance(h), other->getPosition().distance(h) + 1e-3);
  EXPECT_FALSE(env.hero->getIsDead());
  EXPECT_TRUE(env.game->getCanInteractGame());
}

TEST(EWGameReviveTest, UnwatchedVideoShowsTheFailedPage) {
  ReviveEnv env;
  env.hero->die();
  env.h.stepSeconds(0.45);
  env.game->reviveTappedYes(nullptr, kite::Control::EventType::TouchUpInside);
  env.reply(kNotWatched);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(env.alerts(), 0u);
  // An offer that ended without a revive does not use it up.
  EXPECT_FALSE(env.game->getReviveUsed());
  EXPECT_EQ(env.h.log().count("show game com"), 1u);
  EXPECT_TRUE(env.hero->getIsDead());
}

TEST(EWGameReviveTest, CancelShowsTheFailedPageAndALateReplyIsDropped) {
  ReviveEnv env;
  env.hero->die();
  env.h.stepSeconds(0.45 + 0.5);
  // The request goes out first, so a reply is still pending when the tap outside closes the offer.
  env.game->reviveTappedYes(nullptr, kite::Control::EventType::TouchUpInside);
  env.h.tap(kite::Vec2(10, 10));  // outside the window
  env.h.stepSeconds(0.3);
  EXPECT_EQ(env.h.log().count("show game com"), 1u);
  EXPECT_FALSE(env.game->getReviveAlert());
  env.reply(kWatched);
  EXPECT_TRUE(env.h.log().contains("reply after the revive offer closed: dropped"));
  // Still one page: the late reply neither opens a second one nor revives her, even though it says
  // the video was watched.
  EXPECT_EQ(env.h.log().count("show game com"), 1u);
  EXPECT_FALSE(env.game->getReviveUsed());
  EXPECT_TRUE(env.hero->getIsDead());
  EXPECT_FALSE(PlatformBridge::shared().hasHandler("showVideoAd"));
}

TEST(EWGameReviveTest, NoBlockToStandOnShowsTheFailedPage) {
  ReviveEnv env;
  env.hero->die();
  env.h.stepSeconds(0.45);
  for (EWBlock* b : env.game->getAllBlocksInCurrentLevel()) b->setBlockActive(false);
  // Clearing the active flags is not enough, since a revive can also place her on an inactive
  // block, as it does with a dropped one. Her own block is taken away too.
  env.hero->setStandingBlock(nullptr);
  env.game->reviveTappedYes(nullptr, kite::Control::EventType::TouchUpInside);
  env.reply(kWatched);
  EXPECT_TRUE(env.h.log().contains("EWGame: revive: no block to stand on"));
  EXPECT_EQ(env.h.log().count("show game com"), 1u);
  EXPECT_TRUE(env.hero->getIsDead());
  EXPECT_FALSE(env.game->getCanInteractGame());
}

}  // namespace
