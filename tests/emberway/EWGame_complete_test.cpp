// Level completion and the complete page: the time rating, the lights of
// the jar, the timed completion sequence with its stored progress and
// bridge messages, the passed and failed pages (texts, fonts, positions,
// stored records) and the page's buttons, each acting once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EWGame.h"
#include "EWHero.h"
#include "EWOverAnimationLayer.h"
#include "QFHelper.h"
#include "QFLoaderLibrary.h"
#include "QFLoadingNode.h"
#include "VisibleRect.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/Log.h"
#include "kite/PlatformChannel.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "play_fixture.h"

namespace {

using play_test::block;
using play_test::PlayEnv;

// A play layer on a list of `levels` levels, playing index `level` (four
// blocks in a row: the start, a star, a moon and the goal), with the
// heroine on the start block and input on. Every level's thresholds are
// `times`.
struct CompleteEnv : PlayEnv {
  // All resources, the level count and the level are in place before createScene reads them. The
  // times list has levels + 1 equal entries, so the thresholds are the same whichever entry a
  // level uses. The 1.5 seconds let the level finish opening, and clearing the channel record
  // afterwards keeps messages sent during the opening out of the tests' counts.
  CompleteEnv(int levels, int level, const std::string& times = "1,3") {
    setupQFLoaderLibrary();
    useLevelCount(levels);
    h.writeResource("times.plist",
                    play_test::plistOfStrings(std::vector<std::string>(levels + 1, times)));
    for (const char* sound : {"1.mp3", "2.mp3", "error1.mp3"}) h.writeResource(sound, "tone");
    // Level files are numbered from 1 while the index starts at 0: index 3 plays level_4.scene.
    h.writeResource("level_" + std::to_string(level + 1) + ".scene",
                    play_test::level({block(0, 0, "1"), block(40, 0, "2"), block(80, 0, "1"),
                                      block(120, 0, "2", EWBlock::kTagGoal)}));
    QFHelper::getInstance()->setSkipLevelOpen(true);
    setLevel(level);
    h.runScene(EWGame::createScene());
    game = EWGame::getGame();
    h.stepSeconds(1.5);
    kite::PlatformChannel::shared().clearRecord();
  }
  // Null until the complete page has been built. The page node is a sibling of the dim, and both
  // are found by tag under getCompletePage().
  kite::Node* page() const {
    return game->getCompletePage() ? game->getCompletePage()->getChildByTag(EWGame::kTagPage)
                                   : nullptr;
  }
  // The screen point (x, y) in the page's space.
  kite::Vec2 S(float x, float y) const { return page()->convertToNodeSpace(kite::Vec2(x, y)); }
  // Stays on the layer the test began with, even after a button has opened another one. Tests
  // compare it with EWGame::getGame() to see whether a new layer has taken over.
  EWGame* game = nullptr;
};

// Matches the name as it is serialised, without spaces, and returns whole messages in the order
// they were sent. Tests can therefore check both how many went out and their exact parameters.
std::vector<std::string> sentNamed(const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& text : kite::PlatformChannel::shared().sent())
    if (text.find("\"calling_method_name\":\"" + name + "\"") != std::string::npos)
      out.push_back(text);
  return out;
}

// The page's labels of the page font, in child order.
std::vector<kite::Label*> labelsOf(const kite::Node* node) {
  // Tests address the labels by index: rating or progress first, then time, then attempts, and on
  // a failed page the best line last. A label added in between shifts these indexes.
  std::vector<kite::Label*> out;
  for (kite::Node* child : node->getChildren())
    if (auto* label = dynamic_cast<kite::Label*>(child)) out.push_back(label);
  return out;
}

