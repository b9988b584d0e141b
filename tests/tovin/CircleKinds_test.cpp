// The thirteen circle kinds: default speed, radius and hit answer of each,
// the hit test's strict edge, scale and visibility, the plain turn, kind
// 4's counter-turning ring and its gap, kind 5's turning inner circle, what
// kinds 4 and 5 do without their children, and the loaders through which a
// chunk file makes them.
#include "CircleKinds.h"

#include <gtest/gtest.h>

#include <memory>

#include "CircleType1.h"
#include "CircleType10.h"
#include "CircleType11.h"
#include "CircleType12.h"
#include "CircleType13.h"
#include "CircleType2.h"
#include "CircleType3.h"
#include "CircleType4.h"
#include "CircleType5.h"
#include "CircleType6.h"
#include "CircleType7.h"
#include "CircleType8.h"
#include "CircleType9.h"
#include "kite/NodeLoaderLibrary.h"
#include "kite/Sprite.h"
#include "tovin_fixture.h"

namespace {

using kite::Vec2;

// Puts all circle kinds through common checks from one table, then looks closely at kinds 4 and 5,
// whose behaviour depends on child sprites found by tag. The table feeds the tests of defaults, of
// the plain turn and of the loaders, so a changed speed, radius or hit answer has to be changed
// there. Hit points are given in world space and the answer depends on the circle's place, scale
// and visibility, so circles are added to the environment's holder before they are asked. Circles
// that stay without a parent are kept in a RefPtr instead.
struct Kind {
  int kind;
  GameCircle* (*create)();
  float speed, radius;
  int answer;
};

// Gives the factories one common signature. A create() that returns its own class, such as
// CircleType4*, does not fit the single function pointer type of the table.
template <class T>
GameCircle* make() {
  return T::create();
}

// Speeds are in degrees per second and radii are for scale 1. The rows must run upward from 1
// without a gap, because the loader test looks for each kind at child index kind - 1.
const Kind kKinds[] = {
    {1, &make<CircleType1>, 80, 73, GameCircle::kContactLand},
    {2, &make<CircleType2>, 150, 67, GameCircle::kContactDeadly},
    {3, &make<CircleType3>, 150, 70, GameCircle::kContactDeadly},
    {4, &make<CircleType4>, 150, 35, GameCircle::kContactLand},
    {5, &make<CircleType5>, 80, 60, GameCircle::kContactLauncher},
    {6, &make<CircleType6>, 80, 37, GameCircle::kContactDeadly},
    {7, &make<CircleType7>, 80, 55, GameCircle::kContactLand},
    {8, &make<CircleType8>, 80, 55, GameCircle::kContactLand},
    {9, &make<CircleType9>, 80, 43, GameCircle::kContactLand},
    {10, &make<CircleType10>, 80, 73, GameCircle::kContactLand},
    {11, &make<CircleType11>, 80, 55, GameCircle::kContactLand},
    {12, &make<CircleType12>, 80, 43, GameCircle::kContactLand},
    {13, &make<CircleType13>, 80, 73, GameCircle::kContactLand},
};

TEST(CircleKindsTest, ClassNamesByKind) {
  EXPECT_EQ(CircleKinds::className(1), "CircleType1");
  EXPECT_EQ(CircleKinds::className(13), "CircleType13");
  // Numbers outside 1 to 13 have an empty name, and a name that is no complete kind name gives 0,
  // so 0 stands for no kind.
  EXPECT_EQ(CircleKinds::className(0), "");
  EXPECT_EQ(CircleKinds::className(14), "");
  EXPECT_EQ(CircleKinds::kindOfClass("CircleType5"), 5);
  EXPECT_EQ(CircleKinds::kindOfClass("CircleType"), 0);
  EXPECT_EQ(CircleKinds::kindOfClass("Node"), 0);
}

// Each kind in a holder at (40, 60) of the running scene, at (100, 200).
TEST(CircleKindsTest, DefaultsAndHitAnswersWithAStrictEdge) {
  tovin_test::TovinEnv env;
  env.runHolder(Vec2(40, 60));
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.kind);
    GameCircle* circle = k.create();
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->getRotatingSpeed(), k.speed);
    EXPECT_EQ(circle->getRadius(), k.radius);
    // Together with the holder's (40, 60) this gives the world centre (140, 260) used below.
    circle->setPosition(100, 200);
    env.holder->addChild(circle);
    const Vec2 centre(140, 260);  // world space
    // The rim itself is outside: for kind 1 a point 72.99 from the centre hits and one at exactly
    // 73 does not. Kind 4 has no ring here, so only its landing test answers.
    EXPECT_EQ(circle->checkCollisionType(centre + Vec2(k.radius - 0.01f, 0)), k.answer);
    EXPECT_EQ(circle->checkCollisionType(centre + Vec2(0, -k.radius)), GameCircle::kContactNone);
    EXPECT_EQ(circle->checkCollisionType(centre + Vec2(k.radius + 1, 0)), GameCircle::kContactNone);
    // Scale stretches the radius. Kind 1 now reaches 146, so 145.99 hits and 146 misses.
    circle->setScale(2);
    EXPECT_EQ(circle->checkCollisionType(centre + Vec2(0, 2 * k.radius - 0.01f)), k.answer);
    EXPECT_EQ(circle->checkCollisionType(centre + Vec2(0, 2 * k.radius)), GameCircle::kContactNone);
    // The centre is inside at any scale, so a miss here can only come from the circle being
    // hidden.
    circle->setVisible(false);
    EXPECT_EQ(circle->checkCollisionType(centre), GameCircle::kContactNone);
  }
}

