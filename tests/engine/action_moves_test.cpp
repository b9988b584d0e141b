// Moves compose: each move applies only its own change since its previous
// step. Also jumps, Bezier and Catmull-Rom paths, and Follow's clamping.
#include <gtest/gtest.h>

#include "action_fixture.h"

namespace action_test {
namespace {

using kite::Sequence;
using kite::Vec2;

// A node is placed, one or more moves are started on it, and its position is compared with values
// worked out from the path at chosen frames. With the default tick, 30 frames are half of a 1 s
// move, and a start other than the origin is added to relative paths. Where two moves share a
// node, the expected point is the sum of their changes so far. The Follow tests instead read the
// position of the parent that shifts to keep its child in view.
class ActionMoves : public ActionFixture {};

// The tolerance allows for rounding, as a position reached by adding small changes over many
// frames is seldom exact.
void expectAt(const kite::Node* node, float x, float y, float tolerance = 1e-3f) {
  EXPECT_NEAR(node->getPositionX(), x, tolerance);
  EXPECT_NEAR(node->getPositionY(), y, tolerance);
}

TEST_F(ActionMoves, TwoMoveBysOnOneNodeBothTakeEffect) {
  kite::Node* node = addNode();
  node->setPosition(10, 10);
  node->runAction(kite::MoveBy::create(1, Vec2(100, 0)));
  node->runAction(kite::MoveBy::create(1, Vec2(0, 50)));
  // Half way, the moves have added (50, 0) and (0, 25) to the start at (10, 10). If each set a
  // position of its own, one of the two changes would be lost.
  tick(30);
  expectAt(node, 60, 35);
  tick(30);
  expectAt(node, 110, 60);
}

TEST_F(ActionMoves, PositionSetDuringAMoveShiftsTheRestOfThePath) {
  kite::Node* node = addNode();
  node->runAction(kite::MoveBy::create(1, Vec2(60, 0)));
  tick(30);
  // The node jumps from 30 to 130 in mid-move. The remaining half adds its 30 as before and ends
  // at 160, not back at 60.
  node->setPositionX(node->getPositionX() + 100);
  tick(30);
  expectAt(node, 160, 0);
}

TEST_F(ActionMoves, MoveToTakesItsStartWhenItStartsInASequence) {
  kite::Node* node = addNode();
  // The MoveTo begins at (100, 0), where the first move ends, not at the node's position when the
  // sequence was started. Half of the way from there to (0, 40) is (50, 20).
  node->runAction(Sequence::create(kite::MoveBy::create(0.5f, Vec2(100, 0)),
                                   kite::MoveTo::create(0.5f, Vec2(0, 40))));
  tick(30);
  expectAt(node, 100, 0);
  tick(15);
  expectAt(node, 50, 20);
  tick(15);
  expectAt(node, 0, 40);
}

TEST_F(ActionMoves, MoveToBesideAMoveByEndsOffsetByTheOther) {
  kite::Node* node = addNode();
  // The target is turned into a change of (100, 0) from the start. The other move's 30 in y is
  // added to it, so the node does not end on the MoveTo's own point.
  node->runAction(kite::MoveTo::create(1, Vec2(100, 0)));
  node->runAction(kite::MoveBy::create(1, Vec2(0, 30)));
  tick(60);
  expectAt(node, 100, 30);
}

TEST_F(ActionMoves, JumpByFollowsItsArcAndLandsOnItsWholeOffset) {
  kite::Node* node = addNode();
  // Height is 40 * 4f(1 - f) on top of the straight line to (120, 30). At t = 0.25 f is 0.5,
  // giving y = 40 + 7.5; at t = 0.5 f is back at 0 and just the line's 15 is left.
  node->runAction(kite::JumpBy::create(1, Vec2(120, 30), 40, 2));
  // f = frac(2t): t = 0.25 is the top of the first hop.
  tick(15);
  expectAt(node, 30, 7.5f + 40);
  tick(15);
  expectAt(node, 60, 15);
  tick(30);
  expectAt(node, 120, 30);
}

TEST_F(ActionMoves, DipBesideAJumpShiftsItsLandingUntilTheDipReturns) {
  kite::Node* node = addNode();
  node->runAction(kite::JumpBy::create(0.5f, Vec2(100, 0), 50, 1));
  // Both actions change y. A landing that forced y to 0 at frame 30 would wipe out the dip's -20,
  // and the dip's way back would then leave the node at 20.
  node->runAction(Sequence::create(kite::MoveBy::create(0.5f, Vec2(0, -20)),
                                   kite::MoveBy::create(0.5f, Vec2(0, 20))));
  tick(15);
  expectAt(node, 50, 50 - 10);
  tick(15);  // the jump ends with its whole offset applied, the dip half way
  expectAt(node, 100, -20);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  tick(30);
  expectAt(node, 100, 0);
}

TEST_F(ActionMoves, JumpToLandsOnItsPoint) {
  kite::Node* node = addNode();
  node->setPosition(50, 50);
  // From (50, 50) the whole offset is (-40, -30). Whatever the number of hops, the last one has to
  // end with no height left.
  node->runAction(kite::JumpTo::create(0.5f, Vec2(10, 20), 30, 3));
  tick(30);
  expectAt(node, 10, 20);
}

TEST_F(ActionMoves, BezierByFollowsTheCubicFromTheStart) {
  kite::Node* node = addNode();
  node->setPosition(10, 10);
  // For BezierBy the control points and the end are relative to the start. The weights at t = 0.5
  // are 0.375, 0.375 and 0.125, which give the offset (50, 75).
  kite::BezierConfig c{Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)};
  node->runAction(kite::BezierBy::create(1, c));
  tick(30);
  // 3t(1-t)^2 c1 + 3t^2(1-t) c2 + t^3 end at t = 0.5
  expectAt(node, 10 + 50, 10 + 75);
  tick(30);
  expectAt(node, 110, 10);
}

TEST_F(ActionMoves, BezierToEndsOnItsAbsolutePoint) {
  kite::Node* node = addNode();
  node->setPosition(10, 10);
  // The points are absolute here, so the start has to be taken off them before the curve is worked
  // out. The half-way point comes to (51.25, 76.25).
  node->runAction(kite::BezierTo::create(1, {Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)}));
  tick(30);
  // Relative to the start: c1 (-10, 90), c2 (90, 90), end (90, -10).
  expectAt(node, 10 + (0.375f * -10 + 0.375f * 90 + 0.125f * 90),
           10 + (0.375f * 90 + 0.375f * 90 + 0.125f * -10));
  tick(30);
  expectAt(node, 100, 0);
}

