/*
 * Checks the hero node by running it in a small physics scene and reading the result back. Each
 * test builds its own HeroEnv, which puts the hero under a plain play node, and then moves time on
 * by stepping frames or calls the hero directly. The trail diamonds are children of that play node
 * and not of the hero, so the tests look for them there by image. The halos and the ring hang on
 * the hero itself and are read through its getters. Frame counts in the trail tests assume sixty
 * steps a second.
 */
#include "NomHero.h"

#include <gtest/gtest.h>

#include "kite/Physics.h"
#include "kite/Scene.h"
#include "nom_fixture.h"
#include "nom_support.h"

namespace {

using nom_test::shows;
using nom_test::spritesOf;

// A hero in a running physics scene, inside a play node as the game has it.
struct HeroEnv {
  // Gravity is off so that the hero stays at (100, 200), which the trail test relies on when it
  // compares a diamond's place with the hero's. The tree is complete before the scene runs.
  HeroEnv() {
    kite::Scene* scene = kite::Scene::createWithPhysics();
    scene->getPhysicsWorld()->setGravity(kite::Vec2(0, 0));
    field = kite::Node::create();
    scene->addChild(field);
    hero = NomHero::create();
    field->addChild(hero, 8);
    hero->setPosition(kite::Vec2(100, 200));
    env.h.runScene(scene);
  }
  // Built before the constructor body runs, so the harness exists when the scene is created. The
  // two raw pointers below do not own their nodes; the scene tree keeps them alive.
  nom_test::NomEnv env;
  kite::Node* field = nullptr;
  NomHero* hero = nullptr;
};

TEST(NomHeroTest, BuildsDotHalosRingAndBody) {
  HeroEnv e;
  NomHero* hero = e.hero;
  const struct {
    kite::Sprite* sprite;
    const char* image;
    int depth;
  } children[] = {
      {hero->getAbsorbRing(), "nomva_dot_halo_01.png", 0},
      {hero->getBackHalo(), "nomva_yellow_halo_02.png", 1},
      {hero->getFrontHalo(), "nomva_yellow_halo_01.png", 2},
      {hero->getMBody(), "nomva_yellow_dot.png", 5},
  };
  for (const auto& c : children) {
    // Stops the test on a missing sprite, because the lines after it go through the pointer.
    ASSERT_NE(c.sprite, nullptr) << c.image;
    EXPECT_TRUE(shows(c.sprite, c.image)) << c.image;
    EXPECT_EQ(c.sprite->getParent(), hero) << c.image;
    EXPECT_EQ(c.sprite->getLocalZOrder(), c.depth) << c.image;
  }
  // Tag 9 goes with a shown halo and tag 8 with a hidden one, as the absorb sum test below checks.
  // A new hero therefore counts as having its halos shown.
  EXPECT_EQ(hero->getFrontHalo()->getTag(), 9);
  EXPECT_EQ(hero->getBackHalo()->getTag(), 9);
  for (kite::Sprite* s : {hero->getFrontHalo(), hero->getBackHalo(), hero->getMBody()}) {
    EXPECT_FLOAT_EQ(s->getScaleX(), 0.7f);
    EXPECT_FLOAT_EQ(s->getScaleY(), 0.7f);
  }
  EXPECT_EQ(hero->getMBody()->getPosition(), kite::Vec2(0, 0));
  EXPECT_EQ(hero->getMBody()->getAnchorPoint(), kite::Vec2(0.5f, 0.5f));
  // The bounding box includes the 0.7 scale, so the ring and the body are sized from the dot as
  // drawn. A dot 21 wide would give a ring scale of 21 / 30 = 0.7.
  const kite::Size dot = hero->getMBody()->getBoundingBox().size;
  ASSERT_GT(dot.width, 0);
  EXPECT_FLOAT_EQ(hero->getAbsorbRing()->getScaleX(), dot.width / 30);
  EXPECT_TRUE(hero->getAbsorbRing()->isVisible());
  EXPECT_EQ(hero->getContentSize(), kite::Size(0, 0));

  kite::PhysicsBody* body = hero->getPhysicsBody();
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->getShapes().size(), 1u);
  const float radius = dot.height / 2;
  EXPECT_EQ(body->getFirstShape()->getType(), kite::PhysicsShape::Type::Circle);
  EXPECT_NEAR(body->getFirstShape()->getArea(), 3.14159265f * radius * radius, 0.01f);
  // Mass is area times 0.1, so it changes with the dot's size.
  EXPECT_NEAR(body->getMass(), 0.1f * 3.14159265f * radius * radius, 0.001f);
  EXPECT_FALSE(body->isRotationEnabled());
  // Contact mask 1 matches the category 1 that enemies carry, and their contact mask 7 covers this
  // 6, so each side names the other.
  EXPECT_EQ(body->getCategoryBitmask(), 6u);
  EXPECT_EQ(body->getCollisionBitmask(), 14u);
  EXPECT_EQ(body->getContactTestBitmask(), 1u);
  EXPECT_FALSE(hero->onTouchBegan(nullptr, nullptr));
}