// Sprites are told apart by texture pointer, which works because the cache hands out one texture
// per picture. If the picture cannot be loaded the result is empty, so sprites without a texture
// are not taken for matches. Only direct children are searched.
std::vector<kite::Sprite*> spritesOf(const kite::Node* node, const std::string& image) {
  std::vector<kite::Sprite*> out;
  const kite::Texture2D* texture = kite::TextureCache::shared().addImage(image);
  for (kite::Node* child : node->getChildren()) {
    auto* sprite = dynamic_cast<kite::Sprite*>(child);
    if (sprite && texture && sprite->getTexture() == texture) out.push_back(sprite);
  }
  return out;
}

// The assertion for a null node leaves this helper but not the calling test, which carries on with
// its next check. The tolerance absorbs the rounding of converting screen points into the page's
// space.
void expectAt(const kite::Node* node, const kite::Vec2& at) {
  ASSERT_TRUE(node);
  EXPECT_NEAR(node->getPositionX(), at.x, 1e-3);
  EXPECT_NEAR(node->getPositionY(), at.y, 1e-3);
}

TEST(EWGameCompleteTest, TimeRatingFromTheTwoThresholds) {
  // Both thresholds are inclusive: 8.0 still earns three stars and 8.01 drops to two. A time that
  // is not a number fails every comparison and so ends at the lowest rating.
  const struct {
    float elapsed;
    int rating;
  } cases[] = {{0.5f, 3},   {8.0f, 3},   {8.01f, 2},        {14.0f, 2},
               {14.01f, 1}, {100.0f, 1}, {std::nanf(""), 1}};
  for (const auto& c : cases)
    EXPECT_EQ(EWGame::timeRating(c.elapsed, 8, 14), c.rating) << c.elapsed;
}

TEST(EWGameCompleteTest, LightsIntoTheJarGrowWithTheLevel) {
  // The count is (level + 1) / (count / 4) + 1, rounded down, with the quarter kept as a fraction.
  // For 90 levels the quarter is 22.5: level 21 gives 22 / 22.5 and one light, level 22 gives 23 /
  // 22.5 and two. The last level reaches 4 + 1 = 5 lights.
  const struct {
    int level;
    int count;
    int lights;
  } cases[] = {{0, 90, 1},  {21, 90, 1}, {22, 90, 2}, {43, 90, 2}, {44, 90, 3}, {66, 90, 3},
               {67, 90, 4}, {88, 90, 4}, {89, 90, 5}, {6, 30, 1},  {7, 30, 2},  {29, 30, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(EWGame::flyingLightCount(c.level, c.count), c.lights) << c.level << "/" << c.count;
}

// Index 3 is played with 3 stored as the latest level, so passing it raises the record to 4. That
// rise is what makes the sequence send its two bridge messages.
TEST(EWGameCompleteTest, SequenceDimsFliesLightsAndReportsTheNewBestLevel) {
  CompleteEnv env(6, 3);
  QFHelper* helper = QFHelper::getInstance();
  helper->setCountOfThings(EWGame::kKeyLatestLevel, 3);
  env.audio->clear();
  env.game->showGameCompleteDelay(1.5f);
  EXPECT_TRUE(env.h.log().contains("show game com delay"));
  EXPECT_TRUE(env.game->getIsGameOver());
  // No jump has been made in this test, so 0.97 comes from the completion itself and not from
  // counting blocks.
  EXPECT_FLOAT_EQ(env.game->calculateCurrentProgress(), 0.97f);
  ASSERT_FALSE(env.audio->callsNamed("stopMusic").empty());
  EXPECT_FALSE(env.audio->callsNamed("stopMusic").back().releaseData);
  const std::vector<kite::AudioCall> music = env.audio->callsNamed("playMusic");
  ASSERT_FALSE(music.empty());
  EXPECT_NE(music.back().file.find("transit.mp3"), std::string::npos);
  EXPECT_FALSE(music.back().loop);

  // The overlay is there from the first call, holding just the transparent black layer. The jar
  // joins later as its second child, so the indexes 0 and 1 below depend on that order.
  kite::Node* overlay = nullptr;
  for (kite::Node* child : env.game->getChildren())
    if (child->getLocalZOrder() == EWGame::kCompleteOverlayDepth) overlay = child;
  ASSERT_TRUE(overlay);
  auto* black = dynamic_cast<kite::LayerColor*>(overlay->getChildren().at(0));
  ASSERT_TRUE(black);
  EXPECT_EQ(black->getOpacity(), 0);

  // The delay of 1.5 s, the fade of 0.4 s and a small margin. At this moment the dark is complete
  // and the jar is out, but nothing has been reported and no page is shown yet.
  env.h.stepSeconds(1.5 + 0.4 + 0.05);
  EXPECT_EQ(black->getOpacity(), 140);
  ASSERT_EQ(overlay->getChildrenCount(), 2u);
  kite::Node* jar = overlay->getChildren().at(1);
  EXPECT_EQ(jar->getLocalZOrder(), 1);
  expectAt(jar, VisibleRect::center());
  EXPECT_FLOAT_EQ(jar->getScale(), 0.7f);
  ASSERT_TRUE(jar->getChildByTag(EWGame::kTagJarFront));
  EXPECT_EQ(jar->getChildByTag(EWGame::kTagJarFront)->getLocalZOrder(), 99);
  // (3 + 1) / (6 / 4) + 1 lights.
  EXPECT_EQ(spritesOf(jar, "wisp_chengxiao_light.png").size(), 3u);
  EXPECT_TRUE(sentNamed("reportScore").empty());
  EXPECT_FALSE(env.game->getCompletePage());

  // Brings the total to 5.95 s, past the end of the jar's stay and fade, so the reports, the
  // stored level and the page must all be there.
  env.h.stepSeconds(4.0);
  const std::vector<std::string> reports = sentNamed("reportScore");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0],
            R"({"calling_method_name":"reportScore","calling_method_params":{"bestLevel":"4"}})");
  ASSERT_EQ(sentNamed("logInUmeng").size(), 1u);
  EXPECT_NE(sentNamed("logInUmeng")[0].find(R"("event":"bestLevel","sub":"4")"), std::string::npos);
  EXPECT_EQ(helper->getCountOfThings(EWGame::kKeyLatestLevel), 4);
  ASSERT_TRUE(env.game->getCompletePage());
  EXPECT_EQ(env.game->getCompletePage()->getLocalZOrder(), EWGame::kCompletePageDepth);
  // The jar has faded out 0.4 s after its 3 s.
  EXPECT_EQ(jar->getOpacity(), 0);
}

