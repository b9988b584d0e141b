// The Vorra play layer: the build, the taps, the flight with its easing,
// tilt and wrap, rows and clouds made ahead and dropped behind, scoring, the
// hit with the floor brought near, the crash and the camera's limit.
#include "VorraGameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "VorraHammer.h"
#include "kite/AnimationManager.h"
#include "kite/Label.h"
#include "kite/Scene.h"
#include "kite/Sprite.h"
#include "vorra_fixture.h"

namespace {

using kite::Vec2;
using vorra_test::VorraEnv;

// Steps the play layer frame by frame at 60 frames a second and compares its state with values
// worked out by hand. PlayScene starts the layer and gives access to its sounds, running timeline
// and random draws. Tests fix a random choice by reseeding the shared generator just before the
// step that draws, and reach rare situations by placing the bird directly and stepping once. Until
// the first tap the bird does not move by itself, so a placed bird stays where it was put while
// rows, scoring and camera still run.
constexpr float kCentreX = 240;
constexpr float kCentreY = 426;
constexpr float kTop = 852;
constexpr float kRight = 480;

// The environment comes first so that resources are ready before the layer is created. The tests
// that depend on a draw made during creation cannot use this struct and build the scene
// themselves.
struct PlayScene {
  PlayScene() {
    scene = VorraGameScene::createScene();
    env.h.runScene(scene);
    game = vorra_test::findNode<VorraGameScene>(scene);
  }
  // The shared generator's next draw in [0, 1), without taking it.
  static double peekUnit() {
    kite::Random48 copy = kite::Random48::shared();
    return static_cast<double>(copy.next31()) / 2147483648.0;
  }
  // Reseeds until the next draw lies on the asked side of 0.5.
  static void nextDrawAbove(bool above) {
    for (long seed = 1;; ++seed) {
      kite::Random48::shared().seed(seed);
      if ((peekUnit() > 0.5) == above) return;
    }
  }
  void tap() { env.h.tap(Vec2(100, 100)); }
  // Files are matched by the end of their path, so the folder does not matter. The length test
  // comes first because the unsigned subtraction would wrap around for a shorter path.
  int plays(const std::string& file) const {
    int n = 0;
    for (const kite::AudioCall& call : env.audio->callsNamed("playEffect"))
      if (call.file.size() >= file.size() &&
          call.file.compare(call.file.size() - file.size(), file.size(), file) == 0)
        ++n;
    return n;
  }
  std::string timeline() const {
    auto* timelines = dynamic_cast<kite::AnimationManager*>(game->getBirdFigure()->getUserObject());
    return timelines ? timelines->getRunningSequenceName() : std::string("(none)");
  }
  // The floor is positioned by its centre, so half its height is added: centred at 30 and 60 high,
  // its top lies at 60.
  float floorTop() const {
    return game->getFloor()->getPositionY() + game->getFloor()->getContentSize().height / 2;
  }

  VorraEnv env;
  kite::Scene* scene = nullptr;
  VorraGameScene* game = nullptr;
};

// The cases sit close to the borders: 0.1428 x 7 = 0.9996 gives 0, a hair above 1/7 gives 1, and
// 0.99999 x 7 = 6.99993 gives 6, the last colour.
TEST(VorraGameScene, BackgroundIndexIsTheDrawTimesSevenRoundedDown) {
  const struct {
    double r;
    int index;
  } cases[] = {{0, 0}, {0.1428, 0}, {1.0 / 7 + 1e-9, 1}, {0.5, 3}, {0.99999, 6}};
  for (const auto& c : cases) EXPECT_EQ(VorraGameScene::backgroundIndexFor(c.r), c.index);
  const kite::Color3B table[] = {{242, 207, 214}, {208, 243, 243}, {171, 140, 223}, {218, 212, 149},
                                 {200, 208, 169}, {205, 153, 163}, {131, 188, 132}};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(VorraGameScene::kBackgroundColors[i], table[i]);
}

TEST(VorraGameScene, BuildsTheBackgroundBirdScoreFloorAndBanners) {
  VorraEnv env;
  kite::Random48::shared().seed(77);
  // The peek must come after seeding and before the scene is created. It also requires the
  // background choice to be the first draw taken during the build.
  const int expected = VorraGameScene::backgroundIndexFor(PlayScene::peekUnit());
  kite::Scene* scene = VorraGameScene::createScene();
  env.h.runScene(scene);
  VorraGameScene* game = vorra_test::findNode<VorraGameScene>(scene);
  ASSERT_NE(game, nullptr);

  kite::LayerColor* background = game->getBackgroundLayer();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getColor(), VorraGameScene::kBackgroundColors[expected]);
  EXPECT_EQ(background->getOpacity(), 255);
  EXPECT_EQ(background->getLocalZOrder(), 0);
  EXPECT_EQ(game->getGameNode()->getLocalZOrder(), 1);

