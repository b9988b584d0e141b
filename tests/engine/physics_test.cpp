// Physics: bodies on nodes in a scene's world, the mask rules, contact
// reports and their safety when handlers change the world, speed, refused
// input and concave polygons.
#include "kite/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Harness.h"
#include "WatchedNode.h"
#include "kite/Log.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

using namespace kite;

namespace {

// Node tags by which handlers and recorded pairs tell the two sides of a contact apart.
constexpr int kBall = 1;
constexpr int kWall = 2;

// The defaults collide with everything and report nothing. Rows written as {1, 14, 7} fill
// category, collision and contact test in that order.
struct Masks {
  uint32_t category = PhysicsBody::kAllBits;
  uint32_t collision = PhysicsBody::kAllBits;
  uint32_t contactTest = 0;
};

void applyMasks(PhysicsBody* body, const Masks& m) {
  body->setCategoryBitmask(m.category);
  body->setCollisionBitmask(m.collision);
  body->setContactTestBitmask(m.contactTest);
}

// Masks that report every pair and let each collide.
const Masks kReportAll{PhysicsBody::kAllBits, PhysicsBody::kAllBits, PhysicsBody::kAllBits};

// Walks from shape to body to node and gives -100 if a link is missing, a value that no node here
// uses as its tag, so a contact that has lost its node shows up as a wrong pair instead of a
// crash.
int tagOf(PhysicsShape* shape) {
  PhysicsBody* body = shape ? shape->getBody() : nullptr;
  Node* node = body ? body->getNode() : nullptr;
  return node ? node->getTag() : -100;
}

struct Counts {
  int begins = 0;
  int separates = 0;
  std::vector<std::pair<int, int>> separatedTags;
};

using testing_support::WatchedNode;

// A running scene with its own physics world and one layer that holds the nodes and, unless a test
// says otherwise, the listeners. Gravity is off, so balls move in straight lines and distances can
// be worked out from speed and frame count.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = Scene::createWithPhysics();
    layer_ = Layer::create();
    scene_->addChild(layer_);
    h_.runScene(scene_);
    world()->setGravity(Vec2(0, 0));
  }

  PhysicsWorld* world() const { return scene_->getPhysicsWorld(); }

  // Tag, position and body are all set before the node joins its parent, so the body enters the
  // world at the right place. Without a parent given, the node goes on the layer.
  Node* place(PhysicsBody* body, const Vec2& at, int tag, Node* parent = nullptr) {
    Node* node = Node::create();
    node->setTag(tag);
    node->setPosition(at);
    node->setPhysicsBody(body);
    (parent ? parent : layer_)->addChild(node);
    return node;
  }

  // A static box made as a polygon, as the games make their rocks.
  Node* wall(const Vec2& at, const Size& size, const Masks& masks = kReportAll,
             const PhysicsMaterial& material = PhysicsMaterial(0.1f, 1, 0)) {
    // Half extents: the corners lie around the origin, so the middle of the wall is at the node's
    // position. A 20 wide wall at x 240 has its left face at 230.
    const float w = size.width / 2, h = size.height / 2;
    PhysicsBody* body =
        PhysicsBody::createPolygon({Vec2(-w, -h), Vec2(w, -h), Vec2(w, h), Vec2(-w, h)}, material);
    // Static, so a hit turns the ball round and leaves the wall where it is. The default material
    // has full restitution and no friction.
    body->setDynamic(false);
    applyMasks(body, masks);
    return place(body, at, kWall);
  }

  Node* ball(const Vec2& at, const Vec2& velocity, const Masks& masks = kReportAll,
             float radius = 10, const PhysicsMaterial& material = PhysicsMaterial(0.1f, 1, 0)) {
    PhysicsBody* body = PhysicsBody::createCircle(radius, material);
    applyMasks(body, masks);
    // Given before the body is in a world and has to be carried in when the node is added.
    body->setVelocity(velocity);
    return place(body, at, kBall);
  }

  // Wraps the optional handlers in counting ones. Copies of the handlers are kept, but counts is
  // held as a pointer and must outlive any call to the listener.
  ContactListener* listen(Counts* counts, std::function<bool(PhysicsContact&)> begin = nullptr,
                          std::function<void(PhysicsContact&)> separate = nullptr,
                          Node* on = nullptr) {
    ContactListener* l = ContactListener::create();
    l->onContactBegin = [counts, begin](PhysicsContact& c) {
      // Counted before the test's own handler runs, so the handler can ask whether this is the
      // first contact.
      ++counts->begins;
      // The answer decides whether the pair collides; true lets the masks have their say.
      return begin ? begin(c) : true;
    };
    l->onContactSeparate = [counts, separate](PhysicsContact& c) {
      ++counts->separates;
      // Recorded before the test's handler, which may remove the nodes that the tags are read
      // from.
      counts->separatedTags.emplace_back(tagOf(c.getShapeA()), tagOf(c.getShapeB()));
      if (separate) separate(c);
    };
    // The listener is tied to a node: pausing or removing that node silences it.
    PhysicsWorld::addContactListener(l, on ? on : layer_);
    return l;
  }

  testing_support::Harness h_;
  Scene* scene_ = nullptr;
  Layer* layer_ = nullptr;
};

// --- masks ---

struct MaskCase {
  const char* name;
  Masks ball, wall;
  bool beginAnswer;
  bool reported, collides;
};