// Passing index 4 would store 5, which is already the latest level. Since 5 is not above 5,
// nothing is reported and the stored value stays, while the page still appears.
TEST(EWGameCompleteTest, ReplayOfAPassedLevelReportsNothing) {
  CompleteEnv env(6, 4);
  QFHelper::getInstance()->setCountOfThings(EWGame::kKeyLatestLevel, 5);
  env.game->showGameCompleteDelay(1.5f);
  env.h.stepSeconds(6.0);
  EXPECT_TRUE(sentNamed("reportScore").empty());
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(EWGame::kKeyLatestLevel), 5);
  EXPECT_TRUE(env.game->getCompletePage());
}

TEST(EWGameCompleteTest, JarWithoutLightSlotsFliesNoLight) {
  CompleteEnv env(6, 0);
  // Written before the sequence starts so that its jar is built from this scene, which has no
  // slots for lights. The sequence must log that and go on with an empty jar.
  env.h.writeResource("wisp_endpoint_jar.scene",
                      R"({"version": 1, "root": {"kind": "node", "children": [
                           {"kind": "sprite", "tag": 1189}]}})");
  env.game->showGameCompleteDelay(0);
  env.h.stepSeconds(0.5);
  EXPECT_TRUE(env.h.log().contains("has no light slot"));
  kite::Node* jar = nullptr;
  for (kite::Node* child : env.game->getChildren())
    if (child->getLocalZOrder() == EWGame::kCompleteOverlayDepth) jar = child->getChildren().at(1);
  ASSERT_TRUE(jar);
  EXPECT_TRUE(spritesOf(jar, "wisp_chengxiao_light.png").empty());
}

