// The enemy base: its build, the absorbed and drifting steps with the
// numbers they give, the shadow, the speed it keeps, the trail squares, the
// HP bar and the death. Driven on a Basic (the kind that changes nothing).
#include "NomObject.h"

#include <gtest/gtest.h>

#include "NomObjectBasic.h"
#include "NomObjectProgresser.h"
#include "NomTailObject.h"
#include "enemy_fixture.h"
#include "kite/ParticleSystem.h"
#include "kite/ProgressTimer.h"
#include "kite/Scene.h"
#include "nom_support.h"

namespace {

using nom_test::EnemyEnv;
using nom_test::shows;

// The expected numbers below are worked out for this step, so changing it changes them.
constexpr float kDt = 1.0f / 60;

// A Basic 15 x 15 of HP 120 at distance d to the right of the hero, with
// its spawn velocity given before it enters, as the spawn does.
NomObject* basicAt(EnemyEnv& e, float d, bool live = false, kite::Vec2 speed = kite::Vec2()) {
  // An enemy that is not live is stepped only by the test's direct calls, which keeps the
  // arithmetic to a known number of updates. A live one is driven by the game's step.
  NomObject* enemy = NomObjectBasic::create(kite::Size(15, 15), 120);
  enemy->setOriginalSpeed(speed);
  return e.place(enemy, e.hero()->getPosition() + kite::Vec2(d, 0), live);
}

TEST(NomObjectTest, BuildsBeamShadowDotHaloAndBoxBody) {
  EnemyEnv e;
  NomObject* enemy = basicAt(e, 300);
  EXPECT_FLOAT_EQ(enemy->getHP(), 120);
  EXPECT_FLOAT_EQ(enemy->getMaxHP(), 120);
  EXPECT_EQ(enemy->getMSize(), kite::Size(15, 15));
  EXPECT_TRUE(enemy->getshouldContactWall());

  kite::LayerColor* beam = enemy->getTail();
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(beam->getParent(), enemy);
  EXPECT_EQ(beam->getLocalZOrder(), -1);
  EXPECT_EQ(beam->getContentSize(), kite::Size(20, 20));
  EXPECT_EQ(beam->getAnchorPoint(), kite::Vec2(0.5f, 0));
  EXPECT_FALSE(beam->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(beam->getColor(), kite::Color3B(255, 255, 255));

  kite::Sprite* shadow = enemy->getShadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shows(shadow, "nomva_shadow.png"));
  EXPECT_EQ(shadow->getLocalZOrder(), 0);
  EXPECT_EQ(shadow->getAnchorPoint(), kite::Vec2(0.5f, 0));
  EXPECT_FLOAT_EQ(shadow->getScaleX(), 15.0f / 35);
  // The negative height flips the picture about its anchor at the bottom edge, so the shadow
  // stretches down from the enemy instead of up.
  EXPECT_FLOAT_EQ(shadow->getScaleY(), -15.0f / 35);

  ASSERT_NE(enemy->getCube(), nullptr);
  EXPECT_EQ(enemy->getCube()->getLocalZOrder(), 1);
  ASSERT_NE(enemy->getHalo(), nullptr);
  EXPECT_EQ(enemy->getHalo()->getLocalZOrder(), 0);

  kite::PhysicsBody* body = enemy->getPhysicsBody();
  ASSERT_NE(body, nullptr);
  // Category 1 has no bit in common with the collision mask 14 but is in the contact mask 7. The
  // hero's category 6 lies within both.
  EXPECT_EQ(body->getCategoryBitmask(), 1u);
  EXPECT_EQ(body->getCollisionBitmask(), 14u);
  EXPECT_EQ(body->getContactTestBitmask(), 7u);
  EXPECT_FALSE(body->isRotationEnabled());
  // The box is taken from the cube as scaled, so the body matches what is drawn and not the raw
  // image.
  const kite::Size box = enemy->getCube()->getBoundingBox().size;
  EXPECT_NEAR(body->getFirstShape()->getArea(), box.width * box.height, 0.01);
}

TEST(NomObjectTest, GlueRatioIsOneLessDistanceOverReach) {
  EnemyEnv e;
  const struct {
    float d;
    float glue;
  } cases[] = {{0, 1}, {50, 0.5f}, {90, 0.1f}, {100, 0}, {150, 0}};
  // The ratio is 1 - d / 100, held at 0 from the reach outwards: 90 gives 0.1, and 150 gives 0
  // where the plain formula would give -0.5.
  for (const auto& c : cases) {
    NomObject* enemy = basicAt(e, c.d);
    EXPECT_NEAR(enemy->getGlueRatio(e.hero()), c.glue, 1e-5) << c.d;
  }
  // The hero's visibility does not count for the ratio.
  NomObject* enemy = basicAt(e, 50);
  e.hero()->setVisible(false);
  EXPECT_NEAR(enemy->getGlueRatio(e.hero()), 0.5f, 1e-5);
}

TEST(NomObjectTest, AbsorbedStepAtHalfTheReach) {
  EnemyEnv e;
  NomObject* enemy = basicAt(e, 50, false, kite::Vec2(0, -200));
  // Read before the step, so that only the gain of this one update is compared.
  const float total = e.hero()->getTotalAbsorbing();
  enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);