// A pair is reported only if each side's contact test meets the other's category, and collides
// only if each side's collision mask does too and begin did not say no. Enemy against enemy, {1,
// 14, 7} twice: 7 & 1 is set, so it is reported; 14 & 1 is zero, so they pass through each other.
TEST_F(PhysicsTest, MaskTableDecidesReportAndCollision) {
  const MaskCase cases[] = {
      {"defaults: collide silently", {}, {}, true, false, true},
      {"both test everything", kReportAll, kReportAll, true, true, true},
      {"begin says no", kReportAll, kReportAll, false, true, false},
      {"only one side tests the other", {1, 0xFFFFFFFF, 2}, {2, 0xFFFFFFFF, 0}, true, false, true},
      {"tests meet both ways", {1, 0xFFFFFFFF, 2}, {2, 0xFFFFFFFF, 1}, true, true, true},
      {"collision mask excludes", {1, 0xFFFFFFFD, 2}, {2, 0xFFFFFFFF, 1}, true, true, false},
      {"neither reported nor colliding", {1, 0, 0}, {2, 0, 0}, true, false, false},
      // The games' own table: hero against rock, enemy against rock, and
      // enemy against enemy.
      {"hero and rock", {6, 14, 1}, {9, 7, 7}, true, true, true},
      {"enemy and rock, wall-bound", {1, 14, 7}, {9, 7, 7}, true, true, true},
      {"enemy and rock, coming in", {1, 14, 7}, {9, 7, 7}, false, true, false},
      {"enemy and enemy", {1, 14, 7}, {1, 14, 7}, true, true, false},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    Counts counts;
    ContactListener* l = listen(&counts, [&c](PhysicsContact&) { return c.beginAnswer; });
    Node* w = wall(Vec2(240, 160), Size(20, 200), c.wall);
    Node* b = ball(Vec2(140, 160), Vec2(200, 0), c.ball);
    // The ball touches the wall's face when its centre reaches 220. In one second it would get to
    // 340 if nothing stopped it, so below 220 means it bounced and above 300 that it went through.
    h_.step(60);
    EXPECT_EQ(counts.begins, c.reported ? 1 : 0);
    // One separation either way: the ball leaves the wall by bouncing off or by coming out on the
    // far side.
    EXPECT_EQ(counts.separates, c.reported ? 1 : 0);
    if (c.collides)
      EXPECT_LT(b->getPositionX(), 220);
    else
      EXPECT_GT(b->getPositionX(), 300);
    b->removeFromParent();
    w->removeFromParent();
    // The listener's handlers refer to counts and c, which end with this round, so it must not be
    // left registered.
    PhysicsWorld::removeContactListener(l);
  }
}

TEST_F(PhysicsTest, EnemyPairOfDynamicBodiesPassesButIsReported) {
  Counts counts;
  listen(&counts);
  const Masks enemy{1, 14, 7};
  Node* a = ball(Vec2(100, 160), Vec2(100, 0), enemy);
  Node* b = ball(Vec2(200, 160), Vec2(-100, 0), enemy);
  // In 1.5 seconds each ball covers 150 units, to 250 and 50, so each ends beyond the other's
  // starting point; a bounce would have kept them on their own sides.
  h_.step(90);
  EXPECT_EQ(counts.begins, 1);
  EXPECT_EQ(counts.separates, 1);
  EXPECT_GT(a->getPositionX(), 200);
  EXPECT_LT(b->getPositionX(), 100);
}

// The solver meets parting pairs in an order that follows memory addresses;
// separations come in the order the bodies were made, and every contact
// names the older body's shape first. Beginnings come in the solver's
// order, which follows the bodies' places.
TEST_F(PhysicsTest, ContactsComeInTheOrderTheBodiesWereMade) {
  std::vector<std::pair<int, int>> begun;
  Counts counts;
  listen(&counts, [&begun](PhysicsContact& c) {
    begun.emplace_back(tagOf(c.getShapeA()), tagOf(c.getShapeB()));
    return true;
  });
  // Freed bodies are handed out again last-freed first: the bodies made
  // below sit at falling addresses.
  {
    std::vector<RefPtr<PhysicsBody>> spare;
    // More spares than the 24 bodies made below, so the new ones can all be served from the freed
    // ones.
    for (int i = 0; i < 40; ++i) spare.emplace_back(PhysicsBody::createCircle(10));
  }
  const Masks enemy{1, 14, 7};
  // Rows lie 25 apart and the balls are 20 across, so a ball meets only the partner in its own
  // row.
  constexpr int kPairs = 12;
  for (int i = 0; i < kPairs; ++i) {
    // Both of a row meet and part in the same steps as every other row.
    ball(Vec2(100, 20 + 25 * i), Vec2(100, 0), enemy)->setTag(100 + 2 * i);
    ball(Vec2(200, 20 + 25 * i), Vec2(-100, 0), enemy)->setTag(101 + 2 * i);
  }
  h_.step(90);
  std::vector<std::pair<int, int>> expected;
  for (int i = 0; i < kPairs; ++i) expected.emplace_back(100 + 2 * i, 101 + 2 * i);
  // Only the beginnings are sorted, since their order is the solver's. Sorting leaves the order
  // within each pair alone, so the older body must still come first. The separations are compared
  // as they came, because their order is what is being tested.
  std::sort(begun.begin(), begun.end());
  EXPECT_EQ(begun, expected);
  EXPECT_EQ(counts.separatedTags, expected);
}

// --- counts per pair of bodies ---

TEST_F(PhysicsTest, BallThroughConcaveBodyBeginsAndSeparatesOnce) {
  Counts counts;
  // Refusing the collision lets the ball run on through the comb.
  listen(&counts, [](PhysicsContact&) { return false; });
  // A comb: the ball runs along the foot of its teeth, always touching
  // several of its convex pieces at once.
  PhysicsBody* comb = PhysicsBody::createPolygon(
      {Vec2(0, 0), Vec2(100, 0), Vec2(100, 60), Vec2(80, 60), Vec2(80, 20), Vec2(60, 20),
       Vec2(60, 60), Vec2(40, 60), Vec2(40, 20), Vec2(20, 20), Vec2(20, 60), Vec2(0, 60)});
  ASSERT_NE(comb, nullptr);
  EXPECT_GE(comb->getShapes().size(), 3u);
  comb->setDynamic(false);
  applyMasks(comb, kReportAll);
  place(comb, Vec2(200, 100), kWall);
  // The comb's base reaches y 120 and its teeth stand on it. The ball covers y 113 to 123, so it
  // overlaps the base all the way and each tooth in turn.
  Node* b = ball(Vec2(150, 118), Vec2(150, 0), kReportAll, 5);
  h_.step(90);
  EXPECT_GT(b->getPositionX(), 330);
  // Contacts are counted per pair of bodies: passing from one convex piece to the next must
  // neither begin a second contact nor end the first.
  EXPECT_EQ(counts.begins, 1);
  EXPECT_EQ(counts.separates, 1);
}