TEST(NomHeroTest, DropsATrailDiamondEverySeventhFrameAtSixtyFrames) {
  HeroEnv e;
  e.hero->setRotation(30);
  std::vector<int> dropFrames;
  size_t seen = 0;
  size_t most = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    e.env.h.step();
    const std::vector<kite::Sprite*> diamonds = spritesOf(e.field, "boom2_tex.png");
    // A drop shows only as a higher count. If one diamond went in the same frame as another came,
    // the count would stand still and the gap would read as 14.
    if (diamonds.size() > seen) dropFrames.push_back(frame);
    seen = diamonds.size();
    most = std::max(most, diamonds.size());
  }
  ASSERT_GE(dropFrames.size(), 3u);
  for (size_t i = 1; i < dropFrames.size(); ++i) EXPECT_EQ(dropFrames[i] - dropFrames[i - 1], 7);
  // Each fades for 0.8 s: 48 frames of a drop every 7.
  EXPECT_GE(most, 6u);
  // 48 / 7 is about 6.9, so at the peak six or seven are alive together.
  EXPECT_LE(most, 7u);

  kite::Sprite* diamond = spritesOf(e.field, "boom2_tex.png").back();
  EXPECT_EQ(diamond->getLocalZOrder(), 2);
  EXPECT_EQ(diamond->getPosition(), e.hero->getPosition());
  EXPECT_FLOAT_EQ(diamond->getScaleX(), 0.5f);
  EXPECT_FLOAT_EQ(diamond->getRotation(), 30 + 45);
}

TEST(NomHeroTest, DiamondFadesOverPointEightSecondsAndGoes) {
  HeroEnv e;
  e.env.h.step(7);
  std::vector<kite::Sprite*> diamonds = spritesOf(e.field, "boom2_tex.png");
  ASSERT_EQ(diamonds.size(), 1u);
  // Keeps the sprite alive after the field lets go of it, so that its parent can still be read at
  // the end.
  kite::RefPtr<kite::Sprite> first(diamonds[0]);
  // A hidden hero drops no more, which leaves this one diamond to watch.
  e.hero->setVisible(false);
  // 24 frames are 0.4 s, half of the fade. Opacity falls by about 5.3 a frame, so the tolerance of
  // 8 allows an offset of one frame.
  e.env.h.step(24);
  EXPECT_NEAR(first->getOpacity(), 255 / 2, 8);
  EXPECT_FLOAT_EQ(first->getScaleX(), 0.5f);
  // 24 + 25 = 49 frames, one past the 48 of the fade.
  e.env.h.step(25);
  EXPECT_EQ(first->getParent(), nullptr);
}