  // 0.375 in a sixtieth of a second is 22.5 HP a second. The hero's total gains 0.25, which is 15
  // a second, so what the enemy loses and what the hero gains are separate amounts.
  EXPECT_NEAR(enemy->getHP(), 120 - 0.375f, 1e-4);
  EXPECT_NEAR(e.hero()->getTotalAbsorbing() - total, 0.25f, 1e-5);
  EXPECT_NEAR(enemy->getSpeedFactor(), 0.45f, 1e-5);
  const float cubeScale = enemy->getCube()->getScale();
  // The beam's width follows the glue ratio of 0.5. Its height of 20 times 2.5 is 50, the distance
  // to the hero, so the beam just reaches him.
  EXPECT_NEAR(enemy->getTail()->getScaleX(), 0.5f * cubeScale, 1e-5);
  EXPECT_NEAR(enemy->getTail()->getScaleY(), 2.5f, 1e-5);
  EXPECT_EQ(enemy->getTail()->getOpacity(), 255);
  // Facing the hero, who lies to the left: -90 degrees.
  EXPECT_NEAR(enemy->getRotation(), -90, 1e-4);
  EXPECT_TRUE(enemy->getHalo()->isVisible());
  // Speed kept: 200 x 0.45.
  EXPECT_NEAR(enemy->getPhysicsBody()->getVelocity().length(), 90, 0.01);

  NomObjectProgresser* bar = enemy->getHpBar();
  ASSERT_NE(bar, nullptr);
  // As a child of the field the bar does not turn with the enemy. It also does not move, hide or
  // go with it by itself, so each of these has to be done for it.
  EXPECT_EQ(bar->getParent(), e.field());
  EXPECT_EQ(bar->getLocalZOrder(), 8);
  const kite::Size box = enemy->getCube()->getBoundingBox().size;
  EXPECT_NEAR(bar->getPositionX(), enemy->getPositionX() + box.width / 2 + 3, 1e-4);
  EXPECT_NEAR(bar->getPositionY(), enemy->getPositionY() + box.height / 2 + 3, 1e-4);
  // The bar shows the HP the step started with.
  EXPECT_FLOAT_EQ(bar->getfrontSprite()->getPercentage(), 100);
  EXPECT_TRUE(bar->isVisible());
  // The second step starts at 119.625 HP, so the bar shows about 99.69 percent, although by the
  // end of the step the HP is already lower.
  enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
  EXPECT_NEAR(bar->getfrontSprite()->getPercentage(), 119.625f / 120 * 100, 1e-3);
  EXPECT_TRUE(shows(bar->getBgSprite(), "nomva_dot_jindutiao_02.png"));
  EXPECT_TRUE(bar->getfrontSprite()->isReverseDirection());
}