// --- motion ---

TEST_F(PhysicsTest, ElasticBallBouncesBackToItsStartHeight) {
  world()->setGravity(Vec2(0, -98));
  PhysicsBody* ground = PhysicsBody::createPolygon(
      {Vec2(-200, -20), Vec2(200, -20), Vec2(200, 20), Vec2(-200, 20)}, PhysicsMaterial(1, 1, 0));
  ground->setDynamic(false);
  place(ground, Vec2(240, 30), kWall);
  // Default masks: the ball collides but nothing is reported. With full restitution on both sides
  // it should lose no height.
  Node* b = ball(Vec2(240, 200), Vec2(), {}, 10, PhysicsMaterial(1, 1, 0));
  float lowest = 1e9f, peakAfter = -1e9f;
  bool bounced = false;
  // The fall of 140 units takes about 1.7 seconds and the way back up as long, so 4 seconds hold
  // the whole bounce.
  for (int i = 0; i < 240; ++i) {
    h_.step(1);
    const float y = b->getPositionY();
    if (!bounced) {
      if (y < lowest) lowest = y;
      // An upward velocity marks the bounce. Until then the lowest point is tracked, afterwards
      // the highest.
      if (b->getPhysicsBody()->getVelocity().y > 0) bounced = true;
    } else {
      peakAfter = std::max(peakAfter, y);
    }
  }
  ASSERT_TRUE(bounced);
  // The ground's top is at 30 + 20 = 50 and the ball's radius is 10. Near the ground the ball
  // covers almost 3 units a frame, so a sample can miss the exact turning point.
  EXPECT_NEAR(lowest, 60, 5);
  EXPECT_NEAR(peakAfter, 200, 8);
  EXPECT_NEAR(b->getPositionX(), 240, 0.01);
}

TEST_F(PhysicsTest, SpeedScalesTheStepAndZeroFreezesEverything) {
  world()->setGravity(Vec2(0, -98));
  Counts counts;
  listen(&counts);
  wall(Vec2(240, 100), Size(400, 20));
  Node* b = ball(Vec2(240, 200), Vec2(0, -60));
  world()->setSpeed(0);
  h_.step(120);
  // Exact equality: at speed zero neither position nor velocity may change in the slightest,
  // gravity included.
  EXPECT_EQ(b->getPosition(), Vec2(240, 200));
  EXPECT_FLOAT_EQ(b->getPhysicsBody()->getVelocity().y, -60);
  EXPECT_EQ(counts.begins, 0);

  world()->setSpeed(0.5f);
  h_.step(60);  // half a second of world time
  // Half a second of world time: 30 units from the starting speed and 98 * 0.5 * 0.5 / 2 = 12.25
  // from gravity, so about 157.75.
  EXPECT_NEAR(b->getPositionY(), 200 - 60 * 0.5 - 98 * 0.125, 1.0);
  world()->setSpeed(1);
  h_.step(120);
  // Back at full speed, the ball reaches the wall's top within the two seconds, and the bounce is
  // too high for a second contact in that time.
  EXPECT_EQ(counts.begins, 1);
}

TEST_F(PhysicsTest, WorldFrozenInsideBeginStopsAtOnce) {
  Counts counts;
  listen(&counts, [this](PhysicsContact&) {
    world()->setSpeed(0);
    return true;
  });
  wall(Vec2(240, 160), Size(20, 200));
  Node* b = ball(Vec2(140, 160), Vec2(200, 0));
  // Steps one frame at a time, so the state read below is that of the very frame in which the
  // handler froze the world.
  for (int i = 0; i < 60 && counts.begins == 0; ++i) h_.step(1);
  ASSERT_EQ(counts.begins, 1);
  const Vec2 frozenAt = b->getPosition();
  const Vec2 frozenVelocity = b->getPhysicsBody()->getVelocity();
  h_.step(60);
  EXPECT_EQ(b->getPosition(), frozenAt);
  EXPECT_EQ(b->getPhysicsBody()->getVelocity(), frozenVelocity);
  EXPECT_EQ(counts.begins, 1);
  // The ball still touches the wall in the frozen world, so no separation is due.
  EXPECT_EQ(counts.separates, 0);
}

TEST_F(PhysicsTest, NodeMovesCarryTheirBodyAtOnce) {
  Node* b = ball(Vec2(100, 100), Vec2(10, 0));
  b->setPosition(Vec2(200, 150));
  // No step in between: setting the node's position must reach the body at once and leave its
  // velocity alone.
  EXPECT_EQ(b->getPhysicsBody()->getPosition(), Vec2(200, 150));
  EXPECT_EQ(b->getPhysicsBody()->getVelocity(), Vec2(10, 0));
  b->setRotation(90);
  EXPECT_NEAR(b->getPhysicsBody()->getRotation(), 90, 1e-4);

  // A static body follows its node too: a ball now meets it where it went.
  Counts counts;
  listen(&counts);
  Node* w = wall(Vec2(400, 300), Size(20, 100));
  // Moves the wall into the ball's path after it has entered the world. Its left face is now at
  // 290, so a ball that meets it stops short of that, and one that misses it would reach 400.
  w->setPosition(Vec2(300, 150));
  EXPECT_EQ(w->getPhysicsBody()->getPosition(), Vec2(300, 150));
  b->getPhysicsBody()->setVelocity(Vec2(200, 0));
  h_.step(60);
  EXPECT_EQ(counts.begins, 1);
  EXPECT_LT(b->getPositionX(), 290);
}