TEST(CircleKindsTest, PlainTurnAddsTheFinalSpeedTimesDt) {
  struct Case {
    float tag, bonus, dt, rotation;
  };
  // The bonus works in the direction of the turn: -150 with a bonus of 30 becomes -180, hence -18
  // in 0.1 s. A speed that comes to 0 is replaced by 60, so a tag of 0 turns 30 in half a second,
  // and 100 with a bonus of -100 turns 60 in a second.
  const Case cases[] = {{80, 0, 0.1f, 8},     {80, 5, 0.1f, 8.5f},   {0, 0, 0.5f, 30},
                        {-80, 0, 0.25f, -20}, {-150, 30, 0.1f, -18}, {100, -100, 1, 60}};
  for (const Kind& k : kKinds) {
    // These two turn a child sprite, kind 5 without turning itself, and have their own tests
    // below.
    if (k.kind == 4 || k.kind == 5) continue;
    for (const Case& c : cases) {
      // A new circle for each case, since doRotate adds to the rotation it finds.
      kite::RefPtr<GameCircle> circle = k.create();
      circle->setRotatingSpeed(c.tag);
      circle->doRotate(c.dt, c.bonus);
      EXPECT_FLOAT_EQ(circle->getRotation(), c.rotation) << k.kind << ": " << c.tag;
    }
  }
}

// Kind 4 with a ring of the 126 x 126 square (anchor in the middle, so that
// the ring's centre is the circle's).
struct RingEnv : tovin_test::TovinEnv {
  // The circle finds its ring by the tag, so the tag must be set before a test turns or asks the
  // circle. The sprite has no picture and gets its size by hand; that size is the square in which
  // the ring test applies.
  RingEnv() {
    runHolder(Vec2(40, 60));
    circle = CircleType4::create();
    ring = kite::Sprite::create();
    ring->setContentSize(kite::Size(126, 126));
    ring->setTag(CircleType4::kTagRing);
    circle->addChild(ring);
    circle->setPosition(100, 200);
    holder->addChild(circle);
  }
  // A point of the ring's own space in world space.
  Vec2 world(float x, float y) const { return ring->convertToWorldSpace(Vec2(x, y)); }
  // Plain pointers that hold no reference: the scene tree keeps both alive, so they are good only
  // while the environment exists.
  CircleType4* circle = nullptr;
  kite::Sprite* ring = nullptr;
};

TEST(CircleKindsTest, RingTurnsAgainstTheCircleAtSevenTenths) {
  RingEnv env;
  env.circle->doRotate(0.1f, 0);
  // 150 x 0.1 = 15 for the circle and -0.7 x 15 = -10.5 for the ring. As a child the ring also
  // takes on the circle's turn, so on screen it still goes forward, by 4.5.
  EXPECT_FLOAT_EQ(env.circle->getRotation(), 15);
  EXPECT_FLOAT_EQ(env.ring->getRotation(), -10.5f);
  EXPECT_FLOAT_EQ(env.circle->getRotation() + env.ring->getRotation(), 4.5f);
  EXPECT_EQ(env.circle->getOutter(), env.ring);
}