TEST(NomObjectTest, AbsorbRatesGrowWithTheNumberAbsorbed) {
  EnemyEnv e;
  NomObject* enemy = basicAt(e, 50);
  // n = 3 for a second: 37.5 HP lost, 45 added to the total by this one.
  const float total = e.hero()->getTotalAbsorbing();
  // With one absorbed the rates are 22.5 HP lost and 15 gained a second. With three they are 37.5
  // and 45: the gain grows in proportion to the number, the loss more slowly.
  for (int i = 0; i < 60; ++i) enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 3);
  EXPECT_NEAR(120 - enemy->getHP(), 37.5f, 1e-3);
  EXPECT_NEAR(e.hero()->getTotalAbsorbing() - total, 45, 1e-3);
}

TEST(NomObjectTest, LockAndSpeedFactorByDistance) {
  EnemyEnv e;
  const struct {
    float d;
    bool absorbed;
    float speedFactor;
  } cases[] = {
      {50, true, 0.45f},  // l = 0.5
      {90, true, 0.66f},  // l = 0.1, raised to 0.2
      {100, false, 1},    // at the reach: not absorbed
  };
  for (const auto& c : cases) {
    // A new enemy for each row, since an absorbed step leaves lower HP and a bar behind. The bar
    // is made by the first absorbed step, so a null bar means none has happened.
    NomObject* enemy = basicAt(e, c.d);
    enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
    // Both absorbed rows fit 0.8 - 0.7 l: 0.8 - 0.35 = 0.45, and with l raised to 0.2, 0.8 - 0.14
    // = 0.66. Without the raise the second would be 0.73.
    EXPECT_NEAR(enemy->getSpeedFactor(), c.speedFactor, 1e-5) << c.d;
    EXPECT_EQ(enemy->getHP() < 120, c.absorbed) << c.d;
    EXPECT_EQ(enemy->getHpBar() != nullptr, c.absorbed) << c.d;
  }
  // A hidden hero absorbs nothing.
  e.hero()->setVisible(false);
  NomObject* enemy = basicAt(e, 50);
  enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
  EXPECT_FLOAT_EQ(enemy->getHP(), 120);
}

TEST(NomObjectTest, DriftingTurnsAndHidesBeamHaloAndBar) {
  EnemyEnv e;
  NomObject* enemy = basicAt(e, 50);
  enemy->setNormalRotatingSpeedPerSecond(600);
  // Absorbed once first, so that beam, halo and bar are showing and the bar exists before the
  // drift has to hide them.
  enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
  enemy->setPosition(e.hero()->getPosition() + kite::Vec2(0, 200));
  enemy->setRotation(10);
  enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 0);
  // 600 degrees a second over one frame add 10 to the 10 set above.
  EXPECT_NEAR(enemy->getRotation(), 20, 1e-4);
  EXPECT_EQ(enemy->getTail()->getOpacity(), 0);
  EXPECT_FALSE(enemy->getHalo()->isVisible());
  EXPECT_FALSE(enemy->getHpBar()->isVisible());
  EXPECT_FLOAT_EQ(enemy->getSpeedFactor(), 1);
}

