// Kelvey's scene on small chunk fixtures: the build, the dot put on the
// first circle's ring, circling, the chunk stack and its turning nodes, the
// shot, the view that only rises, the side bands, the fall out of the view
// and the shared game-over panel with its buttons.
#include "CirclesMain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../tovin/panel_fixture.h"
#include "CDot.h"
#include "CircleKinds.h"
#include "GameCircle.h"
#include "GameOverPanel.h"
#include "SceneTable.h"
#include "kite/Image.h"
#include "kite/Label.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/ParticleSystem.h"
#include "kite/Scene.h"
#include "kite/Settings.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"

namespace {

using kite::Vec2;
using panel_test::bridgeText;
using panel_test::PanelEnv;
using panel_test::sentMessages;

// A chunk 400 high whose first child is `first`, with a node that turns on
// its own and a ring holder.
std::string chunkWith(const std::string& first) {
  // The order of the children is part of the fixture: tests fetch the circle as child 0, the
  // turning node as child 1 and the ring holder as child 2. The height of 400 is the distance at
  // which the scene stacks one chunk on the next.
  return R"({"version": 1, "root": {"kind": "node", "contentSize": [480, 400], "children": [)" +
         first + R"(,
      {"kind": "node", "tag": 1, "position": [100, 200]},
      {"kind": "node", "tag": 4, "position": [380, 200],
       "children": [{"kind": "node", "tag": 5}, {"kind": "node", "tag": 55}]}]}})";
}

// A circle node at (x, y) with the tag and, when discWidth > 0, a disc.
std::string circle(float x, float y, int tag, float discWidth = 120) {
  std::string disc;
  // With a width of 0 the circle gets no child tagged 99 at all, which is how the landing test
  // reaches the fallback radius of 100.
  if (discWidth > 0)
    disc = R"(, "children": [{"kind": "node", "tag": 99, "contentSize": [)" +
           std::to_string(discWidth) + ", " + std::to_string(discWidth) + "]}]";
  return R"({"kind": "node", "tag": )" + std::to_string(tag) + R"(, "position": [)" +
         std::to_string(x) + ", " + std::to_string(y) + "]" + disc + "}";
}

// The dot's image and trail as small fixtures, so the scene does not hang on
// the play screen's art.
void writeDotArt(const testing_support::Harness& h) {
  // A failed ASSERT here leaves only this helper, not the test that called it, so a test still has
  // to check its own scene afterwards.
  kite::RefPtr<kite::Image> image(kite::Image::create());
  ASSERT_TRUE(image && image->initWithSize(12, 12, kite::Color4B(255, 255, 255, 255)));
  ASSERT_TRUE(image->saveToPng(h.resourceDir() + "/circles_quare.png"));
  // The emission rate of 40 is neither the 0 the scene sets at the start nor the 100 it sets on
  // the shot, so a test that reads 0 or 100 sees the scene's value and not the file's.
  h.writeResource("dot_trail.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>20</integer>
  <key>duration</key><real>-1</real>
  <key>emissionRate</key><real>40</real>
  <key>particleLifespan</key><real>0.5</real>
  <key>startParticleSize</key><real>6</real>
</dict></plist>)");
}

struct KelveyScene {
  // The art and the chunk must be written before createScene(), because the scene loads its first
  // chunk while it is being built. If no CirclesMain is found, game and dot stay null, so tests
  // assert on one of them before they use the fixture.
  explicit KelveyScene(const std::string& first = circle(240, 300, 1),
                       testing_support::HarnessOptions options = panel_test::upright())
      : env(options) {
    writeDotArt(env.h);
    env.h.writeResource("l1.scene", chunkWith(first));
    kite::Scene* scene = CirclesMain::createScene();
    env.h.runScene(scene);
    game = panel_test::findNode<CirclesMain>(scene);
    dot = game ? game->getDot() : nullptr;
  }
  // The dot's position is in the game node's space, and the view rises by moving that node down.
  // Heights on the screen therefore have to be read through this conversion, not from the dot's
  // position.
  Vec2 dotWorld() const { return game->getGameNode()->convertToWorldSpace(dot->getPosition()); }
  // The panel is known only by its depth among the game's direct children. Null means that it has
  // not come yet, which the fall test uses to time its arrival.
  kite::Node* panel() const {
    for (kite::Node* child : game->getChildren())
      if (child->getLocalZOrder() == GameOverPanel::kPanelDepth) return child;
    return nullptr;
  }
  // Shoots the dot, then runs until the panel is there.
  void tapAnywhere() { env.h.tap(Vec2(400, 100)); }