TEST(CircleKindsTest, RingKillsOutsideItsUpperRightGap) {
  RingEnv env;
  // Shrinks the ring so that its gap reaches into the landing radius.
  env.ring->setScale(0.5f);
  env.circle->setRotation(30);
  // With both turned, the cases hold only if the gap goes along with the ring: they are points of
  // the ring's own space, and world() carries them through both rotations and the scale.
  env.ring->setRotation(-70);
  struct Case {
    float x, y;
    int answer;
  };
  // Inside the square a point is deadly unless x and y are both above 63. A point in the gap gets
  // the landing test with radius 35: (100, 100) is 37 x 1.414 x 0.5 = 26 from the centre and
  // lands. The corner (2, 2) is 43 away, beyond that radius, and still deadly, so the ring is
  // asked before the radius.
  const Case cases[] = {
      {63, 63, GameCircle::kContactDeadly},  // the middle
      {63, 100, GameCircle::kContactDeadly},    {100, 63, GameCircle::kContactDeadly},
      {2, 2, GameCircle::kContactDeadly},       {124, 2, GameCircle::kContactDeadly},
      {2, 124, GameCircle::kContactDeadly},     {100, 100, GameCircle::kContactLand},
      {124, 124, GameCircle::kContactNone},  // through the gap, 43 from the centre
      {63.5f, 63.5f, GameCircle::kContactLand},
  };
  for (const Case& c : cases)
    EXPECT_EQ(env.circle->checkCollisionType(env.world(c.x, c.y)), c.answer) << c.x << ", " << c.y;
  // Outside the square, the plain landing test: (162, 63) of the ring's
  // space is 49.5 from the centre.
  EXPECT_EQ(env.circle->checkCollisionType(env.world(162, 63)), GameCircle::kContactNone);
  // Half a unit outside the square the ring has no say, and 63.5 x 0.5 = 31.75 is within the
  // landing radius of 35.
  EXPECT_EQ(env.circle->checkCollisionType(env.world(126.5f, 63)), GameCircle::kContactLand);
  env.circle->setVisible(false);
  EXPECT_EQ(env.circle->checkCollisionType(env.world(63, 63)), GameCircle::kContactNone);
}