TEST_F(PhysicsTest, BodiesSitAtTheNodesWorldPlaceAndWriteBack) {
  Node* holder = Node::create();
  holder->setPosition(Vec2(100, 50));
  layer_->addChild(holder);
  // Starts on the layer and is then moved under holder. The velocity given here has to survive
  // leaving the world and joining it again.
  Node* b = ball(Vec2(10, 10), Vec2(60, 0), {}, 10);
  b->removeFromParent();
  holder->addChild(b);
  // The holder's (100, 50) plus the node's (10, 10): bodies live in world space, whatever the
  // depth of their node.
  EXPECT_EQ(b->getPhysicsBody()->getPosition(), Vec2(110, 60));
  h_.step(60);
  // One second at 60 units a second, written back in the holder's space.
  EXPECT_NEAR(b->getPositionX(), 70, 0.01);
  EXPECT_NEAR(b->getPositionY(), 10, 0.01);

  // Moving an ancestor moves the body before the next step.
  holder->setPosition(Vec2(0, 0));
  // Stopped, so that any change of place in the next step comes from the holder alone.
  b->getPhysicsBody()->setVelocity(Vec2());
  h_.step(1);
  // The node is still at x 70 within the holder, which is now at the origin, so the body moves
  // from 170 to 70.
  EXPECT_NEAR(b->getPhysicsBody()->getPosition().x, 70, 0.01);
}

TEST_F(PhysicsTest, RotationIsWrittenBackClockwiseAndOnlyWhenTheBodyTurns) {
  Node* spinner = place(PhysicsBody::createBox(Size(20, 20)), Vec2(100, 100), 3);
  spinner->getPhysicsBody()->setAngularVelocity(1);  // counter-clockwise
  h_.step(60);
  // One radian a second for a second is 57.2958 degrees. The body turns counter-clockwise and
  // nodes count clockwise, hence the minus sign.
  EXPECT_NEAR(spinner->getRotation(), -57.2958, 0.01);

  PhysicsBody* still = PhysicsBody::createBox(Size(20, 20));
  still->setRotationEnable(false);
  Node* fixed = place(still, Vec2(300, 100), 4);
  // More than three full turns: a value that went to the body and back might come out rounded or
  // wrapped, so exact equality below shows that it was left alone.
  fixed->setRotation(1234.5f);
  // Gives the step a position to write back, so the test shows that the rotation stays out of it.
  still->setVelocity(Vec2(5, 0));
  h_.step(10);
  EXPECT_EQ(fixed->getRotation(), 1234.5f);
}

TEST_F(PhysicsTest, ForceActsInTheNextStepOnly) {
  PhysicsBody* body = PhysicsBody::createCircle(10, PhysicsMaterial(1, 0, 0));
  place(body, Vec2(100, 100), kBall);
  const float mass = body->getMass();
  ASSERT_NEAR(mass, kPi * 100, 0.01);
  // Sixty times the mass gives an acceleration of 60, which over one frame of 1/60 second adds 1
  // to the speed. If the force stayed on, the five further frames would bring it to 6.
  body->applyForce(Vec2(60 * mass, 0));
  h_.step(1);
  EXPECT_NEAR(body->getVelocity().x, 1, 1e-3);
  h_.step(5);
  EXPECT_NEAR(body->getVelocity().x, 1, 1e-3);
}

TEST_F(PhysicsTest, ShapesKeepTheirSizeWhenTheNodeScales) {
  Counts counts;
  listen(&counts);
  wall(Vec2(240, 160), Size(20, 200));
  Node* b = ball(Vec2(200, 160), Vec2(), kReportAll, 10);
  // The ball reaches x 210 and the wall starts at 230. A radius scaled to 50 would reach 250 and
  // touch it.
  b->setScale(5);
  h_.step(10);
  EXPECT_EQ(counts.begins, 0);
}

TEST_F(PhysicsTest, SwitchingDynamicAndStatic) {
  world()->setGravity(Vec2(0, -98));
  PhysicsBody* body = PhysicsBody::createBox(Size(10, 10));
  Node* n = place(body, Vec2(100, 200), kBall);
  h_.step(30);
  EXPECT_LT(n->getPositionY(), 199);
  body->setDynamic(false);
  EXPECT_FALSE(body->isDynamic());
  // A body made static stops falling but stays a member of its world.
  EXPECT_EQ(body->getWorld(), world());
  const float y = n->getPositionY();
  h_.step(30);
  EXPECT_EQ(n->getPositionY(), y);
  body->setDynamic(true);
  h_.step(30);
  EXPECT_LT(n->getPositionY(), y);

  h_.log().clear();
  PhysicsBody* edge = PhysicsBody::createEdgeSegment(Vec2(0, 0), Vec2(100, 0));
  ASSERT_NE(edge, nullptr);
  EXPECT_FALSE(edge->isDynamic());
  // A body made of edges stays static, and the request is refused with one log line.
  edge->setDynamic(true);
  EXPECT_FALSE(edge->isDynamic());
  EXPECT_EQ(h_.log().lines().size(), 1u);
}

