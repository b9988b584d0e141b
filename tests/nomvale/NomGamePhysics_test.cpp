/*
 * Steers a running game by touches and fixed time steps, and checks what dragging, collisions and
 * the end of a run do to the hero, rocks and enemies. SteerEnv starts play, empties the field of
 * the first wave, puts the hero in the middle and sets a finger down. The tests then add rocks and
 * enemies of known size and speed, drag or step, and read positions, velocities, the log and the
 * audio record. The order matters: the field is cleared before a test adds its own objects, and a
 * drag needs the finger that the constructor put down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NomGameScene.h"
#include "NomObjectBasic.h"
#include "VisibleRect.h"
#include "kite/Actions.h"
#include "kite/Label.h"
#include "kite/ParticleSystem.h"
#include "kite/Physics.h"
#include "nom_fixture.h"
#include "nom_support.h"

namespace {

using nom_test::GameEnv;

// Shared by the bodies made in addRock and addEnemy, so both sides of a collision have the same
// material.
const kite::PhysicsMaterial kMaterial(0.1f, 1.0f, 0.0f);

// A name without a slash comes back whole: rfind gives npos, and npos + 1 wraps to 0.
std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A rock of the play node with the rock's body filter (the body is made
// here when the rock's own build gives none).
NomRock* addRock(NomGameScene* game, const std::vector<kite::Vec2>& points, int tag) {
  NomRock* rock = NomRock::create(points);
  if (!rock->getPhysicsBody()) {
    kite::PhysicsBody* body = kite::PhysicsBody::createPolygon(points, kMaterial);
    // Static, so a hit does not push the rock away. The tests and the scene move it by its
    // position.
    body->setDynamic(false);
    body->setCategoryBitmask(NomRock::kCategoryMask);
    body->setCollisionBitmask(NomRock::kCollisionMask);
    body->setContactTestBitmask(NomRock::kContactMask);
    rock->setPhysicsBody(body);
  }
  // The tag decides how a drag treats the rock: wave rocks are shifted, edge rocks stay.
  rock->setTag(tag);
  game->getGamePlayNode()->addChild(rock, NomGameScene::kRockDepth);
  return rock;
}

// The corners run from the lower left up, across and down, so box(40, 40, 20, 20) gives (40, 40),
// (40, 60), (60, 60), (60, 40).
std::vector<kite::Vec2> box(float x, float y, float w, float h) {
  return {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
}

// An enemy with the enemy's body filter, moving at velocity.
NomObject* addEnemy(NomGameScene* game, const kite::Vec2& at, const kite::Vec2& velocity) {
  NomObject* enemy = NomObjectBasic::create(kite::Size(15, 15), 120);
  if (!enemy->getPhysicsBody()) {
    kite::PhysicsBody* body = kite::PhysicsBody::createBox(kite::Size(15, 15), kMaterial);
    // Without rotation a bounce changes only the enemy's path, which keeps the expected positions
    // simple.
    body->setRotationEnable(false);
    body->setCategoryBitmask(NomObject::kCategoryMask);
    body->setCollisionBitmask(NomObject::kCollisionMask);
    body->setContactTestBitmask(NomObject::kContactMask);
    enemy->setPhysicsBody(body);
  }
  enemy->setPosition(at);
  // The enemy joins the play node but is not put in the scene's moving list here, so its path in
  // these tests comes from the velocity given below.
  game->getGamePlayNode()->addChild(enemy);
  // Set last, so that it replaces any velocity given while the enemy was built or added.
  enemy->getPhysicsBody()->setVelocity(velocity);
  return enemy;
}

// Play started (home screen gone), a finger down at (100, 100).
struct SteerEnv {
  explicit SteerEnv(bool tutorial = false) : e(tutorial) {
    e.tapToPlay();
    e.env.h.stepSeconds(0.3);
    // Set again after the start, so the flag has the value the test asked for whatever starting
    // play did to it.
    QFHelper::getInstance()->setIsInTut(tutorial);
    clearWave();
    hero = e.game->getMainCharObj();
    hero->setPosition(kite::Vec2(160, 240));
    // Must be the starting value of the finger field, because drag works out its next point from
    // that field.
    e.env.h.touchDown(1, kite::Vec2(100, 100));
    e.env.h.step();
  }
  // Moves the finger by a distance, not to a point, and keeps the sum, so several drags follow on
  // from each other. The one frame after it lets the scene act on the move.
  void drag(const kite::Vec2& by) {
    finger = finger + by;
    e.env.h.touchMove(1, finger);
    e.env.h.step();
  }
  // The first wave's spawn, enemies and rocks leave the field to the test.
  void clearWave() {
    kite::Node* field = e.game->getGamePlayNode();
    // The spawn still to come runs as an action on the play node. Left running, it would bring new
    // enemies into the middle of a test.
    field->stopAllActions();
    std::vector<kite::Node*> wave;
    // Collected first and removed afterwards, because removing a child changes the list being
    // walked.
    for (kite::Node* child : field->getChildren()) {
      if (dynamic_cast<NomObject*>(child) || child->getTag() == NomGameScene::kTagWaveRock)
        wave.push_back(child);
    }
    for (kite::Node* child : wave) child->removeFromParent();
    // The moving list holds its own references, so enemies taken out of the field would otherwise
    // still be counted and stepped.
    e.game->setMovingObjs(kite::RefVector<NomObject>());
  }
  GameEnv e;
  NomHero* hero = nullptr;
  kite::Vec2 finger{100, 100};
};

// The hero goes 1.7 times as far as the finger, and wave rocks go 0.05 of the hero's way in the
// other direction. A drag of 10 moves the hero by 17 to 177 and the rock by 17 * -0.05 = -0.85.
TEST(NomGamePhysicsTest, DragMovesTheHeroFasterAndTheWaveRocksBack) {
  SteerEnv s;
  ASSERT_TRUE(s.e.game->getTouchActive());
  NomRock* waveRock = addRock(s.e.game, box(40, 40, 20, 20), NomGameScene::kTagWaveRock);
  NomRock* wall = addRock(s.e.game, box(-80, -80, 80, 640), NomGameScene::kTagEdgeRock);
  // A rock with neither a body nor a rock tag, to show that being in the play node is not enough
  // to be shifted.
  NomRock* bare = NomRock::create(box(200, 40, 20, 20));
  if (bare->getPhysicsBody()) bare->setPhysicsBody(nullptr);
  s.e.game->getGamePlayNode()->addChild(bare);
  s.drag(kite::Vec2(10, 0));
  EXPECT_NEAR(s.hero->getPositionX(), 177, 1e-3);
  EXPECT_NEAR(s.hero->getPositionY(), 240, 1e-3);
  EXPECT_NEAR(waveRock->getPositionX(), -0.85f, 1e-4);
  // The walls have to stay, or the border of the field would wander with the steering.
  EXPECT_EQ(wall->getPosition(), kite::Vec2(0, 0));
  EXPECT_EQ(bare->getPosition(), kite::Vec2(0, 0));
}

// The hero is held to the field, but the rocks use the distance before that limit. A drag of -200
// asks for -340, which would put the hero at -180 and leaves him at 0, while the rock still moves
// by the full 340 * 0.05 = 17.
TEST(NomGamePhysicsTest, DragPastTheEdgeStopsTheHeroOnItWhileRocksShiftInFull) {
  const struct {
    kite::Vec2 drag;
    kite::Vec2 hero;
  } cases[] = {
      {{-200, 0}, {0, 240}},
      {{200, 0}, {320, 240}},
      {{0, 300}, {160, 480}},
      {{0, -300}, {160, 0}},
  };
  for (const auto& c : cases) {
    // A fresh scene for each case, since a drag leaves both the hero and the finger elsewhere.
    SteerEnv s;
    NomRock* rock = addRock(s.e.game, box(140, 200, 10, 10), NomGameScene::kTagWaveRock);
    s.drag(c.drag);
    EXPECT_NEAR(s.hero->getPositionX(), c.hero.x, 1e-3);
    EXPECT_NEAR(s.hero->getPositionY(), c.hero.y, 1e-3);
    EXPECT_NEAR(rock->getPositionX(), c.drag.x * 1.7f * -0.05f, 1e-3);
    EXPECT_NEAR(rock->getPositionY(), c.drag.y * 1.7f * -0.05f, 1e-3);
  }
}

TEST(NomGamePhysicsTest, RunEndFreezesTheWorldAndStopsSteering) {
  SteerEnv s;
  NomGameScene* game = s.e.game;
  // Cleared here so that index 0 below is the first call made by the end of the run.
  s.e.env.audio->clear();
  game->startGameOver();
  EXPECT_TRUE(game->getIsGameOver());
  EXPECT_FALSE(s.hero->isVisible());
  EXPECT_FALSE(game->getTouchActive());
  EXPECT_FLOAT_EQ(game->getWorld()->getSpeed(), 0);
  EXPECT_FLOAT_EQ(game->getGameOverTimer(), 0);
  EXPECT_FALSE(game->getGameOverShown());
  std::vector<kite::ParticleSystem*> crashes;
  for (kite::Node* child : game->getGamePlayNode()->getChildren()) {
    if (auto* p = dynamic_cast<kite::ParticleSystem*>(child)) crashes.push_back(p);
  }
  // One crash only, drawn where the hero was; the hero himself is hidden but keeps his position.
  ASSERT_EQ(crashes.size(), 1u);
  EXPECT_EQ(crashes[0]->getLocalZOrder(), 4);
  EXPECT_EQ(crashes[0]->getPosition(), s.hero->getPosition());

  // A reference to the backend's own record, so it has to be read before the next clear.
  const std::vector<kite::AudioCall>& calls = s.e.env.audio->calls();
  std::vector<std::string> ops;
  for (const kite::AudioCall& c : calls) ops.push_back(c.op);
  // Checked before the indexing below. More calls may follow, and only the order of the first
  // three is fixed.
  ASSERT_GE(ops.size(), 3u);
  // Stopping comes before the crash sound, which it would otherwise cut off.
  EXPECT_EQ(ops[0], "stopAllEffects");
  EXPECT_EQ(ops[1], "playEffect");
  EXPECT_EQ(baseName(calls[1].file), "yello_crash.mp3");
  EXPECT_FLOAT_EQ(calls[1].pitch, 1);
  EXPECT_FLOAT_EQ(calls[1].pan, 0);
  EXPECT_FLOAT_EQ(calls[1].gain, 1);
  EXPECT_EQ(ops[2], "playMusic");
  EXPECT_EQ(baseName(calls[2].file), "prelude.mp3");
  EXPECT_FALSE(calls[2].loop);

  // Later calls change nothing; the finger no longer steers.
  s.e.env.audio->clear();
  // Several contacts can end the same run, so a second call must not play the sounds again.
  game->startGameOver();
  EXPECT_TRUE(s.e.env.audio->calls().empty());
  const kite::Vec2 at = s.hero->getPosition();
  s.drag(kite::Vec2(10, 0));
  EXPECT_EQ(s.hero->getPosition(), at);
}

// In the tutorial a crash does not end the run. It shows a warning, puts the hero back in the
// middle and the rocks back at their original positions, and drops the touch.
TEST(NomGamePhysicsTest, TutorialCrashWarnsRecentresAndRestoresTheRocks) {
  SteerEnv s(true);
  NomGameScene* game = s.e.game;
  NomRock* rock = addRock(game, box(40, 40, 20, 20), NomGameScene::kTagWaveRock);
  rock->setOriginalPos(kite::Vec2(0, 0));
  rock->setPosition(kite::Vec2(-30, 0));
  // Left running, this move would pull the rock away again after it was put back, so the crash has
  // to stop it too.
  rock->runAction(kite::MoveTo::create(1, kite::Vec2(-60, 0)));
  NomRock* wall = addRock(game, box(-80, -80, 80, 640), NomGameScene::kTagEdgeRock);
  wall->setOriginalPos(kite::Vec2(0, 0));
  // The wall is moved by hand because a drag would leave it in place. It shows that the restoring
  // covers edge rocks as well.
  wall->setPosition(kite::Vec2(3, 0));
  // Two crashes without a frame between them: the first must not block the second, and each adds
  // its own warning.
  for (int crash = 1; crash <= 2; ++crash) {
    s.hero->setPosition(kite::Vec2(20, 30));
    game->startGameOver();
    EXPECT_FALSE(game->getIsGameOver());
    EXPECT_TRUE(s.hero->isVisible());
    EXPECT_EQ(s.hero->getPosition(), VisibleRect::center());
    EXPECT_EQ(rock->getPosition(), kite::Vec2(0, 0));
    EXPECT_EQ(rock->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(wall->getPosition(), kite::Vec2(0, 0));
    // With the touch dropped, the finger still on the screen cannot drag the hero off the middle
    // at once.
    EXPECT_FALSE(game->getTouchActive());
  }
  std::vector<kite::Label*> warnings;
  for (kite::Node* child : game->getChildren()) {
    auto* label = dynamic_cast<kite::Label*>(child);
    if (label && label->getString() == NomGameScene::kTutWarning) warnings.push_back(label);
  }
  ASSERT_EQ(warnings.size(), 2u);
  kite::Label* warning = warnings[0];
  EXPECT_EQ(std::string(NomGameScene::kTutWarning),
            "YOU WILL DIE \n IF YOU HIT ENEMIES OR THE WALLS");
  EXPECT_EQ(warning->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(warning->getFontSize(), 15);
  EXPECT_EQ(warning->getLocalZOrder(), 10);
  EXPECT_EQ(warning->getPosition(), kite::Vec2(VisibleRect::center().x, 80));
  EXPECT_EQ(warning->getShadowColor(), kite::Color4B(0, 0, 0, 150));
  EXPECT_EQ(warning->getShadowOffset(), kite::Size(1, -0.5f));
  // The warning removes itself after fading. This reference keeps it readable for the last check.
  kite::RefPtr<kite::Label> kept(warning);
  // The times add up from the crash: full at 1.39 s, clearly fading at 1.54 s and removed by 1.74
  // s.
  s.e.env.h.stepSeconds(1.39);
  EXPECT_EQ(warning->getOpacity(), 255);
  s.e.env.h.stepSeconds(0.15);
  EXPECT_LT(warning->getOpacity(), 200);
  s.e.env.h.stepSeconds(0.2);
  EXPECT_EQ(warning->getParent(), nullptr);

  // A new touch steers again.
  s.e.env.h.touchUp(1, s.finger);
  s.e.env.h.touchDown(2, kite::Vec2(50, 50));
  s.e.env.h.step();
  s.e.env.h.touchMove(2, kite::Vec2(60, 50));
  s.e.env.h.step();
  // A drag of 10 gives 17 from the middle, so nothing of the earlier touch is carried over.
  EXPECT_NEAR(s.hero->getPositionX(), VisibleRect::center().x + 17, 1e-3);
}

TEST(NomGamePhysicsTest, TutorialWarningInChinese) {
  testing_support::HarnessOptions options = nom_test::portrait();
  // The language is part of the options because it has to be set before the scene is built.
  options.language = 1;
  GameEnv e(true, options);
  e.game->startGameOver();
  bool found = false;
  for (kite::Node* child : e.game->getChildren()) {
    auto* label = dynamic_cast<kite::Label*>(child);
    if (label && label->getString() == "不要撞到敌人或者墙壁哦") found = true;
  }
  EXPECT_TRUE(found);
}

TEST(NomGamePhysicsTest, TouchingAnEnemyEndsTheRunWithoutAPush) {
  SteerEnv s;
  // Starts 30 to the right of the hero and covers up to 120 * 0.2 = 24 units in the time stepped,
  // enough for the two bodies to meet.
  NomObject* enemy =
      addEnemy(s.e.game, s.hero->getPosition() + kite::Vec2(30, 0), kite::Vec2(-120, 0));
  s.e.env.h.stepSeconds(0.2);
  EXPECT_TRUE(s.e.game->getIsGameOver());
  // Exactly one line, so further contacts of the same crash do not report the end again.
  EXPECT_EQ(nom_test::debugLines(s.e.env.h.log(), "run ended by enemy"), 1u);
  // It went on through the hero until the world froze.
  EXPECT_LT(enemy->getPositionX(), s.hero->getPositionX() + 30);
}

TEST(NomGamePhysicsTest, TouchingARockEndsTheRun) {
  SteerEnv s;
  // The rock spans 150 to 190 and 230 to 270 and so covers the hero at (160, 240). They overlap at
  // once, and nothing has to move for the contact.
  addRock(s.e.game, box(150, 230, 40, 40), NomGameScene::kTagWaveRock);
  s.e.env.h.step(2);
  EXPECT_TRUE(s.e.game->getIsGameOver());
  EXPECT_EQ(nom_test::debugLines(s.e.env.h.log(), "run ended by rock"), 1u);
}

TEST(NomGamePhysicsTest, EnemiesPassThroughRocksUntilWallBound) {
  for (bool bound : {false, true}) {
    SteerEnv s;
    // Out of the enemy's way, so a touch with the hero cannot end the run and freeze the world.
    s.hero->setPosition(kite::Vec2(300, 20));
    addRock(s.e.game, box(100, 200, 20, 60), NomGameScene::kTagWaveRock);
    // Unhindered it would reach 60 + 120 = 180 in the second stepped, well past the rock between
    // 100 and 120. A bounce leaves it on the near side, moving left.
    NomObject* enemy = addEnemy(s.e.game, kite::Vec2(60, 230), kite::Vec2(120, 0));
    enemy->setshouldContactWall(bound);
    s.e.env.h.stepSeconds(1.0);
    if (bound) {
      EXPECT_LT(enemy->getPositionX(), 100) << "bounced";
      EXPECT_LT(enemy->getPhysicsBody()->getVelocity().x, 0);
    } else {
      EXPECT_GT(enemy->getPositionX(), 120) << "passed through";
      EXPECT_TRUE(enemy->getshouldContactWall()) << "bound once it left the rock";
    }
    EXPECT_FALSE(s.e.game->getIsGameOver());
  }
}

// An enemy is bound to the walls on leaving a rock only once it is low enough. The rock here spans
// top + 40 to top + 60, above that line.
TEST(NomGamePhysicsTest, LeavingARockAboveTheEntryLineDoesNotBind) {
  SteerEnv s;
  const float top = VisibleRect::top().y;
  addRock(s.e.game, box(100, top + 40, 100, 20), NomGameScene::kTagWaveRock);
  NomObject* enemy = addEnemy(s.e.game, kite::Vec2(150, top + 80), kite::Vec2(0, -120));
  enemy->setshouldContactWall(false);
  // 0.45 s at 120 is 54 units, so the enemy goes from top + 80 to about top + 26. Its upper side,
  // 7.5 higher, is then clear of the rock.
  s.e.env.h.stepSeconds(0.45);  // through the rock, still above top + 20
  EXPECT_LT(enemy->getPositionY(), top + 40);
  EXPECT_GT(enemy->getPositionY(), top + 20);
  EXPECT_FALSE(enemy->getshouldContactWall());
}

// A straight bounce would send the enemy up and down the same line. The nudge gives it a sideways
// speed from -50 up to, but not including, 50.
TEST(NomGamePhysicsTest, BoundEnemyLeavingARockStraightGetsASidewaysNudge) {
  SteerEnv s;
  s.hero->setPosition(kite::Vec2(300, 20));
  addRock(s.e.game, box(100, 100, 100, 20), NomGameScene::kTagWaveRock);
  // It meets the rock's upper side at 120 with its own lower side, after 160 - 7.5 - 120 = 32.5
  // units or about 0.27 s, so the bounce is over when the velocity is read.
  NomObject* enemy = addEnemy(s.e.game, kite::Vec2(150, 160), kite::Vec2(0, -120));
  s.e.env.h.stepSeconds(0.6);
  const kite::Vec2 v = enemy->getPhysicsBody()->getVelocity();
  EXPECT_NE(v.x, 0);
  EXPECT_GE(v.x, -50);
  EXPECT_LT(v.x, 50);
  // The upward speed is the old downward one, so the nudge touches only the sideways part.
  EXPECT_NEAR(v.y, 120, 1);
}

}  // namespace