TEST_F(ActionMoves, CatmullRomToPassesThroughItsPointsAtSegmentBoundaries) {
  kite::Node* node = addNode();
  const std::vector<Vec2> points{Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), Vec2(0, 100)};
  // Four points make three segments of equal time, 1 s each, so the inner points are due at frames
  // 60 and 120.
  node->runAction(kite::CatmullRomTo::create(3, points));
  tick(60);
  expectAt(node, 100, 0);
  // Middle of the middle segment: tangents 0.25 x the chords (tension 0.5).
  tick(30);
  // The tangents are (25, 25) at the second point and (-25, 25) at the third. In the middle x
  // gains (25 + 25) / 8 = 6.25, while the y parts cancel and leave 50.
  expectAt(node, 106.25f, 50);
  tick(30);
  expectAt(node, 100, 100);
  tick(60);
  expectAt(node, 0, 100);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionMoves, CatmullRomByIsRelativeToTheStart) {
  kite::Node* node = addNode();
  node->setPosition(10, 10);
  // Three points make two segments of 1 s, and the start at (10, 10) is added to each point.
  node->runAction(kite::CatmullRomBy::create(2, {Vec2(0, 0), Vec2(50, 0), Vec2(50, 50)}));
  tick(60);
  expectAt(node, 60, 10);
  tick(60);
  expectAt(node, 60, 60);
}

