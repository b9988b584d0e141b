// The shared game-over panel over a plain layer: its dim layer and slide,
// the score and best labels, the stored best and the advertisement
// message, the rank button on Android, the buttons' handlers and fade-ins,
// the share text, and panel files that lack their tagged children.
#include "GameOverPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/Control.h"
#include "kite/Label.h"
#include "kite/ParticleSystem.h"
#include "kite/Scene.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/Texture2D.h"
#include "kite/TextureCache.h"
#include "panel_fixture.h"

namespace {

using kite::Vec2;
using panel_test::bridgeText;
using panel_test::PanelEnv;
using panel_test::sentMessages;

constexpr const char* kBestKey = "bKey";

// A running scene with a plain layer to show the panel in.
struct PanelScene {
  explicit PanelScene(testing_support::HarnessOptions options = panel_test::upright())
      : env(options) {
    scene = env.h.runScene(kite::Scene::create());
    layer = kite::Layer::create();
    scene->addChild(layer);
  }

  GameOverPanel::Options options(int score) const {
    GameOverPanel::Options o;
    o.score = score;
    o.scoreColor = kite::Color3B(252, 0, 67);
    o.bestKey = kBestKey;
    o.bestFormat = "BEST %d";
    o.newBestParticles = "bestscore.plist";
    o.noBestPicture = "circles_gameover.png";
    return o;
  }

  // The labels the panel rebuilt: direct children, score first.
  std::vector<kite::Label*> labels(kite::Node* panel) const {
    std::vector<kite::Label*> found;
    for (kite::Node* child : panel->getChildren())
      if (kite::Label* label = dynamic_cast<kite::Label*>(child)) found.push_back(label);
    return found;
  }