  PanelEnv env;
  CirclesMain* game = nullptr;
  CDot* dot = nullptr;
};

// Each test gets a scene of its own with the default first circle: tag 1 at (240, 300) with a disc
// 120 wide, so a ring of radius 60 whose top is at (240, 360).
struct CirclesMainTest : ::testing::Test, KelveyScene {};

TEST_F(CirclesMainTest, BuildsTheBackdropGameNodeDotAndTrail) {
  ASSERT_TRUE(game);
  ASSERT_TRUE(dot);
  kite::LayerColor* backdrop = game->getBackgroundLayer();
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(backdrop->getParent(), game);
  EXPECT_EQ(backdrop->getLocalZOrder(), 1);
  EXPECT_EQ(backdrop->getColor(), kite::Color3B(20, 29, 54));
  EXPECT_EQ(backdrop->getOpacity(), 255);
  kite::Node* gameNode = game->getGameNode();
  EXPECT_EQ(gameNode->getParent(), game);
  EXPECT_EQ(gameNode->getLocalZOrder(), 2);
  EXPECT_EQ(gameNode->getPosition(), Vec2(0, 0));
  EXPECT_EQ(game->getGravity(), 0);

  EXPECT_EQ(dot->getParent(), gameNode);
  EXPECT_EQ(dot->getLocalZOrder(), 50);
  EXPECT_EQ(dot->getMyName(), "player");
  ASSERT_TRUE(dot->getDotEntity());
  EXPECT_EQ(dot->getDotEntity()->getParent(), dot);
  EXPECT_EQ(dot->getDotEntity()->getTexture(),
            kite::TextureCache::shared().addImage("circles_quare.png"));
  kite::ParticleSystem* trail = game->getDotTrail();
  ASSERT_TRUE(trail);
  EXPECT_EQ(trail->getParent(), dot);
  EXPECT_EQ(trail->getLocalZOrder(), 5);
  EXPECT_EQ(trail->getPosition(), Vec2(0, 0));
  EXPECT_EQ(trail->getPositionType(), kite::ParticleSystem::PositionType::Free);
  EXPECT_EQ(trail->getEmissionRate(), 0);
  EXPECT_FALSE(game->getIsGameOver());
}