TEST(EWGameCompleteTest, LastLevelShowsTheFinalLineAndStartsOverNextTime) {
  // Index 5 is the last of six levels, so there is no next level to offer and the final line takes
  // the place of the page.
  CompleteEnv env(6, 5);
  env.game->setElapsedTime(10);
  env.game->showGameCompleteDelay(1.5f);
  env.h.stepSeconds(6.0);
  EXPECT_FALSE(env.game->getCompletePage());
  EXPECT_EQ(env.h.log().count("show game com"), 0u);
  // The stored level goes back to 0 for the next start, while the helper keeps 5 for the running
  // session. The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(kite::Settings::shared().getIntegerForKey(QFHelper::kCurrentLevelKey, -1), 0);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 5);
  // Thresholds 1 and 3: 10 s rates one star.
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(EWGame::levelRateKey(5)), 1);
  EXPECT_FALSE(sentNamed("reportScore").empty());

  // The final line is a dialog line, its panel raised above the overlay.
  kite::Node* panel = env.game->getDialogNode();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->getLocalZOrder(), 102);
  // The panel has to lie above the overlay, or the final line would be hidden behind the dark.
  EXPECT_GT(panel->getLocalZOrder(), EWGame::kCompleteOverlayDepth);
  auto* line = dynamic_cast<kite::Label*>(panel->getChildByTag(EWGame::kTagDialogLine));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->getString(), "\n\nFinally she has found the missing lights.");
  EXPECT_EQ(line->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(line->getTTFConfig().fontSize, 20);
  // Its tap, once the marker shows 1.0 s later, starts the ending story.
  kite::SceneManager& scenes = kite::SceneManager::shared();
  ASSERT_TRUE(env.game->getDialogMarker());
  env.h.stepSeconds(1.0);
  EXPECT_TRUE(env.game->getDialogMarker()->isVisible());
  env.h.tap(VisibleRect::center());
  ASSERT_TRUE(scenes.isInTransition());
  // The ending layer is already found under the running scene while the transition is still going
  // on.
  EXPECT_TRUE(play_test::childOfType<EWOverAnimationLayer>(scenes.getRunningScene()));
}

TEST(EWGameCompleteTest, StudioEditionEntersTheNextLevelOnce) {
  CompleteEnv env(6, 2);
  QFHelper::getInstance()->setQuillfenVersion(true);
  env.game->showGameCompleteDelay(0);
  env.h.stepSeconds(4.5);
  // The helper is shared between tests, so the edition flag is put back before the first check. A
  // failed assertion below returns at once and would otherwise leave it set for the tests that
  // follow.
  QFHelper::getInstance()->setQuillfenVersion(false);
  EXPECT_FALSE(env.game->getCompletePage());
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 3);
  // Both the running session and the stored setting move from 2 to 3. A second entry into the next
  // level would show up here as 4.
  EXPECT_EQ(kite::Settings::shared().getIntegerForKey(QFHelper::kCurrentLevelKey, -1), 3);
  env.h.step(12);
  // The loading overlay's own scene runs: one way into the next level.
  kite::Scene* running = kite::SceneManager::shared().getRunningScene();
  ASSERT_TRUE(running);
  EXPECT_TRUE(play_test::childOfType<QFLoadingNode>(running));
}