  kite::Node* bird = game->getBird();
  EXPECT_EQ(bird->getParent(), game->getGameNode());
  EXPECT_EQ(bird->getLocalZOrder(), 1);
  EXPECT_EQ(bird->getPosition(), Vec2(kCentreX, 185));
  ASSERT_NE(game->getBirdFigure(), nullptr);
  EXPECT_EQ(game->getBirdFigure()->getTag(), 44);
  auto* timelines = dynamic_cast<kite::AnimationManager*>(game->getBirdFigure()->getUserObject());
  ASSERT_NE(timelines, nullptr);
  EXPECT_EQ(timelines->getRunningSequenceName(), "stop");
  EXPECT_TRUE(timelines->hasSequence("Default Timeline"));
  EXPECT_NE(game->getGameNode()->getActionByTag(999), nullptr);

  kite::Label* score = game->getScoreLabel();
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->getString(), "0");
  EXPECT_EQ(score->getTTFConfig().fontFilePath.find("ws.ttf") != std::string::npos, true);
  EXPECT_FLOAT_EQ(score->getTTFConfig().fontSize, 40);
  EXPECT_EQ(score->getTextColor(), kite::Color4B(255, 255, 255, 255));
  EXPECT_EQ(score->getLocalZOrder(), 5);
  EXPECT_EQ(score->getPosition(), Vec2(kCentreX, kTop - 60));
  EXPECT_EQ(score->getOpacity(), 0);

  kite::Sprite* floor = game->getFloor();
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->getParent(), game->getGameNode());
  EXPECT_EQ(floor->getLocalZOrder(), 0);
  const float floorHeight = floor->getContentSize().height;
  // With its centre at half its height, the floor's bottom edge lies at y 0.
  EXPECT_EQ(floor->getPosition(), Vec2(kCentreX, floorHeight / 2));
  EXPECT_EQ(floor->getColor(), kite::Color3B(166, 166, 166));
  ASSERT_EQ(floor->getChildren().size(), 1u);
  kite::Node* building = floor->getChildren().at(0);
  EXPECT_EQ(building->getLocalZOrder(), 1);
  // The building is a child of the floor, so this is in the floor's own space: its bottom edge
  // rests on the floor's top edge.
  EXPECT_EQ(building->getPosition(),
            Vec2(kCentreX, floorHeight + building->getContentSize().height / 2));
  EXPECT_EQ(building->getColor(), kite::Color3B(166, 166, 166));
  EXPECT_EQ(vorra_test::sentMessages(),
            std::vector<std::string>{vorra_test::bridgeText("hideBanner")});
}

TEST(VorraGameScene, BannersFlyInAndOutAndTheScoreFadesInAfterThem) {
  PlayScene s;
  kite::Node* ready = nullptr;
  kite::Node* guide = nullptr;
  // The layer is searched for the banners by sprite type and depth 5. Their starting places tell
  // them apart: the guide waits left of the screen at x -100, the other above it at x 240.
  for (kite::Node* child : s.game->getChildren()) {
    auto* sprite = dynamic_cast<kite::Sprite*>(child);
    if (!sprite || sprite->getLocalZOrder() != 5) continue;
    if (sprite->getPositionX() < 0)
      guide = sprite;
    else
      ready = sprite;
  }
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(ready->getPosition(), Vec2(kCentreX, kTop + 100));
  EXPECT_EQ(guide->getPosition(), Vec2(-100, kCentreY));
  // The moments are totals since the start: both banners in place at 0.6 s, still there at 1.28 s
  // and gone by 1.9 s.
  const struct {
    double at;
    Vec2 ready, guide;
  } moments[] = {{0.6, Vec2(kCentreX, kTop - 50), Vec2(kCentreX, kCentreY)},
                 {1.28, Vec2(kCentreX, kTop - 50), Vec2(kCentreX, kCentreY)},
                 {1.9, Vec2(kCentreX, kTop + 100), Vec2(kRight + 100, kCentreY)}};
  double now = 0;
  for (const auto& m : moments) {
    // stepSeconds takes a span, so the time already run is subtracted, for example 1.28 - 0.6 =
    // 0.68 s.
    s.env.h.stepSeconds(m.at - now);
    now = m.at;
    EXPECT_NEAR(ready->getPositionY(), m.ready.y, 0.01) << "at " << m.at;
    EXPECT_NEAR(guide->getPositionX(), m.guide.x, 0.01) << "at " << m.at;
    EXPECT_EQ(s.game->getScoreLabel()->getOpacity(), 0) << "at " << m.at;
  }
  // Now 2.25 s in. The score was still invisible at 1.9 s, so its whole fade falls between the two
  // readings.
  s.env.h.stepSeconds(0.35);
  EXPECT_EQ(s.game->getScoreLabel()->getOpacity(), 255);
}