// The line from the start to the circle's centre cuts the ring twice, and the nearer cut is taken;
// the radius is half the disc's width. In the aslant case the centre is (300, 380), so the start
// lies off it by (-60, 80), a distance of 100. That equals the radius of the 200 wide disc, and
// the dot stays where it is.
TEST(CirclesMainLandingTest, TheDotStartsOnTheRingPointNearerToItsStart) {
  // The dot starts at (240, 460).
  struct Case {
    const char* name;
    std::string first;
    Vec2 at;
    float speed;
  } cases[] = {
      {"straight below: the ring's top", circle(240, 300, 1), Vec2(240, 360), 60},
      {"straight above: the ring's bottom", circle(240, 600, 2), Vec2(240, 540), 80},
      {"level with it: the ring's left", circle(300, 460, 3), Vec2(240, 460), 90},
      {"aslant", circle(300, 380, 4, 200), Vec2(240, 460), 50},
      {"no disc: radius 100, no circling", circle(240, 300, 1, 0), Vec2(240, 400), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KelveyScene k(c.first);
    ASSERT_TRUE(k.dot);
    kite::Node* first = k.game->getChunks().front()->getChildren().at(0);
    EXPECT_TRUE(k.dot->getIsRotating());
    EXPECT_EQ(k.dot->getRoateCircle(), first);
    // The circle's position is in its chunk's space and the dot's in the game node's. They can be
    // compared directly because the first chunk sits at (0, 0).
    EXPECT_EQ(k.dot->getRoateCenter(), first->getPosition());
    EXPECT_EQ(k.dot->getRoateAngleSpeed(), c.speed);
    EXPECT_EQ(k.dot->getNonRotateSpeed(), Vec2(0, 0));
    // The scene's step first runs in the frame after it entered.
    EXPECT_NEAR(k.dot->getPosition().x, c.at.x, 1e-3);
    EXPECT_NEAR(k.dot->getPosition().y, c.at.y, 1e-3);
  }
}

TEST_F(CirclesMainTest, TheDotCirclesClockwiseAtItsCirclesSpeed) {
  ASSERT_TRUE(dot);
  const Vec2 c(240, 300);
  // Degrees counted anticlockwise from the right, so circling clockwise makes them fall. The run
  // goes from about 90 to about 30 and never crosses the jump at 180.
  const auto angleNow = [&] {
    const Vec2 d = dot->getPosition() - c;
    return std::atan2(d.y, d.x) * 180 / M_PI;
  };
  const double before = angleNow();
  // Sixty frames are one second, and tag 1 circles at 60 degrees a second, so each frame moves the
  // dot by one degree.
  env.h.step(60);
  EXPECT_NEAR(angleNow(), before - 60, 0.05);
  EXPECT_NEAR(dot->getPosition().distance(c), 60, 0.01);
  // The dot faces the way it moved, clockwise along the ring: it faced
  // before the frame's move, along the chord of the move before, which
  // points half a step behind the tangent.
  const double facing = 180 - (angleNow() + 1.5);
  EXPECT_NEAR(dot->getRotation(), facing, 0.01);
}

TEST(CirclesMainSpeedTest, CirclingSpeedByTheCirclesTag) {
  KelveyScene k;
  ASSERT_TRUE(k.game);
  const struct {
    int tag;
    float speed;
  } cases[] = {{1, 60}, {2, 80}, {3, 90}, {4, 50}, {5, 0}, {0, 0}, {-1, 0}, {99, 0}};
  // Only tags 1 to 4 have a speed. Any other tag tried here, the disc's 99 among them, gives 0 as
  // null does, so a dot on such a circle stands still until it is shot.
  for (const auto& c : cases) {
    kite::Node* node = kite::Node::create();
    node->setTag(c.tag);
    EXPECT_EQ(k.game->getRotateSpeedPerSceondByCircle(node), c.speed) << c.tag;
  }
  EXPECT_EQ(k.game->getRotateSpeedPerSceondByCircle(nullptr), 0);
}

TEST_F(CirclesMainTest, StacksAtMostFourChunksAndTurnsTheirNodes) {
  ASSERT_TRUE(game);
  env.h.step(10);
  // This is a reference to the scene's own list, not a copy, so it shows the chunks that later
  // steps add or drop.
  const kite::RefVector<kite::Node>& chunks = game->getChunks();
  ASSERT_EQ(chunks.size(), 4u);
  for (size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks.at(i)->getParent(), game->getGameNode());
    // A chunk starts where the one below it ends: with heights of 400 they stand at 0, 400, 800
    // and 1200.
    EXPECT_EQ(chunks.at(i)->getPosition(), Vec2(0, 400.0f * i)) << i;
  }
  // Another 30 frames give the scene time to add a fifth chunk, which it must not do while the
  // view stays at the bottom.
  env.h.step(30);
  EXPECT_EQ(game->getChunks().size(), 4u);

  // The first chunk has turned from its first 0.2 s step on; the others from
  // when they came.
  kite::Node* first = chunks.at(0);
  kite::Node* spinner = first->getChildren().at(1);
  kite::Node* holder = first->getChildren().at(2);
  const float spun = spinner->getRotation();
  const float inner = holder->getChildByTag(5)->getRotation();
  const float outer = holder->getChildByTag(55)->getRotation();
  // The three nodes turn at 60, 50 and 150 degrees a second. Dividing each angle by its speed
  // gives the time it has turned, which must be the same for all three, so the check holds
  // whatever number of frames has run.
  EXPECT_NEAR(spun / 60, inner / 50, 1e-3);
  EXPECT_NEAR(spun / 60, outer / 150, 1e-3);
  env.h.step(60);
  EXPECT_NEAR(spinner->getRotation() - spun, 60, 0.01);
  EXPECT_NEAR(holder->getChildByTag(5)->getRotation() - inner, 50, 0.01);
  EXPECT_NEAR(holder->getChildByTag(55)->getRotation() - outer, 150, 0.01);
  // The ring holder itself and the dot's own circle's disc do not turn.
  EXPECT_EQ(holder->getRotation(), 0);
  EXPECT_EQ(first->getChildren().at(0)->getChildByTag(99)->getRotation(), 0);
}