TEST(EWGameCompleteTest, FirstPassStoresProgressAndShowsTheRating) {
  // With thresholds 1 and 3, 5 s is over both and earns one star, 2 s is over the first and earns
  // two, and 0.5 s is within both and earns three.
  const struct {
    float elapsed;
    int stars;
    const char* word;
  } cases[] = {{5.0f, 1, "Good!"}, {2.0f, 2, "Great!"}, {0.5f, 3, "Perfect!"}};
  for (const auto& c : cases) {
    CompleteEnv env(6, 3);
    QFHelper* helper = QFHelper::getInstance();
    helper->setCountOfThings(EWGame::levelAttemptsKey(3), 7);
    // A marker left for level 4, the one that follows, which passing level 3 has to wipe.
    kite::Settings::shared().setStringForKey(EWHero::lastPosKey(4), "1.00,2.00");
    env.game->setElapsedTime(c.elapsed);
    env.game->showGameComplete(true);
    // The message names level 3, the one just played, although the current level has already moved
    // to 4 by the time the call returns.
    EXPECT_EQ(
        sentNamed("showFullScreenAds"),
        std::vector<std::string>{
            R"({"calling_method_name":"showFullScreenAds","calling_method_params":{"lv":"3","pass":"1"}})"});
    EXPECT_EQ(helper->getCountOfThings(EWGame::kKeyLatestLevel), 4);
    EXPECT_EQ(kite::Settings::shared().getIntegerForKey(QFHelper::kCurrentLevelKey, -1), 4);
    EXPECT_EQ(helper->getCurrentLevel(), 4);
    EXPECT_FALSE(env.game->getLevelNotPassed());
    EXPECT_EQ(helper->getCountOfThings(EWGame::levelRateKey(3)), c.stars);
    // The default "x" would come back for a missing key, so an empty result shows that the marker
    // was overwritten with an empty string.
    EXPECT_EQ(kite::Settings::shared().getStringForKey(EWHero::lastPosKey(4), "x"), "");

    kite::Node* page = env.page();
    ASSERT_TRUE(page);
    expectAt(page, VisibleRect::center());
    const std::vector<kite::Label*> labels = labelsOf(page);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->getString(), c.word);
    EXPECT_FLOAT_EQ(labels[0]->getTTFConfig().fontSize, 40);
    EXPECT_EQ(labels[0]->getTTFConfig().fontFilePath, "ws.ttf");
    expectAt(labels[0], env.S(105, 195));
    EXPECT_EQ(labels[0]->getAnchorPoint(), kite::Vec2(0, 0.5f));
    EXPECT_EQ(labels[1]->getString(), "Time: " + EWGame::convertSecondsToTimeString(c.elapsed));
    EXPECT_FLOAT_EQ(labels[1]->getTTFConfig().fontSize, 20);
    expectAt(labels[1], env.S(115, 95));
    EXPECT_EQ(labels[2]->getString(), "Attempts# 7");
    expectAt(labels[2], env.S(115, 65));

    const std::vector<kite::Sprite*> stars = spritesOf(page, "wisp_chengxiao_star.png");
    ASSERT_EQ(stars.size(), static_cast<size_t>(c.stars));
    // The stars stand in a row 50 units apart, at x 135, 185 and 235.
    for (int i = 0; i < c.stars; ++i) expectAt(stars[i], env.S(135 + 50.0f * i, 145));
    EXPECT_FLOAT_EQ(stars[0]->getScale(), 0);
    // Each star starts 0.2 s after the one before it, and 0.35 s covers the growth of the last.
    // Three stars need 0.4 + 0.35 = 0.75 s.
    env.h.stepSeconds(0.2 * (c.stars - 1) + 0.35);
    for (kite::Sprite* star : stars) EXPECT_FLOAT_EQ(star->getScale(), 1.0f);

    const kite::Vec2 top = VisibleRect::top();
    const kite::Vec2 right = VisibleRect::right();
    expectAt(page->getChildByTag(EWGame::kTagPageShare), env.S(65, top.y - 65));
    expectAt(page->getChildByTag(EWGame::kTagPageHome), env.S(65, VisibleRect::center().y));
    expectAt(page->getChildByTag(EWGame::kTagPageRetry), env.S(65, 65));
    expectAt(page->getChildByTag(EWGame::kTagPageNext), env.S(right.x - 65, 60));
    EXPECT_TRUE(page->getChildByTag(EWGame::kTagPageNext)->isVisible());
    kite::Node* placed = page->getChildByTag(EWGame::kTagPagePlaced);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->getAnchorPoint(), kite::Vec2(0, 1));
    expectAt(placed, env.S(115, 110));
  }
}