TEST(VorraGameScene, BeforeTheFirstTapTheBirdWaitsAndTheFloorEndsNothing) {
  PlayScene s;
  s.env.h.stepSeconds(2);
  EXPECT_EQ(s.game->getBird()->getPosition(), Vec2(kCentreX, 185));
  EXPECT_FLOAT_EQ(s.game->getBird()->getRotation(), 0);
  // This is well below the floor's top at 60, where a bird in play would crash. Before the first
  // tap it must have no effect.
  s.game->getBird()->setPositionY(0);
  s.env.h.step(3);
  EXPECT_FALSE(s.game->getIsCrashed());
  EXPECT_EQ(s.game->getVelocity(), Vec2(0, 0));
}

TEST(VorraGameScene, TheFirstTapPicksASideByTheDrawAndLaterTapsMirrorIt) {
  for (bool left : {true, false}) {
    PlayScene s;
    // Seeded after the scene is built, because the build takes draws from the same generator. A
    // draw above 0.5 sends the bird left.
    PlayScene::nextDrawAbove(left);
    s.tap();
    EXPECT_TRUE(s.game->getIsStarted());
    EXPECT_EQ(s.game->getTargetVelocity(), Vec2(left ? -300 : 300, 120));
    EXPECT_EQ(s.timeline(), "Default Timeline");
    const auto plays = s.env.audio->callsNamed("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].file.find("bladeloop.mp3"), std::string::npos);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1);
    EXPECT_FLOAT_EQ(plays[0].pan, 0);
    EXPECT_FLOAT_EQ(plays[0].gain, 1);

    // Lets the bird gain sideways speed, so that the small value read after the next tap shows
    // that the old velocity was dropped.
    s.env.h.stepSeconds(0.5);
    ASSERT_NE(s.game->getVelocity().x, 0);
    // A bare touch and one step give exactly one frame of easing, so the velocity can be
    // predicted: 300 x 3 / 60 = 15 towards the new side.
    s.env.h.touchDown(1, Vec2(10, 10));
    s.env.h.step();
    EXPECT_EQ(s.game->getTargetVelocity(), Vec2(left ? 300 : -300, 120));
    // Zero at the tap, then one frame of easing towards the mirrored side.
    EXPECT_NEAR(s.game->getVelocity().x, (left ? 300 : -300) * 3.0 / 60, 1e-3);
    // One jump for two taps: the first tap started the looping blade sound instead.
    EXPECT_EQ(s.plays("jump.mp3"), 1);
    s.env.h.touchUp(1, Vec2(10, 10));
    s.env.h.step();
  }
}

TEST(VorraGameScene, VelocityEasesAtThreePerSecondAndTheBirdTiltsTowardsItsDrift) {
  PlayScene s;
  PlayScene::nextDrawAbove(false);  // to the right
  // The finger stays down for the whole test. No further tap can reset the velocity, and the
  // frames can be counted exactly.
  s.env.h.touchDown(1, Vec2(10, 10));
  s.env.h.step();
  const float dt = 1.0f / 60;
  // One frame: (0, 0) x (1 - 3dt) + (300, 120) x 3dt.
  EXPECT_NEAR(s.game->getVelocity().x, 300 * 3 * dt, 1e-3);
  EXPECT_NEAR(s.game->getVelocity().y, 120 * 3 * dt, 1e-3);
  // The first frame eases the velocity to 15 and already moves the bird by it, 15 / 60 = 0.25
  // units. Moving before easing would leave it at the centre.
  EXPECT_NEAR(s.game->getBird()->getPositionX(), kCentreX + 15 * dt, 1e-3);
  EXPECT_NEAR(s.game->getBird()->getRotation(), 20 * dt * 5, 1e-3);
  // n frames: v = 120 (1 - (1 - 3dt)^n), rotation 20 (1 - (1 - 5dt)^n).
  const int n = 90;
  // One frame has already run, so n - 1 more make 90. By then the climb is about 118.8 of 120 and
  // the tilt about 19.99 of 20 degrees.
  s.env.h.step(n - 1);
  EXPECT_NEAR(s.game->getVelocity().y, 120 * (1 - std::pow(1 - 3 * dt, n)), 1e-2);
  EXPECT_NEAR(s.game->getBird()->getRotation(), 20 * (1 - std::pow(1 - 5 * dt, n)), 1e-2);
}

TEST(VorraGameScene, TheBirdWrapsFromOneSideToTheOther) {
  for (bool left : {true, false}) {
    PlayScene s;
    PlayScene::nextDrawAbove(left);
    s.tap();
    // After half a second the bird drifts at roughly 236 units a second or more, nearly 4 a frame,
    // which is plenty to cross an edge 0.01 away.
    s.env.h.stepSeconds(0.5);
    const float y = s.game->getBird()->getPositionY();
    s.game->getBird()->setPosition(left ? 0.01f : kRight - 0.01f, y);
    s.env.h.step();
    // The bird lands exactly on the opposite edge; the distance by which it overshot is not
    // carried over.
    EXPECT_FLOAT_EQ(s.game->getBird()->getPositionX(), left ? kRight : 0) << left;
  }
}

TEST(VorraGameScene, RowsAndCloudsAreMadeOneAFrameUpToNineAndEight) {
  PlayScene s;
  // Nine frames would do for the rows. The others show that creation stops at nine rows and eight
  // clouds.
  s.env.h.step(20);
  const auto& rows = s.game->getHammers();
  ASSERT_EQ(rows.size(), 9u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Row 0 lies at 426 + 150 = 576 and row 8 at 576 + 8 x 200 = 2176.
    EXPECT_FLOAT_EQ(rows.at(i)->getPositionY(), kCentreY + 150 + 200 * i);
    EXPECT_FLOAT_EQ(rows.at(i)->getPositionX(), 0);
    EXPECT_FLOAT_EQ(rows.at(i)->getM_gap(), 120);
    // With a gap 120 wide starting from 40 up to just under 200, its right end stays below 320,
    // inside the 480 width.
    EXPECT_GE(rows.at(i)->getM_gapX(), 40);
    EXPECT_LT(rows.at(i)->getM_gapX(), 200);
    EXPECT_EQ(rows.at(i)->getParent(), s.game->getGameNode());
    EXPECT_EQ(rows.at(i)->getLocalZOrder(), 0);
  }
  const auto& clouds = s.game->getClouds();
  ASSERT_EQ(clouds.size(), 8u);
  // Each cloud is measured from the one before it, the first from the screen centre, so the 70 to
  // 130 range applies to the spacing and not to the absolute height.
  float below = kCentreY;
  for (kite::Node* cloud : clouds) {
    EXPECT_GE(cloud->getPositionY() - below, 70);
    EXPECT_LT(cloud->getPositionY() - below, 130);
    EXPECT_GE(cloud->getPositionX(), 0);
    EXPECT_LT(cloud->getPositionX(), 360);
    EXPECT_EQ(cloud->getLocalZOrder(), -1);
    below = cloud->getPositionY();
  }
}

TEST(VorraGameScene, ARowCountsOnceWhenTheBirdIsAboveItAndGoesOnceFarBelow) {
  PlayScene s;
  s.env.h.step(10);
  VorraHammer* first = s.game->getHammers().at(0);
  // Holds the row alive after the layer drops it, so that its parent can still be read near the
  // end of the test.
  kite::RefPtr<VorraHammer> kept(first);
  // Above the first row, in its gap, clear of its lines.
  const float gapMiddle = first->getM_gapX() + 60;
  s.game->getBird()->setPosition(gapMiddle, first->getPositionY() + 1);
  s.env.h.step();
  EXPECT_EQ(s.game->getScore(), 1);
  EXPECT_TRUE(first->getHasPassed());
  s.env.h.step();
  EXPECT_EQ(s.game->getScore(), 1);
  EXPECT_EQ(s.game->getScoreLabel()->getString(), "1");
  // The row stays until its y is below bird y - centre y - 20.
  s.game->getBird()->setPosition(gapMiddle, first->getPositionY() + kCentreY + 20);
  // For the row at 576 the bird is at 1022, and 1022 - 426 - 20 = 576. The row is exactly on the
  // limit and not below it, so it stays; half a unit higher removes it.
  s.env.h.step();
  EXPECT_EQ(s.game->getHammers().at(0), first);
  s.game->getBird()->setPosition(gapMiddle, first->getPositionY() + kCentreY + 20.5f);
  s.env.h.step();
  EXPECT_FALSE(s.game->getHammers().contains(first));
  EXPECT_EQ(first->getParent(), nullptr);
  // Its successor is made in the next frame.
  EXPECT_EQ(s.game->getHammers().size(), 8u);
  s.env.h.step();
  EXPECT_EQ(s.game->getHammers().size(), 9u);
}

TEST(VorraGameScene, TouchingARowHitsOnceTheBirdFallsSpinningAndCrashesOnTheFloor) {
  PlayScene s;
  s.tap();
  // Gives the layer time to make its rows, so that row 0 exists.
  s.env.h.step(10);
  VorraHammer* row = s.game->getHammers().at(0);
  // On the left arm, 10 units left of its end.
  s.game->getBird()->setPosition(row->getM_gapX() - 10, row->getPositionY());
  // Forgets the sounds of the starting tap, so the counts below begin with the hit.
  s.env.audio->clear();
  s.env.h.step();
  EXPECT_TRUE(s.game->getIsHit());
  EXPECT_EQ(s.plays("hit.mp3"), 1);
  EXPECT_EQ(s.game->getTargetVelocity(), Vec2(0, -900));
  EXPECT_EQ(s.timeline(), "stop");
  kite::LayerColor* flash = nullptr;
  for (kite::Node* child : s.game->getChildren())
    if (child->getLocalZOrder() == 9) flash = dynamic_cast<kite::LayerColor*>(child);
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->getColor(), kite::Color3B(255, 255, 255));
  EXPECT_EQ(flash->getOpacity(), 190);
  s.env.h.stepSeconds(0.1);
  EXPECT_EQ(flash->getOpacity(), 0);
  // The faded flash is not removed and remains a child of the layer.
  EXPECT_EQ(flash->getParent(), s.game);

  // A tap while falling only plays the jump.
  s.tap();
  EXPECT_EQ(s.game->getTargetVelocity(), Vec2(0, -900));
  EXPECT_EQ(s.plays("jump.mp3"), 1);

  // Falling through the rows below hits nothing more; the floor ends it.
  for (int i = 0; i < 600 && !s.game->getIsCrashed(); ++i) s.env.h.step();
  ASSERT_TRUE(s.game->getIsCrashed());
  EXPECT_EQ(s.plays("hit.mp3"), 1);
  EXPECT_EQ(s.plays("crash.mp3"), 1);
  EXPECT_FALSE(s.env.audio->callsNamed("stopAllEffects").empty());
  // At up to 900 units a second the bird falls as much as 15 in a frame, so it has to be set onto
  // the floor's top edge and not left where it stopped.
  EXPECT_FLOAT_EQ(s.game->getBird()->getPositionY(), s.floorTop());
  EXPECT_FLOAT_EQ(s.game->getBird()->getRotation(), 180);
  EXPECT_EQ(s.game->getBird()->getNumberOfRunningActions(), 0u);
  s.env.h.step(5);
  EXPECT_FLOAT_EQ(s.game->getBird()->getRotation(), 180);
  // Five frames after the crash is too early for the panel; it must be up after another 0.4 s.
  EXPECT_EQ(s.game->getGameOverPanel(), nullptr);
  s.env.h.stepSeconds(0.4);
  EXPECT_NE(s.game->getGameOverPanel(), nullptr);
}