TEST(CirclesMainBuildTest, TheFirstStepTurnsByTwoTenthsOfASecond) {
  PanelEnv env;
  writeDotArt(env.h);
  env.h.writeResource("l1.scene", chunkWith(circle(240, 300, 1)));
  // The game is created but never run in a scene, so no frame adds to the angles and only the turn
  // made during the build is seen.
  CirclesMain* game = CirclesMain::create();
  ASSERT_TRUE(game);
  ASSERT_EQ(game->getChunks().size(), 1u);
  kite::Node* first = game->getChunks().front();
  // Each angle is speed times 0.2 s: 60 gives 12, 50 gives 10 and 150 gives 30. The first circle's
  // own node turns as well; it is only its disc that keeps still.
  EXPECT_NEAR(first->getChildren().at(0)->getRotation(), 12, 1e-4);
  EXPECT_NEAR(first->getChildren().at(1)->getRotation(), 12, 1e-4);
  EXPECT_NEAR(first->getChildren().at(2)->getChildByTag(5)->getRotation(), 10, 1e-4);
  EXPECT_NEAR(first->getChildren().at(2)->getChildByTag(55)->getRotation(), 30, 1e-4);
}

TEST_F(CirclesMainTest, ATapShootsTheDotAlongTheRadiusOnce) {
  ASSERT_TRUE(dot);
  // Taken before the touch: the shot has to follow the radius at the moment of the tap, and the
  // dot has flown on by the time the speed is read.
  const Vec2 d = dot->getPosition() - Vec2(240, 300);
  env.h.touchDown(1, Vec2(20, 20));
  env.h.step();
  const float a = std::atan2(d.y, d.x);
  EXPECT_FALSE(dot->getIsRotating());
  EXPECT_EQ(dot->getRoateCircle(), nullptr);
  EXPECT_EQ(game->getDotTrail()->getEmissionRate(), 100);
  const Vec2 v = dot->getNonRotateSpeed();
  EXPECT_NEAR(v.length(), 380, 1e-3);
  // Touches come before the frame's steps: shot from where it was.
  EXPECT_NEAR(std::atan2(v.y, v.x), a, 1e-4);
  EXPECT_TRUE(env.h.log().contains("roation is "));
  env.h.touchUp(1, Vec2(20, 20));
  env.h.step();

  // The second tap lands far from the first, yet neither speed nor direction may change: a tap
  // counts only while the dot is circling.
  env.h.tap(Vec2(460, 700));
  EXPECT_EQ(dot->getNonRotateSpeed(), v);
  EXPECT_FALSE(dot->getIsRotating());
  // The layer never claims the touch.
  EXPECT_FALSE(game->onTouchBegan(nullptr, nullptr));
}