TEST(EWGameCompleteTest, StarLegendTellsTheThresholds) {
  // Unequal thresholds with a fraction show the format of the legend: 2.5 becomes 2'50 and 4
  // becomes 4'00, seconds followed by hundredths.
  CompleteEnv env(6, 0, "2.5,4");
  env.game->showGameComplete(true);
  kite::Node* legend = env.game->getTimeStarNode();
  ASSERT_TRUE(legend);
  expectAt(legend, kite::Vec2(VisibleRect::right().x / 2 - 110, -VisibleRect::top().y / 2));
  ASSERT_EQ(legend->getChildrenCount(), 3u);
  const float top = VisibleRect::top().y;
  // One row for each rating, from three stars down to one, 10 units apart. The two times share the
  // label column at 45 so that they line up, while the last row needs no time and has its text
  // closer to its single star.
  const struct {
    float y;
    std::vector<float> stars;
    float labelX;
    std::string text;
  } rows[] = {{top - 15, {15, 25, 35}, 45, "<2'50"},
              {top - 25, {15, 25}, 45, "<4'00"},
              {top - 35, {15}, 25, "100% Complete"}};
  for (size_t r = 0; r < 3; ++r) {
    kite::Node* row = legend->getChildren().at(r);
    const std::vector<kite::Sprite*> stars = spritesOf(row, "wisp_time_star_02.png");
    ASSERT_EQ(stars.size(), rows[r].stars.size());
    for (size_t i = 0; i < stars.size(); ++i)
      expectAt(stars[i], kite::Vec2(rows[r].stars[i], rows[r].y));
    const std::vector<kite::Label*> labels = labelsOf(row);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), rows[r].text);
    EXPECT_FLOAT_EQ(labels[0]->getTTFConfig().fontSize, 10);
    EXPECT_EQ(labels[0]->getTextColor(), kite::Color4B(255, 255, 255, 255));
    expectAt(labels[0], kite::Vec2(rows[r].labelX, rows[r].y));
  }
}

// A run of 50 s is worth one star, and the page shows that one. The stored three stars remain,
// because a stored rating is replaced only by a better one.
TEST(EWGameCompleteTest, StoredRatingIsNeverLowered) {
  CompleteEnv env(6, 2);
  QFHelper::getInstance()->setCountOfThings(EWGame::levelRateKey(2), 3);
  env.game->setElapsedTime(50);
  env.game->showGameComplete(true);
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(EWGame::levelRateKey(2)), 3);
  EXPECT_EQ(spritesOf(env.page(), "wisp_chengxiao_star.png").size(), 1u);
}