TEST_F(PhysicsTest, EdgeBodiesStopBalls) {
  world()->setGravity(Vec2(0, -98));
  place(PhysicsBody::createEdgeBox(Size(400, 280), PhysicsMaterial(1, 0, 0), 2), Vec2(240, 160),
        kWall);
  place(PhysicsBody::createEdgeChain({Vec2(0, 0), Vec2(100, -20), Vec2(200, 0)},
                                     PhysicsMaterial(1, 0, 0)),
        Vec2(140, 100), kWall);
  // Left of the chain, which spans x 140 to 340, so this ball falls past it to the box's floor:
  // the line at 160 - 140 = 20, plus the border of 2, plus the radius of 5.
  Node* inBox = ball(Vec2(60, 200), Vec2(), {}, 5, PhysicsMaterial(1, 0, 0));
  // Above the chain's lowest point, which lies at (140 + 100, 100 - 20) = (240, 80). The two
  // slopes keep the ball centred there.
  Node* onChain = ball(Vec2(240, 200), Vec2(), {}, 5, PhysicsMaterial(1, 0, 0));
  h_.step(240);
  EXPECT_NEAR(inBox->getPositionY(), 20 + 2 + 5, 1.5);
  EXPECT_NEAR(onChain->getPositionY(), 80 + 5, 1.5);
  EXPECT_NEAR(onChain->getPositionX(), 240, 1.5);
}

// --- membership ---

TEST_F(PhysicsTest, BodyLeavesAndRejoinsTheWorldWithItsNode) {
  Node* group = Node::create();
  layer_->addChild(group);
  Node* b = ball(Vec2(100, 100), Vec2(), {}, 10);
  b->removeFromParent();
  group->addChild(b);
  PhysicsBody* body = b->getPhysicsBody();
  EXPECT_EQ(body->getWorld(), world());
  EXPECT_EQ(world()->getAllBodies().size(), 1u);

  // Holds the group through its time without a parent, so it can be added again.
  RefPtr<Node> keep(group);
  // Without cleanup, yet the body still leaves the world: membership follows whether the node is
  // in the scene.
  group->removeFromParentAndCleanup(false);
  EXPECT_EQ(body->getWorld(), nullptr);
  EXPECT_TRUE(world()->getAllBodies().empty());
  layer_->addChild(group);
  EXPECT_EQ(body->getWorld(), world());
  // Cleaning a node up takes its body out as well.
  b->cleanup();
  EXPECT_EQ(body->getWorld(), nullptr);
  group->removeFromParent();
  // Entering the scene again brings back a body that a cleanup had taken out.
  layer_->addChild(group);
  EXPECT_EQ(body->getWorld(), world());

  // A scene without a world holds no bodies.
  Scene* plain = Scene::create();
  group->removeFromParent();
  plain->addChild(group);
  EXPECT_EQ(body->getWorld(), nullptr);
}

TEST_F(PhysicsTest, ReplacingABodyKeepsVelocityAndReportsTheSeparation) {
  Counts counts;
  listen(&counts);
  wall(Vec2(240, 160), Size(20, 200));
  // Starts overlapping the wall, 235 against 230, so the first step already begins the contact.
  Node* b = ball(Vec2(225, 160), Vec2(0, 30));
  h_.step(1);
  ASSERT_EQ(counts.begins, 1);
  PhysicsBody* old = b->getPhysicsBody();
  // The node lets go of the old body when it gets a new one; this keeps it readable for the
  // comparisons below.
  RefPtr<PhysicsBody> keepOld(old);
  PhysicsBody* box = PhysicsBody::createBox(Size(10, 10));
  applyMasks(box, kReportAll);
  b->setPhysicsBody(box);
  EXPECT_EQ(b->getPhysicsBody(), box);
  // The new body had no velocity of its own set; it takes over the old one's, so the node keeps
  // moving.
  EXPECT_EQ(box->getVelocity(), old->getVelocity());
  EXPECT_EQ(box->getWorld(), world());
  EXPECT_EQ(old->getWorld(), nullptr);
  EXPECT_EQ(old->getNode(), nullptr);
  // No step has run since the swap, so the separation must have been reported from within
  // setPhysicsBody.
  ASSERT_EQ(counts.separates, 1);
  EXPECT_TRUE(counts.separatedTags[0] == std::make_pair(kBall, kWall) ||
              counts.separatedTags[0] == std::make_pair(kWall, kBall));
}

// --- handlers that change the world ---

TEST_F(PhysicsTest, HandlerRemovingTheBallStaysSafeAndReportsSeparation) {
  Counts counts;
  Node* b = ball(Vec2(140, 160), Vec2(200, 0));
  bool destroyed = false;
  // The ball is a watched node so the test sees when it is freed.
  WatchedNode* watched = WatchedNode::create(&destroyed);
  // Takes over the place and speed of the plain ball, which is removed below before anything is
  // stepped.
  watched->setTag(kBall);
  watched->setPosition(b->getPosition());
  PhysicsBody* body = PhysicsBody::createCircle(10, PhysicsMaterial(0.1f, 1, 0));
  applyMasks(body, kReportAll);
  body->setVelocity(Vec2(200, 0));
  b->removeFromParent();
  watched->setPhysicsBody(body);
  layer_->addChild(watched);
  wall(Vec2(240, 160), Size(20, 200));
  listen(&counts, [&](PhysicsContact& c) {
    Node* node = c.getShapeA()->getBody()->getNode();
    // The ball may be on either side of the contact, so its tag is what identifies it.
    if (node->getTag() != kBall) node = c.getShapeB()->getBody()->getNode();
    // Drops the node, and with it the body, while the solver is still working on this very
    // contact.
    node->removeFromParent();
    // Still alive until the call returns.
    EXPECT_EQ(node->getTag(), kBall);
    EXPECT_FALSE(destroyed);
    return true;
  });
  for (int i = 0; i < 60 && counts.begins == 0; ++i) h_.step(1);
  ASSERT_EQ(counts.begins, 1);
  // The begun contact still gets its end, and the recorded tags show that the handler could reach
  // both nodes at that time.
  EXPECT_EQ(counts.separates, 1);
  ASSERT_EQ(counts.separatedTags.size(), 1u);
  EXPECT_TRUE(counts.separatedTags[0] == std::make_pair(kBall, kWall) ||
              counts.separatedTags[0] == std::make_pair(kWall, kBall));
  // Kept alive through the handlers but not beyond: the node has been freed by the time the step
  // has returned.
  EXPECT_TRUE(destroyed);
  ASSERT_EQ(world()->getAllBodies().size(), 1u);
  EXPECT_EQ(world()->getAllBodies().at(0)->getNode()->getTag(), kWall);
  h_.step(30);
  // With the ball gone, nothing is left to touch the wall.
  EXPECT_EQ(counts.begins, 1);
}