TEST_F(CirclesMainTest, ShotUpwardTheViewRisesAfterItWithoutEnd) {
  ASSERT_TRUE(dot);
  // Shot straight up from the ring's top.
  game->getDot()->setPosition(240, 360);
  tapAnywhere();
  ASSERT_NEAR(dot->getNonRotateSpeed().x, 0, 1e-3);
  float lastY = game->getGameNode()->getPosition().y;
  for (int second = 0; second < 20; ++second) {
    env.h.step(60);
    const float y = game->getGameNode()->getPosition().y;
    // The game node's y must fall in every second, since the view rises by pushing the node down.
    EXPECT_LT(y, lastY) << second;
    lastY = y;
  }
  // Settled 380 units above the visible centre (its speed in units a second)
  // where the view measures it, after the dot's move and before its own.
  EXPECT_NEAR(dotWorld().y + 380.0f / 60, 360 + 380, 0.01);
  EXPECT_FALSE(game->getIsGameOver());
  // In 20 seconds the dot rises about 7600 units, the height of nineteen chunks, and the list must
  // still hold no more than four.
  EXPECT_EQ(game->getChunks().size(), 4u);
}

TEST(CirclesMainSidewaysTest, ShotSidewaysItTurnsBackInTheBandsAtOneHeight) {
  // Tag 7 has no circling speed, so the dot waits at the ring's left, level with the centre at
  // (300, 460). The radius there points straight left, which makes the shot exactly (-380, 0).
  KelveyScene k(circle(300, 460, 7));
  ASSERT_TRUE(k.dot);
  k.dot->setPosition(240, 460);
  k.tapAnywhere();
  EXPECT_NEAR(k.dot->getNonRotateSpeed().x, -380, 1e-3);
  // Despite its name this holds the last height read. Each frame is compared with the one before
  // it, so the view may rest or rise but not sink back.
  float lowestView = k.game->getGameNode()->getPosition().y;
  // 300 frames are five seconds and 1900 units of flight, nearly four times the width of 480, so
  // the dot is sure to meet both bands.
  for (int frame = 0; frame < 300; ++frame) {
    k.env.h.step();
    EXPECT_NEAR(k.dot->getPosition().y, 460, 1e-3);
    EXPECT_GT(k.dot->getPosition().x, 0);
    EXPECT_LT(k.dot->getPosition().x, 480);
    EXPECT_LE(k.game->getGameNode()->getPosition().y, lowestView);
    lowestView = k.game->getGameNode()->getPosition().y;
  }
  EXPECT_TRUE(k.env.h.log().contains("turns back in the left band"));
  EXPECT_TRUE(k.env.h.log().contains("turns back in the right band"));
  EXPECT_FALSE(k.game->getIsGameOver());
}

TEST(CirclesMainBandTest, TheFlightTurnsBackOnlyWhenItPointsOut) {
  // Being in a band is not enough to turn: the speed must also point outward. Otherwise a dot
  // still inside the band in the frame after its turn would be turned again and would tremble at
  // the edge.
  const struct {
    float x;
    float vx;
    float after;
  } cases[] = {
      {5, -380, 380},                        // left band, outward: turns
      {5, 380, 380},                         // left band, already inward: keeps going
      {475, 380, -380},                      // right band, outward: turns
      {475, -380, -380}, {240, -380, -380},  // between the bands
  };
  for (const auto& c : cases) {
    // The sum only names the case in a failure, and it differs for each one: -375, 385, 855, 95
    // and -140.
    SCOPED_TRACE(c.x + c.vx);
    KelveyScene k;
    ASSERT_TRUE(k.dot);
    // The dot is put in flight by hand instead of by a tap, because a shot always follows the
    // radius and could not give each pair of place and speed wanted here.
    k.dot->setIsRotating(false);
    k.dot->setRoateCircle(nullptr);
    // One frame moves it by v / 60 first; start so that it stays in its band.
    k.dot->setPosition(c.x - c.vx / 60, 460);
    k.dot->setNonRotateSpeed(Vec2(c.vx, 0));
    k.env.h.step();
    EXPECT_FLOAT_EQ(k.dot->getNonRotateSpeed().x, c.after);
  }
}