TEST(NomObjectTest, ShadowFadesBetween100And400Units) {
  EnemyEnv e;
  const struct {
    float d;
    int opacity;
  } cases[] = {{50, 255}, {100, 255}, {250, 127}, {400, 0}, {500, 0}};
  for (const auto& c : cases) {
    NomObject* enemy = basicAt(e, 0);
    enemy->setPosition(e.hero()->getPosition() + kite::Vec2(0, c.d));
    enemy->setRotation(30);
    // A step of no length: a drifting enemy does not turn, while the shadow is still worked out
    // from the positions. Its opacity is 255 x (400 - d) / 300 between the two limits, so 250
    // gives 127.5, cut to 127.
    enemy->updateMoveWithAbsorbingObj(e.hero(), 0, 0);
    // The shadow is a child of the enemy, so its angle in the world is the sum of both rotations.
    // With a drifting enemy at 30 its own angle has to be 150.
    kite::Sprite* shadow = enemy->getShadow();
    EXPECT_EQ(shadow->getOpacity(), c.opacity) << c.d;
    // Pointing at the hero (straight down: 180) in the world.
    EXPECT_NEAR(shadow->getRotation() + enemy->getRotation(), 180, 1e-3) << c.d;
    const float s = enemy->getCube()->getBoundingBox().size.height / 35;
    EXPECT_FLOAT_EQ(shadow->getScaleX(), s);
    EXPECT_FLOAT_EQ(shadow->getScaleY(), -s);
  }
}

TEST(NomObjectTest, ABodyStandingStillGetsItsSpawnVelocityWhole) {
  EnemyEnv e;
  NomObject* enemy = basicAt(e, 50);
  enemy->setOriginalSpeed(kite::Vec2(30, -40));
  // Stops the body by hand, as a collision might. A stopped body has no direction left to scale,
  // so the step falls back on the spawn velocity.
  enemy->getPhysicsBody()->setVelocity(kite::Vec2());
  enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
  // The enemy is being absorbed, yet the velocity is the full (30, -40) of length 50, not 0.45 of
  // it.
  EXPECT_EQ(enemy->getPhysicsBody()->getVelocity(), kite::Vec2(30, -40));
}

TEST(NomObjectTest, AStillEnemyWithoutSpawnSpeedStaysStillAndFinite) {
  EnemyEnv e;
  NomObject* enemy = basicAt(e, 60, true);
  // Clears what the setup logged, so that the check at the end covers these 30 steps only.
  e.env.h.log().clear();
  e.step(30);
  EXPECT_EQ(enemy->getPhysicsBody()->getVelocity(), kite::Vec2());
  EXPECT_TRUE(nom_test::finite(enemy->getPosition()));
  // No 0 / 0 reaches the body.
  EXPECT_FALSE(e.env.h.log().contains("not finite"));
}

TEST(NomObjectTest, TrailSquaresFlyAwayAndGoWhenAbsorbingStops) {
  EnemyEnv e;
  NomObject* enemy = basicAt(e, 50);
  // Half a second of absorbing, long enough for at least one square. The exact number is left
  // open.
  for (int i = 0; i < 30; ++i) enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 1);
  ASSERT_GE(enemy->getTails().size(), 1u);
  NomTailObject* square = enemy->getTails().at(0);
  EXPECT_EQ(square->getParent(), e.field());
  EXPECT_EQ(square->getLocalZOrder(), -1);
  // Away from the hero, who lies to the left, at 100 units per second.
  EXPECT_NEAR(square->getSpeed().x, 100, 1e-3);
  EXPECT_NEAR(square->getSpeed().y, 0, 1e-3);
  EXPECT_NEAR(square->getRotation(), enemy->getRotation() + 90, 1e-3);

  // Both the enemy's list and the field let go of the square, so this reference is what keeps it
  // readable afterwards.
  kite::RefPtr<NomTailObject> kept = square;
  // 150 is beyond the reach, so the next step is a drifting one and has to clear the squares.
  enemy->setPosition(e.hero()->getPosition() + kite::Vec2(150, 0));
  enemy->updateMoveWithAbsorbingObj(e.hero(), kDt, 0);
  EXPECT_TRUE(enemy->getTails().empty());
  EXPECT_EQ(kept->getParent(), nullptr);
}