TEST_F(PhysicsTest, HandlerRemovingTheListenersNodeKeepsItAliveUntilItReturns) {
  Counts counts;
  bool destroyed = false;
  WatchedNode* watcher = WatchedNode::create(&destroyed);
  // The watcher has no body; it is there to carry the listener.
  layer_->addChild(watcher);
  listen(
      &counts,
      [&](PhysicsContact&) {
        // Removes the node that owns the listener now being called, so both have to live until
        // this handler has returned.
        watcher->removeFromParent();
        EXPECT_FALSE(destroyed);
        EXPECT_FALSE(watcher->isRunning());
        return false;
      },
      nullptr, watcher);
  wall(Vec2(240, 160), Size(20, 200));
  Node* b = ball(Vec2(140, 160), Vec2(200, 0));
  h_.step(60);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(counts.begins, 1);
  // Its listener went with it, so the separation reached nobody; the answer
  // it gave still let the ball through.
  EXPECT_EQ(counts.separates, 0);
  EXPECT_GT(b->getPositionX(), 300);
}

TEST_F(PhysicsTest, HandlerAddingAndReplacingBodiesTakesEffectAfterTheStep) {
  Counts counts;
  Node* b = ball(Vec2(140, 160), Vec2(200, 0));
  Node* w = wall(Vec2(240, 160), Size(20, 200));
  Node* added = nullptr;
  size_t bodiesInside = 0;
  listen(&counts, [&](PhysicsContact&) {
    // The changes are made once only; a later contact just gets its answer.
    if (added) return true;
    // The node joins the layer at once, but its body has to wait: the world cannot change its
    // bodies in the middle of a step.
    added = ball(Vec2(400, 300), Vec2(), kReportAll);
    PhysicsBody* box = PhysicsBody::createBox(Size(20, 20));
    w->setPhysicsBody(box);
    // Set while the body is still waiting to join, and it must hold once it has; this is checked
    // after the step.
    box->setDynamic(false);
    // Still the two bodies the world had before the handler. After the step there are three: the
    // ball, the added ball and the wall's new box.
    bodiesInside = world()->getAllBodies().size();
    // The node's side of the swap shows at once; only the world's side is put off.
    EXPECT_EQ(w->getPhysicsBody(), box);
    return true;
  });
  for (int i = 0; i < 60 && !added; ++i) h_.step(1);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(bodiesInside, 2u);
  EXPECT_EQ(world()->getAllBodies().size(), 3u);
  EXPECT_EQ(added->getPhysicsBody()->getWorld(), world());
  EXPECT_EQ(w->getPhysicsBody()->getWorld(), world());
  EXPECT_FALSE(w->getPhysicsBody()->isDynamic());
  // The wall's old body left the world while in contact, which ends that contact.
  EXPECT_EQ(counts.separates, 1);
  (void)b;
}

TEST_F(PhysicsTest, HandlerMovingNodesMovesTheirBodies) {
  Counts counts;
  Node* b = ball(Vec2(140, 160), Vec2(200, 0));
  Node* w = wall(Vec2(240, 160), Size(20, 200));
  listen(&counts, [&](PhysicsContact&) {
    // The listener counts before it calls this handler, so the first contact reads 1. Later
    // contacts, if there were any, would leave the nodes where they are.
    if (counts.begins == 1) {
      b->setPosition(Vec2(100, 160));
      w->setPosition(Vec2(240, 400));
    }
    return false;
  });
  for (int i = 0; i < 60 && counts.begins == 0; ++i) h_.step(1);
  ASSERT_EQ(counts.begins, 1);
  // The place set in the handler has to win over the place the running step worked out, and
  // exactly, with no movement added to it.
  EXPECT_EQ(b->getPosition(), Vec2(100, 160));
  EXPECT_EQ(b->getPhysicsBody()->getPosition(), Vec2(100, 160));
  EXPECT_EQ(w->getPhysicsBody()->getPosition(), Vec2(240, 400));
  // The bodies are apart now, and the step after the move is the one that notices.
  h_.step(1);
  EXPECT_EQ(counts.separates, 1);
  // The wall is no longer in the ball's way.
  h_.step(60);
  EXPECT_EQ(counts.begins, 1);
  // From x 100 the ball covers about 200 units in the next second, past the wall's old place at
  // 240.
  EXPECT_GT(b->getPositionX(), 250);
}

TEST_F(PhysicsTest, SeparationHandlersMayRemoveNodesInsideAndOutsideTheStep) {
  Counts counts;
  listen(
      &counts, [](PhysicsContact&) { return false; },
      [](PhysicsContact& c) {
        // Either shape may belong to the wall, so both are looked at and only the node tagged as
        // the wall is removed.
        for (PhysicsShape* s : {c.getShapeA(), c.getShapeB()})
          if (s->getBody()->getNode()->getTag() == kWall)
            s->getBody()->getNode()->removeFromParent();
      });
  // Inside the step: the ball leaves the wall and the handler drops the wall.
  Node* b = ball(Vec2(140, 160), Vec2(200, 0));
  wall(Vec2(240, 160), Size(20, 200));
  // The ball clears the wall's far side after about 0.6 seconds, so the separation falls within a
  // step.
  h_.step(60);
  EXPECT_EQ(counts.begins, 1);
  EXPECT_EQ(counts.separates, 1);
  ASSERT_EQ(world()->getAllBodies().size(), 1u);
  // Outside it: removing the ball while it touches a wall reports the
  // separation at once, and the handler's removal nests safely in it.
  b->getPhysicsBody()->setVelocity(Vec2());
  // The wall's left face is 2 units from the ball's centre, well inside its radius of 10, and the
  // ball has been stopped, so the contact lasts until the ball is removed.
  wall(b->getPosition() + Vec2(12, 0), Size(20, 200));
  h_.step(1);
  ASSERT_EQ(counts.begins, 2);
  b->removeFromParent();
  EXPECT_EQ(counts.separates, 2);
  // One removal took both: the ball's triggered the separation, and its handler removed the wall
  // while the first removal was still going on.
  EXPECT_TRUE(world()->getAllBodies().empty());
  EXPECT_EQ(layer_->getChildrenCount(), 0u);
}