TEST(CirclesMainFallTest, ShotDownwardTheRunEndsWithTheSharedPanel) {
  KelveyScene k(circle(240, 600, 2));
  ASSERT_TRUE(k.dot);
  kite::Settings::shared().setIntegerForKey("bKey", 42);
  // At the ring's bottom the radius points straight down, so the shot falls without touching the
  // side bands.
  k.dot->setPosition(240, 540);
  k.tapAnywhere();
  EXPECT_NEAR(k.dot->getNonRotateSpeed().y, -380, 1e-3);
  // 550 units to world y -10 at 380 a second.
  for (int frame = 0; frame < 600 && !k.game->getIsGameOver(); ++frame) k.env.h.step();
  ASSERT_TRUE(k.game->getIsGameOver());
  EXPECT_LT(k.dotWorld().y, -10);
  // The run ends in the first frame that finds the dot below -10, so it can be lower by at most
  // one frame's move of 380 / 60, about 6.33.
  EXPECT_GT(k.dotWorld().y, -10 - 380.0f / 60 - 1e-3);
  EXPECT_TRUE(k.dot->getNotEffectBySystemPositioning());
  EXPECT_EQ(k.game->getDotTrail()->getEmissionRate(), 0);
  const Vec2 stopped = k.dot->getPosition();

  // The panel must come between 0.45 and 0.55 seconds after the end, and the dot must not move in
  // the meantime.
  k.env.h.stepSeconds(0.45);
  EXPECT_FALSE(k.panel());
  k.env.h.stepSeconds(0.1);
  kite::Node* panel = k.panel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(k.dot->getPosition(), stopped);
  EXPECT_FLOAT_EQ(panel->getScaleX(), 720.0f / 568);
  std::vector<kite::Label*> labels;
  // The labels are told apart only by their order among the panel's children: the run's score
  // comes first and the best score second.
  for (kite::Node* child : panel->getChildren())
    if (auto* label = dynamic_cast<kite::Label*>(child)) labels.push_back(label);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->getString(), "0");
  EXPECT_EQ(labels[0]->getTextColor(), kite::Color4B(119, 0, 8, 255));
  EXPECT_EQ(labels[0]->getTTFConfig().fontSize, 50);
  EXPECT_EQ(labels[1]->getString(), "42");
  EXPECT_EQ(labels[1]->getTTFConfig().fontSize, 30);
  EXPECT_EQ(labels[1]->getTextColor(), kite::Color4B(112, 112, 112, 255));
  // The run's 0 does not beat the stored 42, so the best score is shown but not overwritten.
  EXPECT_EQ(kite::Settings::shared().getIntegerForKey("bKey", 0), 42);
  EXPECT_EQ(sentMessages(), std::vector<std::string>{bridgeText("showFullScreenAds", "{}")});
  const std::vector<kite::AudioCall> effects = k.env.audio->callsNamed("playEffect");
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_NE(effects[0].file.find("fail.mp3"), std::string::npos);
  EXPECT_FALSE(effects[0].loop);
  EXPECT_EQ(effects[0].pitch, 1);
  EXPECT_EQ(effects[0].pan, 0);
  EXPECT_EQ(effects[0].gain, 1);
  // The rank button is hidden on the default target. The share test below taps it only where the
  // os is not 3.
  EXPECT_FALSE(panel->getChildByTag(GameOverPanel::kRankTag)->isVisible());
}

struct ShareCase {
  int os;
  int language;
  std::string text;
};

class CirclesMainShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(CirclesMainShareTest, TheShareButtonSendsZeroPoints) {
  KelveyScene k(circle(240, 600, 2), panel_test::upright(GetParam().os, GetParam().language));
  ASSERT_TRUE(k.dot);
  k.dot->setPosition(240, 540);
  k.tapAnywhere();
  // Long enough for the fall of about 1.45 seconds and the half second before the panel, with
  // about half a second to spare.
  k.env.h.stepSeconds(2.5);
  kite::Node* panel = k.panel();
  ASSERT_TRUE(panel);
  kite::PlatformChannel::shared().clearRecord();
  const std::vector<std::pair<int, std::string>> taps = {
      {GameOverPanel::kShareTag, bridgeText("popShare", "{\"word\":\"" + GetParam().text + "\"}")},
      {GameOverPanel::kRateTag, bridgeText("popRate")},
  };
  for (const auto& tap : taps) {
    // Cleared before each tap, so the comparison sees that button's message alone and not the
    // advert request sent when the run ended.
    kite::PlatformChannel::shared().clearRecord();
    k.env.h.tap(panel_test::worldOf(panel->getChildByTag(tap.first)));
    EXPECT_EQ(sentMessages(), std::vector<std::string>{tap.second}) << tap.first;
  }
  if (GetParam().os != 3) {
    kite::PlatformChannel::shared().clearRecord();
    k.env.h.tap(panel_test::worldOf(panel->getChildByTag(GameOverPanel::kRankTag)));
    EXPECT_EQ(sentMessages(), std::vector<std::string>{bridgeText("popRank")});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CirclesMainShareTest,
    ::testing::Values(
        ShareCase{3, 0,
                  "Oh my GOD!I get 0 pts in #Kelvey# Download "
                  "NOW:https://play.google.com/store/apps/details?id=com.quillfen.kelvey"},
        ShareCase{4, 0,
                  "Oh my GOD!I get 0 pts in #Kelvey# Download "
                  "NOW:https://apps.apple.com/app/kelvey/id0000000000"}));

// The text is asked for directly, so neither a shot nor a panel is needed. Language 1 changes the
// title only; the sentence and the store link stay as they are in English.
TEST(CirclesMainShareTextTest, InChineseTheTitleIsTheChineseOne) {
  KelveyScene k(circle(240, 300, 1), panel_test::upright(3, 1));
  ASSERT_TRUE(k.game);
  EXPECT_EQ(k.game->shareText(),
            "Oh my GOD!I get 0 pts in #凯尔维# Download "
            "NOW:https://play.google.com/store/apps/details?id=com.quillfen.kelvey");
}

TEST(CirclesMainReplayTest, ReplayFadesToANewScene) {
  KelveyScene k(circle(240, 600, 2));
  ASSERT_TRUE(k.dot);
  k.dot->setPosition(240, 540);
  k.tapAnywhere();
  k.env.h.stepSeconds(2.5);
  kite::Node* panel = k.panel();
  ASSERT_TRUE(panel);
  kite::Scene* before = kite::SceneManager::shared().getRunningScene();
  k.env.h.tap(panel_test::worldOf(panel->getChildByTag(GameOverPanel::kReplayTag)));
  // By now the new scene must be running. The old one may already be released, so its pointer is
  // only compared, and the fixture's game and dot must not be used from here on.
  k.env.h.stepSeconds(0.4);
  kite::Scene* after = kite::SceneManager::shared().getRunningScene();
  ASSERT_NE(after, before);
  CirclesMain* fresh = panel_test::findNode<CirclesMain>(after);
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->getIsGameOver());
  EXPECT_TRUE(fresh->getDot()->getIsRotating());
}