TEST(VorraGameScene, TwoRowsTouchedInOneFrameHitOnce) {
  PlayScene s;
  s.tap();
  s.env.h.step(10);
  VorraHammer* lower = s.game->getHammers().at(0);
  VorraHammer* upper = s.game->getHammers().at(1);
  // Both rows at one height with the bird on an arm of each.
  upper->setPosition(lower->getPosition());
  // Ten units left of the nearer gap is on the left arm of both rows. Gaps start at 40 or more, so
  // x is at least 30.
  const float x = std::min(lower->getM_gapX(), upper->getM_gapX()) - 10;
  ASSERT_GT(x, 0);
  s.game->getBird()->setPosition(x, lower->getPositionY());
  // Both rows must really be touched, or a single hit would prove nothing about the second one.
  ASSERT_TRUE(lower->collideWithPos(s.game->getBird()->getPosition()));
  ASSERT_TRUE(upper->collideWithPos(s.game->getBird()->getPosition()));
  s.env.audio->clear();
  s.env.h.step();
  EXPECT_TRUE(s.game->getIsHit());
  EXPECT_EQ(s.plays("hit.mp3"), 1);
  // Flashes stay in the layer after fading, so a second hit would be counted here.
  int flashes = 0;
  for (kite::Node* child : s.game->getChildren())
    if (child->getLocalZOrder() == 9) ++flashes;
  EXPECT_EQ(flashes, 1);
}