TEST_F(PhysicsTest, ListenerOfAPausedNodeHearsNothingAndTheDefaultIsToCollide) {
  Counts counts;
  listen(&counts, [](PhysicsContact&) { return false; });
  // The listener belongs to the layer, so pausing it silences the handler. Its refusal is not
  // heard, and the pair collides as the masks say.
  layer_->pause();
  wall(Vec2(240, 160), Size(20, 200));
  Node* b = ball(Vec2(140, 160), Vec2(200, 0));
  h_.step(60);
  EXPECT_EQ(counts.begins, 0);
  EXPECT_LT(b->getPositionX(), 220);
}

TEST_F(PhysicsTest, DestroyedListenerNodeIsNeverCalled) {
  Counts counts;
  bool destroyed = false;
  WatchedNode* watcher = WatchedNode::create(&destroyed);
  layer_->addChild(watcher);
  listen(&counts, nullptr, nullptr, watcher);
  watcher->removeFromParent();
  // The node is checked after a frame, by which time it has to be freed.
  h_.step(1);
  ASSERT_TRUE(destroyed);
  wall(Vec2(240, 160), Size(20, 200));
  ball(Vec2(140, 160), Vec2(200, 0));
  h_.step(60);
  // The ball and wall do meet in this second, so zero means that the listener went with its node.
  EXPECT_EQ(counts.begins, 0);
}

// --- scenes ---

TEST_F(PhysicsTest, FadeFreezesTheOutgoingWorldAndStepsTheIncomingOne) {
  Node* outgoing = ball(Vec2(100, 100), Vec2(60, 0));
  Scene* next = Scene::createWithPhysics();
  next->getPhysicsWorld()->setGravity(Vec2(0, 0));
  PhysicsBody* body = PhysicsBody::createCircle(5);
  body->setVelocity(Vec2(60, 0));
  Node* incoming = Node::create();
  incoming->setPosition(Vec2(100, 100));
  incoming->setPhysicsBody(body);
  next->addChild(incoming);
  // The fade takes 18 frames and the test steps 11, so both scenes are still on stage when the
  // positions are compared.
  SceneManager::shared().replaceSceneWithFade(next, 0.3f);
  h_.step(1);
  // Taken after the first frame of the fade, so any movement before the freeze took hold does not
  // count.
  const Vec2 frozenAt = outgoing->getPosition();
  h_.step(10);
  EXPECT_EQ(outgoing->getPosition(), frozenAt);
  EXPECT_GT(incoming->getPositionX(), 100);
}

// --- refused input ---

