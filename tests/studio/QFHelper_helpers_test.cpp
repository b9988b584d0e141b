// QFHelper's text, geometry, node and clock helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kite/Actions.h"
#include "kite/Clock.h"
#include "kite/ControlButton.h"
#include "kite/Image.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/Scene.h"
#include "kite/SpriteFrame.h"
#include "studio_fixture.h"

namespace {

using namespace studio_test;
using kite::Node;
using kite::Vec2;

using Pieces = std::vector<std::string>;

// The second argument is a set of characters, not a string to match: ";," cuts "a;b,c" into three
// pieces, and "//" behaves like a single "/". Runs of separators and those at either end give no
// empty pieces. With no separators the text comes back whole as one piece, yet empty text gives an
// empty list rather than one empty string.
TEST(TextHelpersTest, GosplitDropsEmptyPiecesAndSplitsAtEachSeparatorCharacter) {
  const struct {
    const char* text;
    const char* separators;
    Pieces expected;
  } cases[] = {
      {"", ",", {}},
      {"abc", "", {"abc"}},
      {"", "", {}},
      {"a,b,", ",", {"a", "b"}},
      {"a//b", "//", {"a", "b"}},
      {",,x,", ",", {"x"}},
      {",", ",", {}},
      {"a;b,c", ";,", {"a", "b", "c"}},
      {"1.5_2_fire", "_", {"1.5", "2", "fire"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QFHelper::gosplit(c.text, c.separators), c.expected)
        << "'" << c.text << "' at '" << c.separators << "'";
}

// The value starts right after the first occurrence of the key and ends at the next comma, or at
// the end of the text if there is none. An absent key and an empty value both give "", so the
// result can't tell them apart. The key is not anchored to a property's start: "m:" is found
// inside "tm:3," and gives "3".
TEST(TextHelpersTest, FindPropertyFromReadsUpToTheNextComma) {
  const std::string name = "delay:1.5,t:fireball,";
  const struct {
    std::string properties, key, separator, expected;
  } cases[] = {
      {name, "t:", ",", "fireball"},
      {name, "delay:", ",", "1.5"},
      {name, "p:", ",", ""},
      {name, "fireball,", ",", ""},           // the key is the last thing in the text
      {"t:fireball", "t:", ":", "fireball"},  // no closing comma; separator unused
      {"t:a,t:b,", "t:", ",", "a"},           // the first occurrence wins
      {"tm:3,", "m:", ",", "3"},              // plain substring search
      {"t:,x", "t:", ",", ""},
      {"", "t:", ",", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QFHelper::findPropertyFrom(c.properties, c.key, c.separator), c.expected)
        << c.properties << " / " << c.key;
}

TEST(TextHelpersTest, RemoveCharsAndReplace) {
  // The second argument is again a set: braces and spaces go wherever they occur, while the comma
  // and the point stay.
  EXPECT_EQ(RemoveChars("{1, 0.5}", "{} "), "1,0.5");
  EXPECT_EQ(RemoveChars("abc", ""), "abc");
  std::string text = "a-b-c";
  // The string is edited in place and just the first match changes, so the second dash of "a-b-c"
  // survives. The return value tells whether there was a match; without one the text stays as it
  // was.
  EXPECT_TRUE(replace(text, "-", "+"));
  EXPECT_EQ(text, "a+b-c");
  EXPECT_FALSE(replace(text, "x", "y"));
  EXPECT_EQ(text, "a+b-c");
}

// Up is 0 and right is 90. Straight left is -90, but down and to the left is 225, not -135: the
// cases fit atan(dx / dy) with 180 added when dy is negative. For (-10, -10) that is 45 + 180.
// Code that compares or subtracts these angles must expect this uneven range.
TEST(GeometryTest, AngleIsTheClockwiseRotationFromUp) {
  const struct {
    Vec2 start, destination;
    float expected;
  } cases[] = {
      {{0, 0}, {0, 10}, 0},      {{0, 0}, {10, 0}, 90},  {{0, 0}, {-10, 0}, -90},
      {{0, 0}, {0, -10}, 180},   {{0, 0}, {10, 10}, 45}, {{5, 5}, {5, 15}, 0},
      {{0, 0}, {-10, -10}, 225},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(QFHelper::angleWithStartAndDestinationPoints(c.start, c.destination),
                    c.expected)
        << c.destination.x << ", " << c.destination.y;
  EXPECT_FLOAT_EQ(QFHelper::PointToDegreeA(Vec2(1, 1)), 45);
}

// The line through p and the centre (cx, cy) cuts the circle at two opposite points. The one with
// the larger x comes first, whichever side p is on; on a vertical line the upper one does. For
// centre (3, 4) and radius 5, seen from the origin, the unit direction is (0.6, 0.8), so the
// points are (3, 4) plus and minus (3, 4): (6, 8) and (0, 0). With p at the centre there is no
// direction, and the vertical line is used.
TEST(GeometryTest, CrossoverPointsLieOnTheCircleRightOneFirst) {
  const struct {
    const char* what;
    Vec2 p;
    float cx, cy, r;
    Vec2 first, second;
  } cases[] = {
      {"horizontal", {0, 0}, 10, 0, 5, {15, 0}, {5, 0}},
      {"from the right", {20, 0}, 10, 0, 5, {15, 0}, {5, 0}},
      {"slope 4/3", {0, 0}, 3, 4, 5, {6, 8}, {0, 0}},
      {"vertical, below", {10, -30}, 10, 0, 5, {10, 5}, {10, -5}},
      {"vertical, above", {10, 30}, 10, 0, 5, {10, 5}, {10, -5}},
      {"at the centre", {10, 0}, 10, 0, 5, {10, 5}, {10, -5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Vec2> points = QFHelper::crossover_point(c.p, c.cx, c.cy, c.r);
    // A wrong count must end the test here, since the lines below index both points.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, c.first.x, 1e-4);
    EXPECT_NEAR(points[0].y, c.first.y, 1e-4);
    EXPECT_NEAR(points[1].x, c.second.x, 1e-4);
    EXPECT_NEAR(points[1].y, c.second.y, 1e-4);
  }
  // Nearly vertical: the slope's square overflows; still two points on the circle.
  const std::vector<Vec2> steep = QFHelper::crossover_point(Vec2(1e-30f, -30), 0, 0, 5);
  // In floats the slope is about 3e31, and its square, about 9e62, is far beyond the largest
  // float, near 3.4e38.
  ASSERT_EQ(steep.size(), 2u);
  // The centre is the origin here, so a point's length is its distance from the centre. A NaN or
  // infinite coordinate would fail this check too.
  for (const Vec2& q : steep) EXPECT_NEAR(q.length(), 5, 1e-4);
}

// Beyond an end, the distance is to that end and not to the endless line: (13, 4) is 3 across and
// 4 up from b, so 5, where the line alone would give 4. When a equals b there is no direction to
// project on, and the distance to that point is used. In the diagonal case the nearest point is
// (5, 5), so the result is 5 times the square root of 2.
TEST(GeometryTest, PointToLineDistanceMeasuresToTheSegment) {
  const struct {
    const char* what;
    Vec2 p, a, b;
    float expected;
  } cases[] = {
      {"a equals b", {3, 4}, {0, 0}, {0, 0}, 5},
      {"perpendicular", {5, 3}, {0, 0}, {10, 0}, 3},
      {"perpendicular below", {5, -3}, {0, 0}, {10, 0}, 3},
      {"beyond b", {13, 4}, {0, 0}, {10, 0}, 5},
      {"before a", {-3, -4}, {0, 0}, {10, 0}, 5},
      {"on the segment", {4, 0}, {0, 0}, {10, 0}, 0},
      {"diagonal", {0, 10}, {0, 0}, {10, 10}, 7.0710678f},
      {"at an end", {10, 0}, {0, 0}, {10, 0}, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(QFHelper::pointToLineDistance(c.p, c.a, c.b), c.expected, 1e-5) << c.what;
}

TEST(GeometryTest, PointsOnOrOutsideTheVisibleBorderAreOut) {
  const struct {
    Vec2 p;
    bool out;
  } cases[] = {
      {{0, 10}, true},   {{480, 10}, true},   {{10, 0}, true},
      {{10, 320}, true}, {{-1, 10}, true},    {{10, 400}, true},
      {{1, 1}, false},   {{240, 160}, false}, {{479.9f, 319.9f}, false},
  };
  StudioEnv env;  // 960 x 640 frame: the visible area is 480 x 320
  for (const auto& c : cases)
    EXPECT_EQ(QFHelper::isPointOutOfBounds(c.p), c.out) << c.p.x << ", " << c.p.y;
}

TEST(GeometryTest, BoundsFollowTheVisibleHeightOfTheFrame) {
  testing_support::HarnessOptions options;
  // The visible width stays 480, so the scale is 1136 / 480, about 2.367, and the height is 640 /
  // 2.367, about 270.4. A height of 300 would be inside the 320 of the default frame, so the
  // second check below fails if the bounds are fixed numbers.
  options.frame = kite::Size(1136, 640);  // visible 480 x 270.4
  StudioEnv env(options);
  EXPECT_FALSE(QFHelper::isPointOutOfBounds(Vec2(10, 270)));
  EXPECT_TRUE(QFHelper::isPointOutOfBounds(Vec2(10, 300)));
}

// The result is 0 for outside, 1 for inside and 2 for on an edge. Edges run between neighbouring
// points in the list, so a caller has to repeat the first point at the end to close the shape.
// Without it the left edge of this square is missing, and (5, 5) finds nothing to cross on its
// left.
TEST(GeometryTest, PolygonTestsLeaveTheClosingEdgeOut) {
  StudioEnv env;
  QFHelper* helper = QFHelper::getInstance();
  const std::vector<Vec2> open = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<Vec2> closed = open;
  closed.push_back(open[0]);
  EXPECT_EQ(helper->pointsInPolygon(open, Vec2(5, 5)), 0);  // closing edge untested
  EXPECT_EQ(helper->pointsInPolygon(closed, Vec2(5, 5)), 1);
  EXPECT_EQ(helper->pointsInPolygon(closed, Vec2(20, 5)), 0);
  EXPECT_EQ(helper->pointsInPolygon(closed, Vec2(10, 5)), 2);  // on an edge
  EXPECT_EQ(helper->pointsInPolygon({}, Vec2(5, 5)), 0);

  // Each row is an edge and a point: 1 means the edge is crossed going left from the point, -1
  // that the point is on the edge, 0 neither. On the diagonal at height 5 the edge is at x = 5, so
  // 8 crosses it, 2 does not and 5 is on it. The far end of an edge does not count, as (5, 10)
  // against the edge ending at y = 10 shows; this keeps a corner shared by two edges from counting
  // twice.
  const struct {
    float x1, y1, x2, y2, px, py;
    int expected;
  } edges[] = {
      {0, 0, 10, 10, 8, 5, 1}, {0, 0, 10, 10, 2, 5, 0}, {0, 0, 10, 10, 5, 5, -1},
      {0, 0, 0, 10, 5, 5, 1},  {0, 0, 0, 10, 0, 5, -1}, {0, 0, 0, 10, 5, 10, 0},
      {0, 0, 10, 0, 5, 0, -1}, {0, 0, 10, 0, 10, 0, 0}, {0, 0, 10, 10, 5, 20, 0},
  };
  for (const auto& e : edges)
    EXPECT_EQ(helper->isIntersect(e.x1, e.y1, e.x2, e.y2, e.px, e.py), e.expected)
        << e.x1 << "," << e.y1 << " " << e.x2 << "," << e.y2 << " at " << e.px << "," << e.py;
}

TEST(GeometryTest, TriangleTests) {
  const Vec2 a(0, 0), b(10, 0), c(0, 10);
  // Despite its name this takes no point to look for; it tells the winding of the corners. The
  // cross product of b - a and c - a is 100 here, and swapping b and c makes it -100.
  EXPECT_TRUE(QFHelper::hitTrianglePoint(a, b, c));  // counter-clockwise
  EXPECT_FALSE(QFHelper::hitTrianglePoint(a, c, b));
  EXPECT_TRUE(QFHelper::hitPoint(a, b, c, Vec2(2, 2)));
  EXPECT_FALSE(QFHelper::hitPoint(a, b, c, Vec2(20, 20)));
}

TEST(GeometryTest, GetPointReturnsAnIntersectionOnlyWhenItChecksOut) {
  // The first three arguments are the circle's centre and radius, the other four the ends of the
  // line. The line y = 3 meets the circle of radius 5 at x = 4 and x = -4, and the right-hand
  // point is returned.
  const Vec2 hit = QFHelper::GetPoint(0, 0, 5, -10, 3, 10, 3);
  EXPECT_FLOAT_EQ(hit.x, 4);
  EXPECT_FLOAT_EQ(hit.y, 3);
  // Vec2::zero() stands for no result, here for a line above the circle and below for a vertical
  // one.
  EXPECT_EQ(QFHelper::GetPoint(0, 0, 5, -10, 10, 10, 10), Vec2::zero());  // misses
  EXPECT_EQ(QFHelper::GetPoint(0, 0, 5, 1, -10, 1, 10), Vec2::zero());    // vertical
}

// Each channel is from + (to - from) * t, cut to a whole number and then to eight bits; t is not
// clamped. At 0.5, 127.5 becomes 127. At 2, 510 wraps to 254. At -0.01, red is -2.55, cut to -2
// and wrapped to 254, and green is -1, which wraps to 255.
TEST(ColourTest, LerpColourKeepsTheLowEightBits) {
  StudioEnv env;
  QFHelper* helper = QFHelper::getInstance();
  const kite::Color3B from(0, 0, 0), to(255, 100, 10);
  const struct {
    float t;
    kite::Color3B expected;
  } cases[] = {
      {0.5f, {127, 50, 5}}, {1, {255, 100, 10}}, {2, {254, 200, 20}}, {-0.01f, {254, 255, 0}}};
  for (const auto& c : cases) {
    const kite::Color3B got = helper->lerpColor(from, to, c.t);
    EXPECT_EQ(got.r, c.expected.r) << c.t;
    EXPECT_EQ(got.g, c.expected.g) << c.t;
    EXPECT_EQ(got.b, c.expected.b) << c.t;
  }
}

TEST(ClockTest, CurrentTimeKeepsMillisecondsInUnsigned32Bits) {
  // The time is whole milliseconds modulo 2^32, given in seconds, so it starts again from 0 about
  // every 49.7 days. In the first row 1767225600123 ms less 411 times 2^32 leaves 1994041467 ms.
  // Microseconds below a whole millisecond are dropped: 297999 counts as 297 ms, one past the
  // wrap, hence 0.001.
  const struct {
    int64_t seconds, microseconds;
    double expected;
  } cases[] = {
      {1767225600, 123456, 1994041.467},
      {1700000000, 999999, 3487919.079},  // above 2^31 ms: not negative
      {4294967, 295999, 4294967.295},     // 2^32 - 1 ms
      {4294967, 296000, 0.0},             // 2^32 ms wraps to 0
      {4294967, 297999, 0.001},
  };
  for (const auto& c : cases) {
    StudioEnv env;
    kite::Clock::shared().setStartInstant(c.seconds, c.microseconds);
    EXPECT_DOUBLE_EQ(QFHelper::getInstance()->currentTime(), c.expected) << c.seconds;
  }
}

TEST(NodeHelpersTest, ScaleToSizeFillsTheSizeOrLogsNoSize) {
  StudioEnv env;
  Node* node = Node::create();
  // A new node has no content size, so there is nothing to divide by: the call logs and leaves the
  // scale at 1.
  QFHelper::scaleToSize(node, kite::Size(40, 5));
  EXPECT_TRUE(env.h.log().contains("no size"));
  EXPECT_FLOAT_EQ(node->getScaleX(), 1);
  // One zero side is enough to refuse the node.
  node->setContentSize(kite::Size(20, 0));
  // The log is cleared so that the count below belongs to the second call alone.
  env.h.log().clear();
  QFHelper::scaleToSize(node, kite::Size(40, 5));
  EXPECT_EQ(env.h.log().count("no size"), 1u);
  EXPECT_FLOAT_EQ(node->getScaleY(), 1);
  // The axes scale independently and the proportions are not kept: 40 / 20 is 2 and 5 / 10 is 0.5.
  node->setContentSize(kite::Size(20, 10));
  QFHelper::scaleToSize(node, kite::Size(40, 5));
  EXPECT_FLOAT_EQ(node->getScaleX(), 2);
  EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);
}

// A small tree in a running scene, with a tagged node beside it that no
// walk from the root may reach:
//   root
//   +- a (7)
//   |  +- a1
//   |  |  +- a11 (7)
//   |  +- a2 (7)
//   |     +- a21 (7)
//   +- b
//      +- b1 (7)
//   outside (7), the root's sibling
class TreeWalkTest : public ::testing::Test {
 protected:
  static constexpr int kTag = 7;

  TreeWalkTest() {
    kite::Scene* scene = env.h.runScene(kite::Scene::create());
    root = add(scene, "root", Node::kInvalidTag);
    a = add(root, "a", kTag);
    a1 = add(a, "a1", Node::kInvalidTag);
    a11 = add(a1, "a11", kTag);
    a2 = add(a, "a2", kTag);
    a21 = add(a2, "a21", kTag);
    b = add(root, "b", Node::kInvalidTag);
    b1 = add(b, "b1", kTag);
    outside = add(scene, "outside", kTag);
  }

  // Nodes are recorded in all as they are made, the outside one included, so tests can also check
  // the nodes that must not change.
  Node* add(Node* parent, const char* name, int tag) {
    Node* node = Node::create();
    node->setName(name);
    node->setTag(tag);
    parent->addChild(node);
    all.push_back(node);
    return node;
  }

  // The nodes a walk from the root can reach, which leaves out outside.
  std::vector<Node*> tree() const { return {root, a, a1, a11, a2, a21, b, b1}; }

  // The constructor body runs its scene through env, which as a member is already built by then.
  StudioEnv env;
  std::vector<Node*> all;
  Node *root, *a, *a1, *a11, *a2, *a21, *b, *b1, *outside;
};

// delay, then a fade-out of duration on the node and every descendant.
TEST_F(TreeWalkTest, FadeOutAllChildWaitsTheDelayThenFadesEveryDescendant) {
  // The fade's length comes first and the delay second. At 60 frames a second the delay takes 30
  // frames and the fade the next 60, so frame 60 is half-way (128), frame 75 three quarters
  // through (64) and frame 90 the end.
  QFHelper::fadeOutAllChild(root, 1.0f, 0.5f);
  const struct {
    int frames;  // since the walk
    int opacity;
  } rows[] = {{30, 255}, {60, 128}, {75, 64}, {90, 0}};
  int done = 0;
  for (const auto& r : rows) {
    // Rows count frames from the start but step() advances by a number of frames, so only the
    // difference is run: 30, 30, 15 and 15.
    env.h.step(r.frames - done);
    done = r.frames;
    for (Node* n : tree())
      EXPECT_NEAR(n->getOpacity(), r.opacity, 1) << n->getName() << " @" << done;
    EXPECT_EQ(outside->getOpacity(), 255) << "@" << done;
  }
}

// Tints the node when its tag matches (or the tag is -100) and descends
// only through matching nodes.
TEST_F(TreeWalkTest, TintAllChildWithTagDescendsThroughMatchingNodesOnly) {
  const kite::Color3B white(255, 255, 255), target(55, 155, 5);
  // In the first case a11 has the tag but hangs below the untagged a1, so the walk never gets to
  // it. With -100 the tags no longer matter.
  const struct {
    const char* what;
    Node* start;
    int tag;
    std::vector<Node*> reached;
  } cases[] = {
      {"a tagged subtree", a, kTag, {a, a2, a21}},
      {"an untagged root stops at once", root, kTag, {}},
      {"-100 reaches every node", root, -100, {root, a, a1, a11, a2, a21, b, b1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one tree, so actions left from the case before are stopped and the colours
    // put back to white.
    for (Node* n : all) {
      n->stopAllActions();
      n->setColor(white);
    }
    QFHelper::tintAllChildWithTagToColor(c.start, c.tag, 2.0f, target);
    auto reached = [&c](Node* n) {
      return std::find(c.reached.begin(), c.reached.end(), n) != c.reached.end();
    };
    env.h.step(60);  // half-way
    for (Node* n : all) {
      // Half-way from white to the target: (255 + 55) / 2 is 155, (255 + 155) / 2 is 205 and (255
      // + 5) / 2 is 130.
      const kite::Color3B half = reached(n) ? kite::Color3B(155, 205, 130) : white;
      EXPECT_NEAR(n->getColor().r, half.r, 1) << n->getName();
      EXPECT_NEAR(n->getColor().g, half.g, 1) << n->getName();
      EXPECT_NEAR(n->getColor().b, half.b, 1) << n->getName();
    }
    // This makes 121 frames, one more than the 120 of a two-second tint, so rounding in the frame
    // times can't leave it just short of the exact target colour.
    env.h.step(61);
    for (Node* n : all) EXPECT_EQ(n->getColor(), reached(n) ? target : white) << n->getName();
  }
}

// Every node of the tree is visited, below tagged nodes too; only the
// untagged ones take the tag.
TEST_F(TreeWalkTest, MarkAllChildToTagTagsEveryUntaggedNode) {
  // The new tag differs from kTag, so a tagged node that was overwritten would show. That a1 gets
  // 3 although its parent a keeps 7 proves the walk goes on below tagged nodes.
  QFHelper::markAllChildToTag(root, 3);
  const struct {
    Node* node;
    int tag;
  } expected[] = {{root, 3},   {a, kTag}, {a1, 3},    {a11, kTag},    {a2, kTag},
                  {a21, kTag}, {b, 3},    {b1, kTag}, {outside, kTag}};
  for (const auto& e : expected) EXPECT_EQ(e.node->getTag(), e.tag) << e.node->getName();
}

TEST_F(TreeWalkTest, StopAllChildActionsStopsTheWholeTreeAndNothingElse) {
  // No frame is stepped, so these five-second moves can't end by themselves; a count of 0 below
  // comes from the stop call.
  for (Node* n : all) n->runAction(kite::MoveBy::create(5, Vec2(10, 0)));
  QFHelper::stopAllChildActions(root);
  for (Node* n : tree()) EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << n->getName();
  EXPECT_EQ(outside->getNumberOfRunningActions(), 1u);
}

TEST_F(TreeWalkTest, WorldRotationAddsEveryAncestor) {
  root->getParent()->setRotation(1);  // the scene counts too
  root->setRotation(10);
  a->setRotation(20);
  a1->setRotation(-4);
  a11->setRotation(5);
  // 5 - 4 + 20 + 10 + 1, from the node up to the scene. For a2, with no rotation of its own, the
  // sum is 20 + 10 + 1. A null node gives 0.
  EXPECT_FLOAT_EQ(QFHelper::getWorldRotation(a11), 32);
  EXPECT_FLOAT_EQ(QFHelper::getWorldRotation(a2), 31);
  EXPECT_FLOAT_EQ(QFHelper::getWorldRotation(nullptr), 0);
}

// "_cn" goes in before the first dot, so "a.b.png" becomes "a_cn.b.png", and a name without a dot
// is left alone. The new name is used only if that file exists, which is why "logo.png" stays as
// it is. The lookup is under publish/, but the returned name does not carry that folder.
TEST(NodeHelpersTest, ConvertToLocalFilePrefersTheChineseFileOnChineseDevices) {
  const struct {
    Language language;
    const char* file;
    const char* expected;
  } cases[] = {{Language::Chinese, "title.png", "title_cn.png"},
               {Language::Chinese, "logo.png", "logo.png"},
               {Language::English, "title.png", "title.png"},
               {Language::Japanese, "title.png", "title.png"},
               {Language::Chinese, "title", "title"},
               {Language::Chinese, "a.b.png", "a_cn.b.png"}};
  for (const auto& c : cases) {
    StudioEnv env(onTarget(kAndroid, c.language));
    // The content is no real image; the file merely has to exist.
    env.h.writeResource("publish/title_cn.png", "x");
    env.h.writeResource("publish/a_cn.b.png", "x");
    EXPECT_EQ(QFHelper::convertToLocalFile(c.file), c.expected) << c.file;
  }
}

// Writes a plain red image into the harness's resource folder and returns the bare name, ready to
// pass to code that loads resources. A failed save is reported with EXPECT because ASSERT can't be
// used in a function that returns a value.
std::string writePng(const testing_support::Harness& h, const std::string& name, int w, int ht) {
  kite::Image image;
  image.initWithSize(w, ht, kite::Color4B(255, 0, 0, 255));
  EXPECT_TRUE(image.saveToPng(h.resourceDir() + name));
  return name;
}

TEST(NodeHelpersTest, CreateSpriteFrameTakesTheWholeTexture) {
  StudioEnv env;
  const std::string file = writePng(env.h, "block.png", 24, 12);
  kite::SpriteFrame* frame = QFHelper::createSpriteFrame(file);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->getRect().origin, Vec2(0, 0));
  // The size is compared with the texture's own instead of 24 x 12, so the check doesn't depend on
  // how pixels map to content size.
  EXPECT_FLOAT_EQ(frame->getRect().size.width, frame->getTexture()->getContentSize().width);
  EXPECT_FLOAT_EQ(frame->getRect().size.height, frame->getTexture()->getContentSize().height);
  EXPECT_EQ(QFHelper::createSpriteFrame("missing.png"), nullptr);
}

TEST(NodeHelpersTest, FixButtonSizesGivesButtonsTheirImageSize) {
  StudioEnv env;
  const std::string file = writePng(env.h, "button.png", 40, 20);
  Node* parent = Node::create();
  kite::ControlButton* button = kite::ControlButton::create(kite::NineSliceSprite::create(file));
  ASSERT_TRUE(button);
  // A size unlike the image's, so that the call has something to change.
  button->setPreferredSize(kite::Size(100, 50));
  Node* other = Node::create();
  other->setContentSize(kite::Size(3, 3));
  parent->addChild(button);
  parent->addChild(other);
  QFHelper::getInstance()->fixButtonSizes(parent);
  const kite::Size original = button->getBackgroundSprite()->getOriginalSize();
  // Rules out both sizes being zero, which would let the comparisons below pass without meaning
  // anything.
  EXPECT_GT(original.width, 0);
  EXPECT_EQ(button->getPreferredSize().width, original.width);
  EXPECT_EQ(button->getPreferredSize().height, original.height);
  // A child that is not a button keeps its size.
  EXPECT_EQ(other->getContentSize().width, 3);
}

TEST(NodeHelpersTest, ChangeLabelWithFontReplacesTheLabelInItsParent) {
  StudioEnv env;
  const std::string font = std::string(KITE_DEMO_RESOURCES) + "/publish/ws.ttf";
  Node* parent = Node::create();
  kite::Label* old = kite::Label::createWithTTF("BEST 12", font, 20);
  ASSERT_TRUE(old);
  old->setAnchorPoint(Vec2(0, 1));
  old->setPosition(30, 40);
  old->setTextColor(kite::Color4B(10, 20, 30, 255));
  parent->addChild(old, 3, 9);
  // Leaving the parent drops the parent's hold on the old label; this reference keeps it alive for
  // the check on it further down.
  kite::RefPtr<kite::Label> keep(old);

  kite::Label* label = QFHelper::changeLabelWithFont(old, font, 32);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->getParent(), parent);
  EXPECT_EQ(old->getParent(), nullptr);
  EXPECT_EQ(label->getString(), "BEST 12");
  EXPECT_FLOAT_EQ(label->getFontSize(), 32);
  EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 1));
  EXPECT_EQ(label->getPosition(), Vec2(30, 40));
  EXPECT_EQ(label->getTextColor().g, 20);
  // Z order and tag are not carried over: the old label had 3 and 9, the new one has the defaults.
  // Code that finds the label by its tag must set the tag again after the change.
  EXPECT_EQ(label->getLocalZOrder(), 0);
  EXPECT_EQ(label->getTag(), Node::kInvalidTag);

  kite::Label* orphan = kite::Label::createWithTTF("x", font, 20);
  // A label without a parent has nowhere to put the replacement, so the result is null, as it is
  // for a null label.
  EXPECT_EQ(QFHelper::changeLabelWithFont(orphan, font, 32), nullptr);
  EXPECT_EQ(QFHelper::changeLabelWithFont(nullptr, font, 32), nullptr);
}

}  // namespace