TEST(NomHeroTest, HiddenDotDropsNothingAndItsTimerStands) {
  HeroEnv e;
  e.env.h.step(3);
  const float timer = e.hero->getTrailTimer();
  EXPECT_GT(timer, 0);
  e.hero->setVisible(false);
  e.env.h.step(30);
  // The timer is held at its value, not reset, so a hero shown again goes on from where it
  // stopped.
  EXPECT_FLOAT_EQ(e.hero->getTrailTimer(), timer);
  EXPECT_TRUE(spritesOf(e.field, "boom2_tex.png").empty());
}

TEST(NomHeroTest, HalosFollowTheAbsorbSum) {
  HeroEnv e;
  NomHero* hero = e.hero;
  const struct {
    float sum;
    bool ring;
    int tag;
    float scaleAfter;
    size_t actionsStarted;
  } steps[] = {
      {0.0f, false, 8, 0.0f, 1},  // shown at build: shrinks
      {0.0f, false, 8, 0.0f, 0},  // already hidden
      {0.5f, true, 9, 0.5f, 1},   // grows, to 0.5 rather than the build's 0.7
      {1.2f, true, 9, 0.5f, 0},   // already shown: not restarted
      {-1.0f, false, 8, 0.0f, 1}, {0.01f, true, 9, 0.5f, 1},
  };
  // The rows run in order on one hero, and each starts from the state the last one left. An action
  // starts only when the sum crosses between zero or less and above zero.
  for (const auto& s : steps) {
    hero->updateWithTotalRate(s.sum);
    EXPECT_EQ(hero->getAbsorbRing()->isVisible(), s.ring) << s.sum;
    EXPECT_EQ(hero->getFrontHalo()->getTag(), s.tag) << s.sum;
    EXPECT_EQ(hero->getFrontHalo()->getNumberOfRunningActions(), s.actionsStarted) << s.sum;
    EXPECT_EQ(hero->getBackHalo()->getNumberOfRunningActions(), s.actionsStarted) << s.sum;
    // Lets the scaling finish, so that the running actions counted in the next row belong to that
    // row's call alone.
    e.env.h.stepSeconds(0.12);
    EXPECT_NEAR(hero->getFrontHalo()->getScaleX(), s.scaleAfter, 1e-4) << s.sum;
    EXPECT_NEAR(hero->getBackHalo()->getScaleX(), s.scaleAfter, 1e-4) << s.sum;
  }
}

TEST(NomHeroTest, TurnsItsDotWithoutWrapping) {
  HeroEnv e;
  e.hero->rotateByDegree(1080.0f / 60);
  EXPECT_FLOAT_EQ(e.hero->getMBody()->getRotation(), 18);
  EXPECT_FLOAT_EQ(e.hero->getRotation(), 0);
  // 18 + 30 x 20 = 618, well over a full turn, and the angle is kept as it is. Only the dot turns;
  // the hero node stays at 0.
  for (int i = 0; i < 30; ++i) e.hero->rotateByDegree(20);
  EXPECT_FLOAT_EQ(e.hero->getMBody()->getRotation(), 618);
}

TEST(NomHeroTest, CarriesItsTuning) {
  HeroEnv e;
  EXPECT_FLOAT_EQ(e.hero->getTotalAbsorbing(), 0);
  e.hero->setBaseRotateSpeed(180);
  e.hero->setMaxAbsorbDistance(100);
  e.hero->setAbsorbHpPerSecond(15);
  e.hero->setTotalAbsorbing(12.5f);
  EXPECT_FLOAT_EQ(e.hero->getBaseRotateSpeed(), 180);
  EXPECT_FLOAT_EQ(e.hero->getMaxAbsorbDistance(), 100);
  EXPECT_FLOAT_EQ(e.hero->getAbsorbHpPerSecond(), 15);
  EXPECT_FLOAT_EQ(e.hero->getTotalAbsorbing(), 12.5f);
}

}  // namespace