TEST_F(PhysicsTest, AbsurdShapesAreRefusedWithALogLine) {
  // Held in variables that the lambdas below capture by reference, so they must outlive the loop
  // that calls them.
  const float nan = std::nanf("");
  const float inf = INFINITY;
  // Each row holds a call to make, not a made body, so the body is requested only after the log
  // has been cleared for that row.
  const std::vector<std::pair<const char*, std::function<PhysicsBody*()>>> cases = {
      {"NaN radius", [&] { return PhysicsBody::createCircle(nan); }},
      {"zero radius", [] { return PhysicsBody::createCircle(0); }},
      {"negative radius", [] { return PhysicsBody::createCircle(-3); }},
      {"infinite radius", [&] { return PhysicsBody::createCircle(inf); }},
      {"zero density", [] { return PhysicsBody::createCircle(5, PhysicsMaterial(0, 1, 0)); }},
      {"NaN restitution", [&] { return PhysicsBody::createCircle(5, PhysicsMaterial(1, nan, 0)); }},
      {"negative friction",
       [] { return PhysicsBody::createBox(Size(5, 5), PhysicsMaterial(1, 0, -1)); }},
      {"NaN offset", [&] { return PhysicsBody::createCircle(5, PhysicsMaterial(), Vec2(nan, 0)); }},
      {"zero-size box", [] { return PhysicsBody::createBox(Size(0, 0)); }},
      {"flat box", [] { return PhysicsBody::createBox(Size(10, 0)); }},
      {"negative box", [] { return PhysicsBody::createBox(Size(-10, 10)); }},
      {"NaN box", [&] { return PhysicsBody::createBox(Size(nan, 10)); }},
      {"2-point polygon",
       [] {
         return PhysicsBody::createPolygon({Vec2(0, 0), Vec2(10, 0)});
       }},
      {"collinear polygon",
       [] {
         // All on one line, so the outline encloses no area.
         return PhysicsBody::createPolygon({Vec2(0, 0), Vec2(5, 5), Vec2(10, 10)});
       }},
      {"repeated points",
       [] {
         // Four points but only two different ones, too few for a polygon.
         return PhysicsBody::createPolygon({Vec2(0, 0), Vec2(0, 0), Vec2(10, 0), Vec2(10, 0)});
       }},
      {"NaN point",
       [&] {
         return PhysicsBody::createPolygon({Vec2(0, 0), Vec2(nan, 0), Vec2(10, 10)});
       }},
      {"crossing polygon",
       [] {
         // The edge from (0, 0) to (10, 10) crosses the one from (10, 0) to (0, 10) at (5, 5).
         return PhysicsBody::createPolygon({Vec2(0, 0), Vec2(10, 10), Vec2(10, 0), Vec2(0, 10)});
       }},
      {"null points", [] { return PhysicsBody::createPolygon(nullptr, 3); }},
      {"point segment", [] { return PhysicsBody::createEdgeSegment(Vec2(1, 1), Vec2(1, 1)); }},
      {"negative border",
       [] {
         return PhysicsBody::createEdgeSegment(Vec2(0, 0), Vec2(1, 1), PhysicsMaterial(), -1);
       }},
      {"one-point chain",
       [] {
         // Two points in the same place give a chain without length.
         return PhysicsBody::createEdgeChain({Vec2(1, 1), Vec2(1, 1)});
       }},
      {"collinear edge polygon",
       [] {
         return PhysicsBody::createEdgePolygon({Vec2(0, 0), Vec2(1, 0), Vec2(2, 0)});
       }},
      {"flat edge box", [] { return PhysicsBody::createEdgeBox(Size(10, 0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    h_.log().clear();
    EXPECT_EQ(c.second(), nullptr);
    // Exactly one line: the refusal must be logged, and not a second time by a deeper layer.
    EXPECT_EQ(h_.log().lines().size(), 1u);
  }
}

TEST_F(PhysicsTest, AbsurdValuesLeaveBodyAndWorldUnchanged) {
  const float nan = std::nanf("");
  Node* b = ball(Vec2(100, 100), Vec2(10, 0));
  PhysicsBody* body = b->getPhysicsBody();
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  // The row with the node position comes last, because the node, unlike its body, keeps the
  // refused place.
  const Case cases[] = {
      {"NaN velocity", [&] { body->setVelocity(Vec2(nan, 0)); }},
      {"infinite velocity", [&] { body->setVelocity(Vec2(0, INFINITY)); }},
      {"NaN force", [&] { body->applyForce(Vec2(nan, 1)); }},
      {"NaN spin", [&] { body->setAngularVelocity(nan); }},
      {"NaN gravity", [&] { world()->setGravity(Vec2(nan, 0)); }},
      {"negative speed", [&] { world()->setSpeed(-1); }},
      {"NaN speed", [&] { world()->setSpeed(nan); }},
      {"NaN node position", [&] { b->setPosition(Vec2(nan, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h_.log().clear();
    c.act();
    EXPECT_EQ(h_.log().lines().size(), 1u);
    // Everything is checked after each row, so a refused value that spills into another property
    // is caught too. No step runs in between, so the body's speed of 10 cannot move it.
    EXPECT_EQ(body->getVelocity(), Vec2(10, 0));
    EXPECT_EQ(world()->getGravity(), Vec2(0, 0));
    EXPECT_EQ(world()->getSpeed(), 1);
    EXPECT_EQ(body->getPosition(), Vec2(100, 100));
  }
  // A node left at a refused place is logged once, not every frame.
  b->setPosition(Vec2(nan, 0));
  // Clears the line that the setter itself has just logged; the three frames after it must add
  // none.
  h_.log().clear();
  h_.step(3);
  EXPECT_TRUE(h_.log().lines().empty());
  b->setPosition(Vec2(100, 100));
  h_.step(60);
  // A valid place is accepted again, and the untouched velocity of 10 carries the node on for one
  // second.
  EXPECT_NEAR(b->getPositionX(), 110, 0.01);
}

// --- concave polygons ---

TEST_F(PhysicsTest, ConcavePolygonIsSplitAndABallLandsInItsHollow) {
  world()->setGravity(Vec2(0, -98));
  // A U whose hollow floor is 70 units below its rims.
  const std::vector<Vec2> u = {Vec2(0, 0),    Vec2(300, 0),  Vec2(300, 100), Vec2(200, 100),
                               Vec2(200, 30), Vec2(100, 30), Vec2(100, 100), Vec2(0, 100)};
  PhysicsBody* body = PhysicsBody::createPolygon(u, PhysicsMaterial(1, 0, 0.5f));
  ASSERT_NE(body, nullptr);
  float area = 0;
  for (PhysicsShape* s : body->getShapes()) area += s->getArea();
  EXPECT_GE(body->getShapes().size(), 3u);
  // The full rectangle less the hollow, 30000 - 7000 = 23000. The sum fits only if the pieces
  // neither overlap nor leave a gap.
  EXPECT_NEAR(area, 300 * 100 - 100 * 70, 0.01);
  body->setDynamic(false);
  // Puts the hollow at x 190 to 290, so a ball dropped at 240 falls into its middle.
  place(body, Vec2(90, 50), kWall);
  Node* b = ball(Vec2(240, 250), Vec2(), {}, 10, PhysicsMaterial(1, 0, 0.5f));
  h_.step(240);
  // On the hollow's floor (y 50 + 30), not on the rims' hull (y 150).
  EXPECT_NEAR(b->getPositionY(), 80 + 10, 1.5);
  EXPECT_NEAR(b->getPositionX(), 240, 1.5);
}

TEST_F(PhysicsTest, ClockwiseAndConvexPolygonsMakeOnePiece) {
  // Listed clockwise, with (5, 10) in the middle of a straight edge. Neither the direction nor the
  // extra point may cause a split or a refusal.
  PhysicsBody* cw =
      PhysicsBody::createPolygon({Vec2(0, 0), Vec2(0, 10), Vec2(5, 10), Vec2(10, 10), Vec2(10, 0)});
  ASSERT_NE(cw, nullptr);
  ASSERT_EQ(cw->getShapes().size(), 1u);
  EXPECT_NEAR(cw->getFirstShape()->getArea(), 100, 1e-4);
  // No material is given, so the default density of 0.1 applies to the area of 100.
  EXPECT_NEAR(cw->getMass(), 100 * 0.1f, 1e-4);
}

}  // namespace