// One correct jump of the three after the start block: progress 33.
TEST(EWGameCompleteTest, FailedPageShowsTheRecordOrTheBest) {
  // The first case beats the stored 30 with 33, so the best and the marker are renewed. The second
  // stays below 45 and leaves both alone. The third is a level passed before with two stars: the
  // line shows those stars in place of a percentage, no best is stored and the marker is emptied.
  const struct {
    int storedRate;
    int storedBest;
    std::string line;
    size_t smallStars;
    int bestAfter;
    std::string lastPosAfter;
  } cases[] = {
      {0, 30, "NEW RECORD!", 0, 33, "last"},
      {0, 45, "BEST: 45%", 0, 45, "keep"},
      {2, 0, "BEST: ", 2, 0, ""},
  };
  for (const auto& c : cases) {
    CompleteEnv env(6, 2);
    QFHelper* helper = QFHelper::getInstance();
    helper->setCountOfThings(EWGame::levelRateKey(2), c.storedRate);
    helper->setCountOfThings(EWGame::levelBestKey(2), c.storedBest);
    kite::Settings::shared().setStringForKey(EWHero::lastPosKey(2), "keep");
    // The block after the start has colour 2, so this tap is a correct jump and brings the
    // progress to one of three.
    ASSERT_TRUE(env.game->colorButtonTappedAsType(2));
    env.h.stepSeconds(0.5);
    env.game->showGameComplete(false);
    EXPECT_EQ(
        sentNamed("showFullScreenAds"),
        std::vector<std::string>{
            R"({"calling_method_name":"showFullScreenAds","calling_method_params":{"lv":"2","pass":"0"}})"});
    EXPECT_EQ(helper->getCurrentLevel(), 2);
    EXPECT_TRUE(env.game->getLevelNotPassed());
    kite::Node* page = env.page();
    ASSERT_TRUE(page);
    const std::vector<kite::Label*> labels = labelsOf(page);
    // One label more than on a passed page: the best line is added at the end.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0]->getString(), " 33%");
    expectAt(labels[0], env.S(105, 135));
    kite::Label* best = labels[3];
    EXPECT_EQ(best->getString(), c.line);
    EXPECT_FLOAT_EQ(best->getTTFConfig().fontSize, 20);
    EXPECT_EQ(best->getAnchorPoint(), kite::Vec2(0, 0));
    const kite::Size progress = labels[0]->getContentSize();
    // The best line begins 7 units after the end of the progress text. Its anchor is the bottom
    // left corner, so going down half the progress label's height sets both on the same lower
    // edge.
    expectAt(best, labels[0]->getPosition() + kite::Vec2(progress.width + 7, -progress.height / 2));
    const std::vector<kite::Sprite*> stars = spritesOf(page, "wisp_chengxiao_star.png");
    ASSERT_EQ(stars.size(), c.smallStars);
    for (size_t k = 0; k < stars.size(); ++k) {
      EXPECT_FLOAT_EQ(stars[k]->getScale(), 0.4f);
      // The small stars follow the end of the "BEST: " text, 25 units apart, so their places
      // depend on the measured width of that label.
      expectAt(stars[k],
               best->getPosition() + kite::Vec2(best->getContentSize().width + 25.0f * k, 0));
    }
    EXPECT_EQ(helper->getCountOfThings(EWGame::levelBestKey(2)), c.bestAfter);
    // A record marks where she last stood; a passed level keeps no marker.
    const std::string lastPos = c.lastPosAfter == "last"
                                    ? EWHero::formatLastPos(env.game->getHeroLastPos())
                                    : c.lastPosAfter;
    EXPECT_EQ(kite::Settings::shared().getStringForKey(EWHero::lastPosKey(2)), lastPos);

    const kite::Vec2 top = VisibleRect::top();
    const kite::Vec2 right = VisibleRect::right();
    EXPECT_FALSE(page->getChildByTag(EWGame::kTagPageNext)->isVisible());
    expectAt(page->getChildByTag(EWGame::kTagPageShare), env.S(65, top.y - 65));
    expectAt(page->getChildByTag(EWGame::kTagPageHome), env.S(65, 65));
    // On a failed page Retry takes the corner that Next has after a pass, and Home moves down to
    // the corner that Retry leaves free.
    expectAt(page->getChildByTag(EWGame::kTagPageRetry), env.S(right.x - 65, 60));
  }
}

// Progress 0 equals the missing best, which reads as 0. A record has to be strictly greater, so
// the ordinary best line is shown.
TEST(EWGameCompleteTest, DeathBeforeTheFirstJumpIsNoRecord) {
  CompleteEnv env(6, 2);
  env.game->showGameComplete(false);
  const std::vector<kite::Label*> labels = labelsOf(env.page());
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0]->getString(), " 0%");
  EXPECT_EQ(labels[3]->getString(), "BEST: 0%");
}