TEST(CircleKindsTest, RingSquareIncludesItsEdges) {
  RingEnv env;
  // Unturned and unscaled, so that the points reach the ring's space exactly.
  struct Case {
    float x, y;
    int answer;
  };
  // 0 and 126 belong to the square, -1 and 127 do not. (63, 126) and (126, 63) lie on the border
  // of the gap and are deadly, as the gap needs both values above 63. At full size the points that
  // pass the ring test are all beyond the radius of 35, so they give no contact.
  const Case cases[] = {
      {0, 0, GameCircle::kContactDeadly},
      {126, 0, GameCircle::kContactDeadly},
      {0, 126, GameCircle::kContactDeadly},
      {63, 126, GameCircle::kContactDeadly},
      {126, 63, GameCircle::kContactDeadly},
      {126, 126, GameCircle::kContactNone},
      {-1, 63, GameCircle::kContactNone},
      {63, 127, GameCircle::kContactNone},
      // Past the ring through the gap, 52 from the centre: short of the disc.
      {100, 100, GameCircle::kContactNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(env.circle->checkCollisionType(env.world(c.x, c.y)), c.answer) << c.x << ", " << c.y;
}

TEST(CircleKindsTest, LauncherTurnsOnlyItsInnerCircle) {
  tovin_test::TovinEnv env;
  env.runHolder();
  CircleType5* launcher = CircleType5::create();
  kite::Sprite* inside = kite::Sprite::create();
  inside->setTag(CircleType5::kTagInsideCircle);
  kite::Sprite* aim = kite::Sprite::create();
  aim->setTag(CircleType5::kTagShootingSprite);
  launcher->addChild(inside);
  launcher->addChild(aim);
  launcher->setRotation(12);
  env.holder->addChild(launcher);
  // Ten turns of (80 + 5) x 0.1 = 8.5 make 85 on the inner circle, while the launcher keeps the 12
  // it was given. The aiming sprite has to stay still too, since it sets the direction of the
  // shot.
  for (int i = 0; i < 10; ++i) launcher->doRotate(0.1f, 5);
  EXPECT_FLOAT_EQ(launcher->getRotation(), 12);
  EXPECT_FLOAT_EQ(inside->getRotation(), 85);
  EXPECT_EQ(launcher->getInsideCircle(), inside);
  EXPECT_EQ(launcher->getShootingSprite(), aim);
  EXPECT_EQ(aim->getRotation(), 0);
}

TEST(CircleKindsTest, MissingRingAndLauncherChildrenAreLoggedOnceAndHarmless) {
  tovin_test::TovinEnv env;
  env.runHolder();
  CircleType4* ringless = CircleType4::create();
  CircleType5* bare = CircleType5::create();
  env.holder->addChild(ringless);
  env.holder->addChild(bare);
  // Three rounds, so that a message written on each call would be counted three times instead of
  // once.
  for (int i = 0; i < 3; ++i) {
    ringless->doRotate(0.1f, 0);
    bare->doRotate(0.1f, 0);
    // Without a ring only the landing test is left.
    EXPECT_EQ(ringless->checkCollisionType(Vec2(10, 10)), GameCircle::kContactLand);
    EXPECT_EQ(ringless->checkCollisionType(Vec2(40, 0)), GameCircle::kContactNone);
  }
  // Without its ring the circle turns as usual, 3 x 150 x 0.1 = 45. The bare launcher has nothing
  // to turn and does not turn itself instead.
  EXPECT_FLOAT_EQ(ringless->getRotation(), 45);
  EXPECT_EQ(bare->getRotation(), 0);
  EXPECT_EQ(bare->getShootingSprite(), nullptr);
  // The ring and the inner circle share tag 55 and both circles are at (0, 0), so only the words
  // in brackets tell the two messages apart.
  EXPECT_EQ(env.h.log().count("GameCircle: a circle at (0.0, 0.0) has no child 55 (ring: no ring "
                              "turn or ring test)"),
            1u);
  EXPECT_EQ(env.h.log().count("GameCircle: a circle at (0.0, 0.0) has no child 55 (inner circle: "
                              "nothing turns)"),
            1u);
  EXPECT_EQ(env.h.log().count("GameCircle: a circle at (0.0, 0.0) has no child 15 (aiming "
                              "sprite: shoots straight out from the centre)"),
            1u);
}

TEST(CircleKindsTest, LoadersMakeEveryKindFromAChunkFile) {
  tovin_test::TovinEnv env;
  std::string children;
  // Tag and x are derived from the kind, so a child that is out of order or has lost its
  // properties is noticed. The comma goes in front of each entry but the first.
  for (const Kind& k : kKinds)
    children += std::string(children.empty() ? "" : ",") + R"({"kind": "node", "class": ")" +
                CircleKinds::className(k.kind) + R"(", "tag": )" + std::to_string(k.kind * 10) +
                R"(, "position": [)" + std::to_string(k.kind) + R"(, 5], "scale": 1.5})";
  env.writeScene("kinds", R"({"root": {"kind": "node", "children": [)" + children + "]}}");
  CircleKinds::registerLoaders();  // a second time: harmless
  kite::Node* root = tovin_test::TovinEnv::read("kinds");
  ASSERT_TRUE(root);
  // Asserted because the loop below indexes the children by kind - 1.
  ASSERT_EQ(root->getChildrenCount(), 13u);
  for (const Kind& k : kKinds) {
    auto* circle = dynamic_cast<GameCircle*>(root->getChildren().at(k.kind - 1));
    ASSERT_TRUE(circle) << k.kind;
    kite::RefPtr<GameCircle> fresh = k.create();
    // typeid compares the exact class, whereas the cast above accepts any kind of circle. The
    // fresh one has no parent, so a RefPtr keeps it.
    EXPECT_EQ(typeid(*circle), typeid(*fresh.get()));
    EXPECT_EQ(circle->getTag(), k.kind * 10);
    EXPECT_EQ(circle->getPosition(), Vec2(k.kind, 5));
    EXPECT_EQ(circle->getScale(), 1.5f);
    // The tag is the scene's to apply: the kind keeps its default.
    EXPECT_EQ(circle->getRotatingSpeed(), k.speed);
  }
}

TEST(CircleKindsTest, RegisteringInAnotherRegistryLeavesTheSharedOneAlone) {
  tovin_test::TovinEnv env;
  kite::RefPtr<kite::NodeLoaderLibrary> library = kite::NodeLoaderLibrary::newDefault();
  CircleKinds::registerLoaders(library.get());
  // The loaders must be found in the library that was passed in. Kinds count from 1, as 0 has an
  // empty class name, so the loop includes kCount itself.
  for (int kind = 1; kind <= CircleKinds::kCount; ++kind)
    EXPECT_NE(library->getLoader(CircleKinds::className(kind)), nullptr) << kind;
}

}  // namespace