TEST(VorraGameScene, AHitHighUpBringsTheFloorToOneViewHeightBelowTheBird) {
  // The floor's top edge starts at its height; it moves only when it lies
  // more than 100 below bird y - top y.
  const struct {
    float birdY;
    bool moves;
  } cases[] = {{500, false}, {0, false}, {1012, false}, {1013, true}, {5000, true}};
  for (const auto& c : cases) {
    PlayScene s;
    const float floorHeight = s.game->getFloor()->getContentSize().height;
    // The floor's top is then at 60. Bird y 1012 puts the target at 160, exactly 100 above it,
    // which is not enough; 1013 makes it 101 and the floor moves.
    ASSERT_FLOAT_EQ(floorHeight, 60);  // the cases assume the 60-unit floor
    s.game->getBird()->setPosition(kCentreX, c.birdY);
    // Called directly, so the bird needs no row to hit at these heights.
    s.game->gameWillOver();
    const Vec2 q(kCentreX, c.birdY - kTop);
    if (c.moves) {
      EXPECT_EQ(s.game->getFloor()->getPosition(), q) << c.birdY;
    } else {
      EXPECT_EQ(s.game->getFloor()->getPosition(), Vec2(kCentreX, 30)) << c.birdY;
    }
    // The camera has to run once with the floor in its new place before its limit can be checked.
    // For bird y 5000 the floor is centred at 4148 with its bottom edge at 4118.
    s.env.h.step();
    // The view never shows below the floor's bottom edge.
    const float bottom = s.game->getFloor()->getPositionY() - floorHeight / 2;
    EXPECT_LE(s.game->getGameNode()->getPositionY(), -bottom + 0.01f) << c.birdY;
    EXPECT_NE(s.game->getGameNode()->getActionByTag(999), nullptr);
  }
}

TEST(VorraGameScene, TheCameraFollowsUpToY32767ThenTheBirdLeavesTheView) {
  // The camera centres the bird at node y 426 - bird y, held between two limits. Bird y 185 would
  // give 241 and is held at 0; 32341 gives -31915, just at the far limit; 40000 would give -39574
  // and is held at -31915.
  const struct {
    float birdY;
    float nodeY;
  } cases[] = {{185, 0},
               {1000, kCentreY - 1000},
               {32767 - kCentreY, -(32767 - kTop)},
               {40000, -(32767 - kTop)}};
  for (const auto& c : cases) {
    PlayScene s;
    s.game->getBird()->setPosition(kCentreX, c.birdY);
    s.env.h.step(2);
    EXPECT_NEAR(s.game->getGameNode()->getPositionY(), c.nodeY, 0.01) << c.birdY;
    EXPECT_FLOAT_EQ(s.game->getGameNode()->getPositionX(), 0) << c.birdY;
  }
}

}  // namespace