TEST(CirclesMainKindsTest, ChunksReadTheCircleClassesWhicheverGameCameFirst) {
  // The loader library is shared by the whole process, and an earlier test may have filled it.
  // Removing the circle classes first proves that building CirclesMain registers them itself,
  // whatever the order of the tests.
  kite::NodeLoaderLibrary* shared = kite::NodeLoaderLibrary::shared();
  for (int kind = 1; kind <= CircleKinds::kCount; ++kind)
    shared->unregisterLoader(CircleKinds::className(kind));
  KelveyScene k(R"({"kind": "node", "class": "CircleType1", "tag": 1, "position": [240, 300]})");
  ASSERT_TRUE(k.game);
  ASSERT_FALSE(k.game->getChunks().empty());
  EXPECT_TRUE(dynamic_cast<GameCircle*>(k.game->getChunks().front()->getChildren().at(0)));
  // Registering again is harmless.
  CircleKinds::registerLoaders();
  KelveyScene again(
      R"({"kind": "node", "class": "CircleType1", "tag": 1, "position": [240, 300]})");
  ASSERT_TRUE(again.game);
  EXPECT_TRUE(dynamic_cast<GameCircle*>(again.game->getChunks().front()->getChildren().at(0)));
}

TEST(CirclesMainChunkTest, AnUnreadableChunkIsLoggedAndLeavesTheDotWhereItIs) {
  PanelEnv env;
  writeDotArt(env.h);
  // The file exists but does not parse, so the chunk list stays empty and there is no circle to
  // land on. The scene must still be built and run, with the dot resting at its start of (240,
  // 460).
  env.h.writeResource("l1.scene", "{broken");
  kite::Scene* scene = CirclesMain::createScene();
  ASSERT_TRUE(scene);
  env.h.runScene(scene);
  CirclesMain* game = panel_test::findNode<CirclesMain>(scene);
  ASSERT_TRUE(game);
  EXPECT_TRUE(game->getChunks().empty());
  EXPECT_TRUE(env.h.log().contains("no first circle to put the dot on"));
  env.h.step(5);
  EXPECT_EQ(game->getDot()->getPosition(), Vec2(240, 460));
}

TEST(CirclesMainTableTest, TheHostFindsTheSceneOnTheTovinRoot) {
  EXPECT_EQ(SceneTable::find("CirclesMain"), &CirclesMain::createScene);
  EXPECT_EQ(SceneTable::resourceSet("CirclesMain"), SceneTable::kTovinResources);
}

}  // namespace

namespace {

// The chunk the tovin root ships: Tovin's "l1", written to Kelvey's rules too.
TEST(CirclesMainShippedChunkTest, TheShippedChunkMeetsKelveysRules) {
  // Neither the dot's art nor a chunk is written here, unlike in the tests above, so the scene
  // reads the files that are really shipped.
  PanelEnv env;
  kite::Scene* scene = CirclesMain::createScene();
  ASSERT_TRUE(scene);
  env.h.runScene(scene);
  CirclesMain* game = panel_test::findNode<CirclesMain>(scene);
  ASSERT_TRUE(game);
  ASSERT_FALSE(game->getChunks().empty());
  kite::Node* chunk = game->getChunks().front();
  // Chunks are stacked by their height, so a height of 0 would put them all in one place.
  EXPECT_GT(chunk->getContentSize().height, 0);
  ASSERT_FALSE(chunk->getChildren().empty());
  kite::Node* first = chunk->getChildren().at(0);
  kite::Node* disc = first->getChildByTag(GameCircle::kTagDisc);
  ASSERT_TRUE(disc);
  // Half of this width is the radius of the dot's ring, so an empty disc would set the dot on the
  // circle's centre, with no radius to shoot along.
  EXPECT_GT(disc->getContentSize().width, 0);
  // A circling speed of its own, so the dot goes round until the tap.
  EXPECT_GT(game->getRotateSpeedPerSceondByCircle(first), 0);
  EXPECT_EQ(game->getDot()->getRoateCircle(), first);
  EXPECT_NEAR(game->getDot()->getPosition().distance(first->getPosition()),
              disc->getContentSize().width / 2, 1e-3);
}

}  // namespace