  PanelEnv env;
  kite::Scene* scene = nullptr;
  kite::Layer* layer = nullptr;
};

struct PanelTest : ::testing::Test, PanelScene {};

bool showsImage(kite::Sprite* sprite, const char* file) {
  return sprite && sprite->getTexture() &&
         sprite->getTexture() == kite::TextureCache::shared().addImage(file);
}

TEST_F(PanelTest, DimsTheLayerAndSlidesThePanelToTheCentre) {
  const GameOverPanel::Shown shown = GameOverPanel::show(layer, options(12));
  ASSERT_TRUE(shown.dim);
  ASSERT_TRUE(shown.panel);
  EXPECT_EQ(shown.dim->getParent(), layer);
  EXPECT_EQ(shown.dim->getLocalZOrder(), 100);
  EXPECT_EQ(shown.dim->getColor(), kite::Color3B(0, 0, 0));
  EXPECT_EQ(shown.dim->getOpacity(), 0);
  EXPECT_EQ(shown.panel->getParent(), layer);
  EXPECT_EQ(shown.panel->getLocalZOrder(), 101);
  EXPECT_EQ(shown.panel->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(shown.panel->getPosition(), Vec2(240, 720 * 1.5f));
  EXPECT_EQ(shown.panel->getScale(), 1);

  env.h.stepSeconds(0.4);
  EXPECT_EQ(shown.dim->getOpacity(), 150);
  EXPECT_NEAR(shown.panel->getPosition().x, 240, 1e-3);
  EXPECT_NEAR(shown.panel->getPosition().y, 360, 1e-3);
}

TEST_F(PanelTest, TheDimLayerTakesEveryTouchOutsideTheButtons) {
  GameOverPanel::show(layer, options(12));
  int layerTouches = 0;
  kite::TouchListener* below = kite::TouchListener::create();
  below->onTouchBegan = [&layerTouches](kite::Touch*, kite::Event*) {
    ++layerTouches;
    return true;
  };
  kite::SceneManager::shared().getEventDispatcher().addTouchListener(below, layer);
  env.h.tap(Vec2(20, 700));
  EXPECT_EQ(layerTouches, 0);
  EXPECT_TRUE(env.h.log().contains("touch menu"));
}

TEST_F(PanelTest, RebuildsTheScoreAndBestLabelsAndRemovesChildFour) {
  const GameOverPanel::Shown shown = GameOverPanel::show(layer, options(12));
  ASSERT_TRUE(shown.panel);
  EXPECT_FALSE(shown.panel->getChildByTag(GameOverPanel::kRemovedTag));
  // The rebuilt labels keep no tag.
  EXPECT_FALSE(shown.panel->getChildByTag(GameOverPanel::kScoreTag));
  EXPECT_FALSE(shown.panel->getChildByTag(GameOverPanel::kBestTag));
  const std::vector<kite::Label*> found = labels(shown.panel);
  ASSERT_EQ(found.size(), 2u);
  kite::Label* score = found[0];
  kite::Label* best = found[1];
  EXPECT_EQ(score->getString(), "12");
  EXPECT_EQ(score->getTTFConfig().fontSize, 50);
  EXPECT_NE(score->getFontFilePath().find("ws.ttf"), std::string::npos);
  EXPECT_EQ(score->getTextColor(), kite::Color4B(252, 0, 67, 255));
  EXPECT_EQ(best->getString(), "BEST 12");
  EXPECT_EQ(best->getTTFConfig().fontSize, 30);
  EXPECT_NE(best->getFontFilePath().find("ws.ttf"), std::string::npos);
  EXPECT_EQ(best->getTextColor(), kite::Color4B(112, 112, 112, 255));
  // At the file's places.
  EXPECT_EQ(score->getPosition(), Vec2(150, 270));
  EXPECT_EQ(best->getPosition(), Vec2(150, 215));
}

TEST(GameOverPanelTest, BestScoreAgainstTheStoredOne) {
  struct Case {
    const char* name;
    int stored;
    int score;
    bool storesBest;
    bool newBest;
    int best;
    const char* bestText;
    const char* adsParams;
  } cases[] = {
      {"higher", 5, 10, true, true, 10, "BEST 10", R"({"best":"10"})"},
      {"equal is no new best", 10, 10, true, false, 10, "BEST 10", "{}"},
      {"lower", 40, 10, true, false, 40, "BEST 40", "{}"},
      {"first run", -1, 2, true, true, 2, "BEST 2", R"({"best":"2"})"},
      {"a game that never raises it", 5, 10, false, false, 5, "BEST 5", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelScene t;
    kite::Settings& settings = kite::Settings::shared();
    if (c.stored >= 0) settings.setIntegerForKey(kBestKey, c.stored);
    GameOverPanel::Options o = t.options(c.score);
    o.storesBest = c.storesBest;
    const GameOverPanel::Shown shown = GameOverPanel::show(t.layer, o);
    ASSERT_TRUE(shown.panel);
    EXPECT_EQ(shown.newBest, c.newBest);
    EXPECT_EQ(shown.best, c.best);
    EXPECT_EQ(settings.getIntegerForKey(kBestKey, 0), c.newBest ? c.score : c.stored);
    EXPECT_EQ(t.labels(shown.panel)[1]->getString(), c.bestText);
    EXPECT_EQ(sentMessages(),
              std::vector<std::string>{bridgeText("showFullScreenAds", c.adsParams)});

    kite::ParticleSystem* particles = nullptr;
    for (kite::Node* child : t.layer->getChildren())
      if (auto* p = dynamic_cast<kite::ParticleSystem*>(child)) particles = p;
    kite::Sprite* picture = shown.panel->getChildByTag<kite::Sprite>(GameOverPanel::kPictureTag);
    ASSERT_TRUE(picture);
    if (c.newBest) {
      ASSERT_TRUE(particles);
      EXPECT_EQ(particles->getLocalZOrder(), 150);
      EXPECT_EQ(particles->getPosition(), Vec2(240, 750));
      EXPECT_TRUE(showsImage(picture, "end_newbest.png"));
    } else {
      EXPECT_FALSE(particles);
      EXPECT_TRUE(showsImage(picture, "circles_gameover.png"));
    }
  }
}

TEST_F(PanelTest, GivenScoreTextAndScaleShow) {
  GameOverPanel::Options o = options(0);
  o.scoreText = "0";
  o.bestFormat = "%d";
  o.scale = 720.0f / 568;
  kite::Settings::shared().setIntegerForKey(kBestKey, 77);
  const GameOverPanel::Shown shown = GameOverPanel::show(layer, o);
  ASSERT_TRUE(shown.panel);
  EXPECT_FLOAT_EQ(shown.panel->getScaleX(), 720.0f / 568);
  EXPECT_FLOAT_EQ(shown.panel->getScaleY(), 720.0f / 568);
  EXPECT_EQ(labels(shown.panel)[0]->getString(), "0");
  EXPECT_EQ(labels(shown.panel)[1]->getString(), "77");
}

struct TargetCase {
  int os;
  bool rankShown;
};

class PanelOnTargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(PanelOnTargetTest, RankButtonIsHiddenOnAndroidAndTheButtonsFadeInInTurn) {
  PanelScene t(panel_test::upright(GetParam().os));
  const GameOverPanel::Shown shown = GameOverPanel::show(t.layer, t.options(3));
  ASSERT_TRUE(shown.panel);
  kite::Node* replay = shown.panel->getChildByTag(GameOverPanel::kReplayTag);
  kite::Node* share = shown.panel->getChildByTag(GameOverPanel::kShareTag);
  kite::Node* rank = shown.panel->getChildByTag(GameOverPanel::kRankTag);
  kite::Node* rate = shown.panel->getChildByTag(GameOverPanel::kRateTag);
  kite::Node* home = shown.panel->getChildByTag(GameOverPanel::kHomeTag);
  ASSERT_TRUE(replay && share && rank && rate && home);
  EXPECT_EQ(rank->isVisible(), GetParam().rankShown);
  // Home is left as the file shows it.
  EXPECT_TRUE(home->isVisible());
  EXPECT_EQ(home->getOpacity(), 255);

  struct At {
    double seconds;
    int share, rank, rate, replay;
  } timeline[] = {
      {0.5, 0, 0, 0, 0},       {0.7, 255, 0, 0, 0},     {0.9, 255, 255, 0, 0},
      {1.1, 255, 255, 255, 0}, {1.5, 255, 255, 255, 0}, {1.7, 255, 255, 255, 255},
  };
  double now = 0;
  for (const At& at : timeline) {
    SCOPED_TRACE(at.seconds);
    t.env.h.stepSeconds(at.seconds - now);
    now = at.seconds;
    EXPECT_EQ(share->getOpacity(), at.share);
    EXPECT_EQ(rank->getOpacity(), at.rank);
    EXPECT_EQ(rate->getOpacity(), at.rate);
    EXPECT_EQ(replay->getOpacity(), at.replay);
  }
  EXPECT_EQ(rank->isVisible(), GetParam().rankShown);
}

INSTANTIATE_TEST_SUITE_P(Targets, PanelOnTargetTest,
                         ::testing::Values(TargetCase{3, false}, TargetCase{5, true}));

TEST_F(PanelTest, ButtonsCallTheirHandlersOnTouchUpInside) {
  std::vector<std::string> calls;
  GameOverPanel::Options o = options(3);
  const auto record = [&calls](const char* name) {
    return [&calls, name](kite::Object*, kite::Control::EventType event) {
      if (event == kite::Control::EventType::TouchUpInside) calls.push_back(name);
    };
  };
  o.handlers.replay = record("replay");
  o.handlers.share = record("share");
  o.handlers.rank = record("rank");
  o.handlers.rate = record("rate");
  const GameOverPanel::Shown shown = GameOverPanel::show(layer, o);
  ASSERT_TRUE(shown.panel);
  env.h.stepSeconds(1.8);
  for (int tag : {GameOverPanel::kShareTag, GameOverPanel::kRateTag, GameOverPanel::kReplayTag,
                  GameOverPanel::kHomeTag})
    env.h.tap(panel_test::worldOf(shown.panel->getChildByTag(tag)));
  // Home is unbound without a handler; rank is hidden on Android.
  EXPECT_EQ(calls, (std::vector<std::string>{"share", "rate", "replay"}));
  auto* rank = shown.panel->getChildByTag<kite::Control>(GameOverPanel::kRankTag);
  ASSERT_TRUE(rank);
  EXPECT_EQ(rank->getHandlerCount(kite::Control::EventType::TouchUpInside), 1u);
  auto* home = shown.panel->getChildByTag<kite::Control>(GameOverPanel::kHomeTag);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->getHandlerCount(kite::Control::EventType::TouchUpInside), 0u);
}

TEST_F(PanelTest, HomeIsBoundWhenAHandlerIsGiven) {
  int homes = 0;
  GameOverPanel::Options o = options(3);
  o.handlers.home = [&homes](kite::Object*, kite::Control::EventType) { ++homes; };
  const GameOverPanel::Shown shown = GameOverPanel::show(layer, o);
  env.h.stepSeconds(1.8);
  env.h.tap(panel_test::worldOf(shown.panel->getChildByTag(GameOverPanel::kHomeTag)));
  EXPECT_EQ(homes, 1);
}

TEST_F(PanelTest, ShareTextIsFilledSafelyAndTheMessagesGoOut) {
  EXPECT_EQ(GameOverPanel::shareText(28, "TOVIN", "https://store/x"),
            "Oh my GOD!I get 28 pts in #TOVIN# Download NOW:https://store/x");
  // A "%" in a title or page is text, never a placeholder.
  EXPECT_EQ(GameOverPanel::shareText(0, "%s%n", "100%"),
            "Oh my GOD!I get 0 pts in #%s%n# Download NOW:100%");
  GameOverPanel::sendShare("hi \"there\"");
  GameOverPanel::sendRate();
  GameOverPanel::sendRank();
  EXPECT_EQ(sentMessages(),
            (std::vector<std::string>{bridgeText("popShare", R"({"word":"hi \"there\""})"),
                                      bridgeText("popRate"), bridgeText("popRank")}));
}

TEST_F(PanelTest, AFileWithoutItsTaggedChildrenIsLoggedAndTheRestWorks) {
  env.h.writeResource("endNode.scene", R"({"version": 1, "root": {"kind": "node", "children": [
      {"kind": "label", "tag": 3, "text": "x", "font": "ws.ttf", "fontSize": 20},
      {"kind": "sprite", "tag": 2},
      {"kind": "button", "tag": 6, "title": "again", "font": "ws.ttf", "fontSize": 12}]}})");
  int replays = 0;
  GameOverPanel::Options o = options(9);
  o.handlers.replay = [&replays](kite::Object*, kite::Control::EventType) { ++replays; };
  o.handlers.share = [](kite::Object*, kite::Control::EventType) {};
  const GameOverPanel::Shown shown = GameOverPanel::show(layer, o);
  ASSERT_TRUE(shown.panel);
  EXPECT_TRUE(env.h.log().contains("\"endNode\" has no child 4"));
  EXPECT_TRUE(env.h.log().contains("\"endNode\" has no child 7"));
  EXPECT_TRUE(env.h.log().contains("\"endNode\" has no child 8"));
  EXPECT_TRUE(shown.newBest);
  EXPECT_EQ(labels(shown.panel).back()->getString(), "BEST 9");
  env.h.stepSeconds(1.8);
  env.h.tap(panel_test::worldOf(shown.panel->getChildByTag(GameOverPanel::kReplayTag)));
  EXPECT_EQ(replays, 1);
}

TEST_F(PanelTest, AMissingFileOrLayerShowsNoPanel) {
  env.h.writeResource("endNode.scene", "{not json");
  const GameOverPanel::Shown shown = GameOverPanel::show(layer, options(9));
  EXPECT_FALSE(shown.panel);
  EXPECT_TRUE(shown.dim);
  EXPECT_TRUE(env.h.log().contains("\"endNode\" could not be read"));
  EXPECT_EQ(sentMessages(),
            std::vector<std::string>{bridgeText("showFullScreenAds", R"({"best":"9"})")});
  const GameOverPanel::Shown none = GameOverPanel::show(nullptr, options(9));
  EXPECT_FALSE(none.panel);
  EXPECT_FALSE(none.dim);
}

}  // namespace