TEST_F(ActionMoves, CatmullRomPointAtTable) {
  const std::vector<Vec2> points{Vec2(0, 0), Vec2(10, 0), Vec2(20, 10)};
  struct Case {
    float t;
    Vec2 expected;
  } cases[] = {{0, Vec2(0, 0)}, {0.5f, Vec2(10, 0)}, {1, Vec2(20, 10)}};
  // Here t covers the whole path, not one segment, so with three points 0.5 falls on the middle
  // one.
  for (const Case& c : cases) {
    const Vec2 p = kite::CatmullRomTo::pointAt(points, c.t);
    EXPECT_NEAR(p.x, c.expected.x, 1e-4) << "t=" << c.t;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4) << "t=" << c.t;
  }
  // A path of one point stays on that point for a t between the ends. A path of none cannot be
  // created.
  EXPECT_EQ(kite::CatmullRomTo::pointAt({Vec2(3, 4)}, 0.7f), Vec2(3, 4));
  EXPECT_EQ(kite::CatmullRomTo::create(1, {}), nullptr);
}

TEST_F(ActionMoves, FollowCentresTheTargetAndClampsToTheRect) {
  // The visible size is 480 x 320.
  struct Case {
    // Unclamped, the parent goes to half the view less the hero: 240 - 100 = 140 and 160 - 60 =
    // 100 in the first row. The clamp keeps x between 480 - 1000 = -520 and 0 for the wide rect. A
    // rect narrower than the view is centred: 240 - 150 = 90 for one from 0 to 300, and 240 - 250
    // = -10 for one from 100 to 400.
    kite::Rect rect;
    Vec2 hero;
    Vec2 expected;
  } cases[] = {
      {kite::Rect::zero(), Vec2(100, 60), Vec2(140, 100)},           // unbounded
      {kite::Rect(0, 0, 1000, 320), Vec2(100, 160), Vec2(0, 0)},     // left edge
      {kite::Rect(0, 0, 1000, 320), Vec2(600, 100), Vec2(-360, 0)},  // free on x
      {kite::Rect(0, 0, 1000, 320), Vec2(950, 300), Vec2(-520, 0)},  // right edge
      {kite::Rect(0, 0, 300, 1000), Vec2(50, 500), Vec2(90, -340)},  // narrow: middle
      {kite::Rect(100, 0, 300, 1000), Vec2(0, 0), Vec2(-10, 0)},
  };
  for (const Case& c : cases) {
    kite::Node* world = addNode();
    // The hero is a child of the node that moves, so its own position does not change as the world
    // shifts, and following it does not feed back on itself.
    kite::Node* hero = addNode(world);
    hero->setPosition(c.hero);
    world->runAction(kite::Follow::create(hero, c.rect));
    tick();
    EXPECT_NEAR(world->getPositionX(), c.expected.x, 1e-3) << c.hero.x << "," << c.hero.y;
    EXPECT_NEAR(world->getPositionY(), c.expected.y, 1e-3) << c.hero.x << "," << c.hero.y;
    world->removeFromParent();
  }
}

TEST_F(ActionMoves, FollowTracksEveryFrameUntilTheTargetIsGone) {
  kite::Node* world = addNode();
  kite::Node* hero = addNode(world);
  world->runAction(kite::Follow::create(hero));
  for (int i = 1; i <= 3; ++i) {
    // The hero is moved before the tick, and the world has to match it within that same tick, with
    // no frame of lag.
    hero->setPosition(10.f * i, 0);
    tick();
    EXPECT_FLOAT_EQ(world->getPositionX(), 240 - 10.f * i);
  }
  tick(600);
  EXPECT_EQ(world->getNumberOfRunningActions(), 1u) << "never done while the target runs";
  // The test holds no counted reference to the hero, so it must not be used after this line. The
  // follow has to find out by itself, in the next tick, that its target is gone.
  hero->removeFromParent();
  tick();
  EXPECT_EQ(world->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace action_test