TEST(NomObjectTest, ATrailSquareFadesOutOverEightySixUpdates) {
  EnemyEnv e;
  NomTailObject* square = NomTailObject::create();
  e.field()->addChild(square);
  ASSERT_NE(square->getTailBody(), nullptr);
  EXPECT_EQ(square->getTailBody()->getContentSize(), kite::Size(15, 15));
  EXPECT_EQ(square->getTailBody()->getAnchorPoint(), kite::Vec2(0.5f, 0.5f));
  square->setSpeed(kite::Vec2(60, 0));
  square->setScale(1);
  // The fade counts updates and not seconds: 255 / 85 is 3 of opacity and 0.01 of scale for each
  // call, whatever the step length. Only the movement uses the time, 60 x 0.5 = 30 units a call.
  for (int i = 0; i < 85; ++i) square->updateObject(0.5f);
  EXPECT_EQ(square->getTailBody()->getOpacity(), 0);
  EXPECT_EQ(square->getParent(), e.field());
  EXPECT_NEAR(square->getPositionX(), 85 * 30, 1e-2);
  EXPECT_NEAR(square->getScale(), 1 - 85 * 0.01f, 1e-4);
  // The next update takes the square out of the field, and without this reference the last check
  // could read a freed object.
  kite::RefPtr<NomTailObject> kept = square;
  square->updateObject(0.5f);
  EXPECT_EQ(kept->getParent(), nullptr);
}

TEST(NomObjectTest, DeathPaysHalfTheMaxHpAndLeavesBombSoundAndParticles) {
  EnemyEnv e;
  NomObject* enemy = basicAt(e, 50, true);
  e.step();  // absorbed once: the bar exists
  ASSERT_NE(enemy->getHpBar(), nullptr);
  kite::RefPtr<NomObject> kept = enemy;
  // Noted before the death. The enemy has no speed, so the bomb and the particles must appear at
  // exactly this place.
  const kite::Vec2 at = enemy->getPosition();
  enemy->setHP(0);
  e.step();
  // The enemy leaves the live list and loses its bar in the step that finds it dead, while its
  // node stays for the closing animation.
  EXPECT_FALSE(e.game->getMovingObjs().contains(enemy));
  EXPECT_EQ(enemy->getHpBar(), nullptr);
  EXPECT_FALSE(enemy->getTail()->isVisible());
  // Read after the death step, so the absorbing before it is not counted. The 60 that follow are
  // half of the maximum HP of 120, paid during the animation.
  const float total = e.hero()->getTotalAbsorbing();
  e.step(15);  // 0.25 s: pulse and shrink are over
  EXPECT_NEAR(e.hero()->getTotalAbsorbing() - total, 60, 1e-3);
  EXPECT_EQ(kept->getParent(), nullptr);

  kite::Node* bomb = nullptr;
  kite::ParticleSystem* particles = nullptr;
  // The bomb is known by its order and place, the particles by their type; the bomb's picture is a
  // child with tag 1.
  for (kite::Node* child : e.field()->getChildren()) {
    if (child->getLocalZOrder() == 6 && child->getPosition() == at) bomb = child;
    if (auto* p = dynamic_cast<kite::ParticleSystem*>(child)) particles = p;
  }
  ASSERT_NE(bomb, nullptr);
  EXPECT_TRUE(shows(bomb->getChildByTag(1), "nomva_dot_bomb_01.png"));
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(particles->getLocalZOrder(), 4);
  EXPECT_EQ(particles->getPosition(), at);
  bool boom = false;
  // The backend records its calls, so the sound is found by file name and gain without anything
  // being played.
  for (const auto& call : e.env.audio->calls())
    boom = boom || (call.op == "playEffect" && call.file.find("boom.mp3") != std::string::npos &&
                    std::abs(call.gain - 0.4f) < 1e-6);
  EXPECT_TRUE(boom);
  EXPECT_TRUE(e.env.h.log().contains("enemy of kind 1 died at ("));
  kite::RefPtr<kite::Node> keptBomb = bomb;
  e.step(31);  // the bomb picture goes after 0.5 s
  EXPECT_EQ(keptBomb->getParent(), nullptr);
}

}  // namespace