// The second call asks for a failed page after a passed one and must change nothing: no second
// advert message, and the current level stays at 3 after its single step from 2.
TEST(EWGameCompleteTest, PageIsShownOncePerLayer) {
  CompleteEnv env(6, 2);
  env.game->showGameComplete(true);
  kite::Node* first = env.game->getCompletePage();
  env.game->showGameComplete(false);
  EXPECT_EQ(env.game->getCompletePage(), first);
  EXPECT_EQ(sentNamed("showFullScreenAds").size(), 1u);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 3);
  // Counting by depth also finds a second page that getCompletePage() would not reveal.
  size_t pages = 0;
  for (kite::Node* child : env.game->getChildren())
    if (child->getLocalZOrder() == EWGame::kCompletePageDepth) ++pages;
  EXPECT_EQ(pages, 1u);
}

// Input is switched on by hand further down, so an ignored tap can only be the work of the dim.
// The empty tap sequence and the elapsed time still at -1 show that neither the jump nor the clock
// was started.
TEST(EWGameCompleteTest, DimTakesEveryTouchAndFadesIn) {
  CompleteEnv env(6, 2);
  env.game->showGameComplete(false);
  auto* dim = dynamic_cast<kite::LayerColor*>(
      env.game->getCompletePage()->getChildByTag(EWGame::kTagPageDim));
  ASSERT_TRUE(dim);
  EXPECT_EQ(dim->getLocalZOrder(), 0);
  EXPECT_EQ(dim->getOpacity(), 0);
  env.h.stepSeconds(0.35);
  EXPECT_EQ(dim->getOpacity(), 140);
  // The moon button under the page gets nothing.
  env.game->setCanInteractGame(true);
  env.h.tap(env.game->getMoonButton()->getPosition());
  EXPECT_EQ(env.game->getTapSeq(), "");
  EXPECT_EQ(env.game->getElapsedTime(), -1.0f);
}

// Passing index 4 has moved the current level to 5, so Retry has to step back to 4 to replay the
// same level. The first tap comes during the fade and hides the heroine without opening anything.
// Of the two taps after the fade just one may count, since a second step back would end at 3.
TEST(EWGameCompleteTest, RetryAfterAPassStepsBackOnceAndWaitsForTheDim) {
  CompleteEnv env(6, 5 - 1);
  env.game->showGameComplete(true);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 5);
  env.game->completePageRetryButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_FALSE(env.game->getHero()->isVisible());
  EXPECT_EQ(EWGame::getGame(), env.game);  // the dim still fades: nothing
  env.h.stepSeconds(0.35);
  env.game->completePageRetryButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  env.game->completePageRetryButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
  EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 4);
  EWGame* next = EWGame::getGame();
  ASSERT_NE(next, env.game);
  // A retry goes straight back into play: the new layer skips its first dialog and does not enter
  // the home page.
  EXPECT_TRUE(next->getShouldHideFirstDialog());
  EXPECT_FALSE(next->getShouldEnterHomeFirst());
}

// Each block builds its own environment, so the second starts from a fresh layer and level. Once
// one button has opened the next level, a further tap on the old page must not open another layer
// or move the level past 5, whether it hits the same button or a different one.
TEST(EWGameCompleteTest, HomeAndNextOpenTheNextLevelOnce) {
  {
    CompleteEnv env(6, 4);
    env.game->showGameComplete(true);
    // Home, like Retry, is pressed after the fade of the dim has ended.
    env.h.stepSeconds(0.35);
    env.game->completePageHomeButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    EWGame* home = EWGame::getGame();
    ASSERT_NE(home, env.game);
    EXPECT_TRUE(home->getShouldEnterHomeFirst());
    env.game->completePageNextButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    EXPECT_EQ(EWGame::getGame(), home);
    EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 5);
  }
  {
    CompleteEnv env(6, 4);
    env.game->showGameComplete(true);
    // Next does not wait for the dim.
    env.game->completePageNextButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    EWGame* next = EWGame::getGame();
    ASSERT_NE(next, env.game);
    EXPECT_FALSE(next->getShouldEnterHomeFirst());
    env.game->completePageNextButtonTapped(nullptr, kite::Control::EventType::TouchUpInside);
    EXPECT_EQ(EWGame::getGame(), next);
    EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), 5);
  }
}

}  // namespace
