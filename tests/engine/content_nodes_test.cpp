// Content nodes on the headless renderer: nine-slice sprites keep their
// corners, draw-node shapes land where they are drawn, progress timers
// reveal the right part of their sprite, components step with their owner,
// and shader programs get their attributes and named uniforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/Component.h"
#include "kite/DrawNode.h"
#include "kite/GLProgram.h"
#include "kite/NineSliceSprite.h"
#include "kite/ProgressTimer.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"
#include "render_fixture.h"

namespace {

using namespace render_test;
using kite::Color4B;
using kite::Color4F;
using kite::Sprite;
using kite::Vec2;

// Builds small images and shapes with known colours, draws them through the headless renderer and
// compares single pixels with the expected colour. In the drawing tests runBackground() comes
// first, a node is then added under running(), h.step() draws a frame, and at() reads a point back
// for colorNear(). Points count upwards from the bottom left, while image rows count down from the
// top. The component tests draw nothing of interest; they compare a list of event strings written
// by the callbacks.
kite::Scene* running() { return kite::SceneManager::shared().getRunningScene(); }

// --- nine-slice ---

// 12x12 pixels in nine 4x4 cells, each its own colour.
const Color4B kCell[3][3] = {  // [row from the top][column]
    {{255, 0, 0, 255}, {255, 128, 0, 255}, {255, 255, 0, 255}},
    {{0, 255, 0, 255}, {0, 255, 255, 255}, {0, 0, 255, 255}},
    {{128, 0, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}}};

// Integer division picks the cell: pixel (5, 9) gives row 9 / 4 = 2 and column 5 / 4 = 1, the
// bottom middle cell. The distinct colours let a probe tell which of the nine slices was drawn at
// a point.
std::string writeCells(const testing_support::Harness& h) {
  kite::Image image;
  image.initWithSize(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) image.setPixel(x, y, kCell[y / 4][x / 4]);
  return writeImage(h, "cells.png", image);
}

class NineSliceTest : public RenderTest {
 protected:
  // The sprite comes back unattached, so tests that only ask for sizes need no scene, and drawing
  // tests set size and position before adding it.
  kite::NineSliceSprite* make() {
    auto* s = kite::NineSliceSprite::create(writeCells(h));
    EXPECT_TRUE(s);
    s->getTexture()->setAliasTexParameters();  // crisp cell edges for the probes
    return s;
  }
};

TEST_F(NineSliceTest, PreferredSizeStartsAtTheImageSize) {
  kite::NineSliceSprite* s = make();
  EXPECT_EQ(s->getContentSize(), kite::Size(12, 12));
  EXPECT_EQ(s->getPreferredSize(), kite::Size(12, 12));
  EXPECT_EQ(s->getOriginalSize(), kite::Size(12, 12));
  EXPECT_EQ(s->getCapInsets(), kite::Rect(4, 4, 4, 4));  // the centre third
  // Stretching moves the content size along with the preferred size, while the original size goes
  // on reporting the 12x12 image.
  s->setPreferredSize(kite::Size(60, 48));
  EXPECT_EQ(s->getContentSize(), kite::Size(60, 48));
  EXPECT_EQ(s->getOriginalSize(), kite::Size(12, 12));
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(NineSliceTest, OriginalSizeOfATrimmedFrameIsTheUntrimmedSize) {
  // Called only to put cells.png on disk; the returned path is not needed because the texture is
  // loaded by its short name below.
  writeCells(h);
  kite::Texture2D* texture = kite::TextureCache::shared().addImage("cells.png");
  // Describes the top-left 8x8 pixels of a 12x12 image. Their centre is (4, 4) from the top left
  // against (6, 6) for the whole, which is 2 to the left and 2 up, hence the offset (-2, 2).
  auto* frame = kite::SpriteFrame::createWithTexture(texture, kite::Rect(0, 0, 8, 8), false,
                                                     Vec2(-2, 2), kite::Size(12, 12));
  auto* s = kite::NineSliceSprite::createWithSpriteFrame(frame);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->getOriginalSize(), kite::Size(12, 12));
  EXPECT_EQ(s->getPreferredSize(), kite::Size(12, 12));
}

TEST_F(NineSliceTest, MissingFileIsNullWithALogLine) {
  EXPECT_EQ(kite::NineSliceSprite::create("nope.png"), nullptr);
  EXPECT_TRUE(h.log().contains("nope.png"));
}

TEST_F(NineSliceTest, CapInsetsAreClampedToTheImage) {
  kite::NineSliceSprite* s = make();
  // The rectangle starts at x 2, so only 12 - 2 = 10 of the 50 units fit and the right inset
  // becomes 12 - 2 - 10 = 0. Vertically 3 + 5 = 8 fits unchanged and leaves 12 - 8 = 4 at the
  // bottom.
  s->setCapInsets(kite::Rect(2, 3, 50, 5));
  EXPECT_EQ(s->getCapInsets(), kite::Rect(2, 3, 10, 5));
  EXPECT_FLOAT_EQ(s->getInsetRight(), 0);
  EXPECT_FLOAT_EQ(s->getInsetBottom(), 4);
  // Moving the left inset keeps the other three, so the centre widens to 12 - 1 - 0 = 11 instead
  // of sliding.
  s->setInsetLeft(1);
  EXPECT_EQ(s->getCapInsets(), kite::Rect(1, 3, 11, 5));
}

TEST_F(NineSliceTest, CornersKeepTheirSizeWhenStretched) {
  runBackground();
  kite::NineSliceSprite* s = make();
  s->setPreferredSize(kite::Size(60, 48));
  s->setPosition(100, 100);  // spans x 70..130, y 76..124
  running()->addChild(s);
  h.step();
  struct Probe {
    Vec2 at;
    int row, col;
  };
  // With 4-point caps the columns split at x 74 and 126 and the rows at y 80 and 120. The probes
  // sit close to both sides of these lines: (73.5, 79.5) is still the bottom-left corner, while
  // (75, 77) is already the bottom edge. Row 2 is the bottom one, as kCell counts from the top.
  const Probe probes[] = {
      {{71, 77}, 2, 0},   {{73.5f, 79.5f}, 2, 0}, {{75, 77}, 2, 1},   {{125, 77}, 2, 1},
      {{127, 77}, 2, 2},  {{71, 81}, 1, 0},       {{71, 119}, 1, 0},  {{71, 121}, 0, 0},
      {{100, 100}, 1, 1}, {{127, 123}, 0, 2},     {{100, 123}, 0, 1}, {{129, 100}, 1, 2},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(colorNear(at(p.at.x, p.at.y), kCell[p.row][p.col]))
        << "at (" << p.at.x << ", " << p.at.y << ")";
  // One unit beyond the left edge at 70 and the top edge at 124, which shows that the stretched
  // sprite does not spill over.
  EXPECT_TRUE(colorNear(at(69, 100), kGrey));
  EXPECT_TRUE(colorNear(at(100, 125), kGrey));
}

TEST_F(NineSliceTest, CapsShrinkWhenThePreferredSizeIsSmaller) {
  runBackground();
  kite::NineSliceSprite* s = make();
  s->setPreferredSize(kite::Size(6, 6));  // two 4-point caps do not fit: each takes 3
  // The sprite spans 197 to 203 by 97 to 103, and the shrunken caps meet at its centre. Each probe
  // lies 1.5 units from the centre on both axes, in the middle of its 3-point corner.
  s->setPosition(200, 100);
  running()->addChild(s);
  h.step();
  EXPECT_TRUE(colorNear(at(198.5f, 98.5f), kCell[2][0]));
  EXPECT_TRUE(colorNear(at(201.5f, 98.5f), kCell[2][2]));
  EXPECT_TRUE(colorNear(at(198.5f, 101.5f), kCell[0][0]));
  EXPECT_TRUE(colorNear(at(201.5f, 101.5f), kCell[0][2]));
}

TEST_F(NineSliceTest, ColourAndOpacityTint) {
  runBackground(Color4B(0, 0, 0, 255));
  kite::NineSliceSprite* s = make();
  // At its natural 12x12 size the sprite spans 94 to 106, so (100, 100) hits the centre cell and
  // (105, 105) the top-right one. Yellow times red leaves (255, 0, 0), and opacity 128 over black
  // halves that to 128.
  s->setPosition(100, 100);
  s->setColor(kite::Color3B(255, 0, 0));
  s->setOpacity(128);
  running()->addChild(s);
  h.step();
  EXPECT_TRUE(colorNear(at(100, 100), Color4B(0, 0, 0, 255)));    // cyan x red = black
  EXPECT_TRUE(colorNear(at(105, 105), Color4B(128, 0, 0, 255)));  // yellow corner, half red
}

// --- draw node ---

class DrawNodeTest : public RenderTest {
 protected:
  // The node stays at the origin with scale 1, so the coordinates given to the draw calls are also
  // the points that at() reads.
  kite::DrawNode* node() {
    runBackground();
    kite::DrawNode* d = kite::DrawNode::create();
    running()->addChild(d);
    return d;
  }
};

const Color4F kRedF(1, 0, 0, 1), kGreenF(0, 1, 0, 1), kBlueF(0, 0, 1, 1), kWhiteF(1, 1, 1, 1);

// The shapes stand side by side so that no probe sees two of them. Several probes tell outlines
// apart: (57, 257) would be red if the dot were a square, and (163.5, 254) is about 5.3 from the
// segment's end, outside a round cap of radius 5 but inside a square one.
TEST_F(DrawNodeTest, ShapesCoverWhatTheyDescribe) {
  kite::DrawNode* d = node();
  d->drawDot(Vec2(50, 250), 10, kRedF);
  d->drawSegment(Vec2(100, 250), Vec2(160, 250), 5, kGreenF);
  const Vec2 square[4] = {{200, 230}, {240, 230}, {240, 270}, {200, 270}};
  // The border straddles the edge at x 200: both 199 and 201 are white, 205 is already fill and
  // 196 is background.
  d->drawPolygon(square, 4, kBlueF, 2, kWhiteF);
  // An L: the notch at the top right stays empty.
  const Vec2 ell[6] = {{260, 230}, {300, 230}, {300, 245}, {275, 245}, {275, 270}, {260, 270}};
  d->drawPolygon(ell, 6, kRedF, 0, kRedF);
  // Only the outline is drawn, so the middle at (340, 250) stays grey while the edges at x 320 and
  // y 270 are white.
  d->drawRect(Vec2(320, 230), Vec2(360, 270), kWhiteF);
  d->drawLine(Vec2(380, 250), Vec2(440, 250), kGreenF);
  h.step();
  struct Probe {
    Vec2 at;
    Color4B expected;
  };
  const Probe probes[] = {
      {{50, 250}, kRed},    {{57, 250}, kRed},    {{50, 258}, kRed},    {{62, 250}, kGrey},
      {{57, 257}, kGrey},   {{130, 250}, kGreen}, {{130, 254}, kGreen}, {{130, 257}, kGrey},
      {{163, 250}, kGreen}, {{97, 250}, kGreen},  {{166, 250}, kGrey},  {{163.5f, 254}, kGrey},
      {{220, 250}, kBlue},  {{205, 250}, kBlue},  {{201, 250}, kWhite}, {{199, 250}, kWhite},
      {{196, 250}, kGrey},  {{220, 271}, kWhite}, {{267, 260}, kRed},   {{290, 237}, kRed},
      {{290, 260}, kGrey},  {{340, 250}, kGrey},  {{320, 250}, kWhite}, {{340, 270}, kWhite},
      {{410, 250}, kGreen}, {{410, 252}, kGrey},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(colorNear(at(p.at.x, p.at.y), p.expected, 40))
        << "at (" << p.at.x << ", " << p.at.y << ")";
}

TEST_F(DrawNodeTest, TranslucentSegmentIsBlendedOnce) {
  kite::DrawNode* d = node();
  d->drawSegment(Vec2(100, 100), Vec2(200, 100), 8, Color4F(1, 1, 1, 0.5f));
  h.step();
  const Color4B middle = at(150, 100);
  // Half white over the background gives 148. If a cap and the body overlapped and both were
  // blended, the overlap would come to about 201, which is what the probes on either side of x 100
  // and 200 would catch.
  EXPECT_TRUE(colorNear(middle, Color4B(148, 148, 148, 255)));
  // Where the caps meet the body: no darker or brighter seam.
  for (float x : {100.5f, 99.5f, 199.5f, 200.5f}) EXPECT_TRUE(colorNear(at(x, 100), middle)) << x;
}

TEST_F(DrawNodeTest, OpacityFadesAndClearForgets) {
  kite::DrawNode* d = node();
  d->drawDot(Vec2(100, 100), 10, kRedF);
  d->setOpacity(128);
  h.step();
  // Opacity 128 mixes red and background about equally: the background adds 20 to each channel and
  // red adds about 128 to the first.
  EXPECT_TRUE(colorNear(at(100, 100), Color4B(148, 20, 20, 255)));
  // The triangle list is empty at once, but the picture changes only with the next drawn frame, so
  // a step is needed before the pixel is read again.
  d->clear();
  EXPECT_TRUE(d->getTriangles().empty());
  h.step();
  EXPECT_TRUE(colorNear(at(100, 100), kGrey));
}

TEST_F(DrawNodeTest, ShapesFollowTheNodeTransform) {
  kite::DrawNode* d = node();
  // Scaled by 2 and moved to (300, 100), the 10x10 square covers 300 to 320 by 100 to 120. The
  // first probe is just inside the far corner, the second 2 units past the right edge.
  d->drawSolidRect(Vec2(0, 0), Vec2(10, 10), kRedF);
  d->setPosition(300, 100);
  d->setScale(2);
  h.step();
  EXPECT_TRUE(colorNear(at(318, 118), kRed));
  EXPECT_TRUE(colorNear(at(322, 110), kGrey));
}

// Reads the triangle list directly, so nothing has to be added to a scene or drawn. The inputs
// include collinear points, a polygon of only two points that still asks for a border, a segment
// of radius 0 and a line of no length.
TEST(DrawNodeGeometry, DegenerateShapesAddNothing) {
  testing_support::Harness h;
  kite::DrawNode* d = kite::DrawNode::create();
  const Vec2 line[3] = {{0, 0}, {1, 1}, {2, 2}};
  d->drawPolygon(line, 3, kRedF, 0, kRedF);
  d->drawPolygon(line, 2, kRedF, 1, kRedF);
  d->drawSegment(Vec2(), Vec2(5, 5), 0, kRedF);
  d->drawLine(Vec2(3, 3), Vec2(3, 3), kRedF);
  d->drawCircle(Vec2(), 10, 0, 2, false, kRedF);
  EXPECT_TRUE(d->getTriangles().empty());
}

// --- progress timer ---

class ProgressTimerTest : public RenderTest {
 protected:
  // A 16x16 quadrant sprite scaled 4: 64 units wide, centred at (240, 160).
  kite::ProgressTimer* timer(kite::ProgressTimer::Type type) {
    runBackground();
    auto* t = kite::ProgressTimer::create(Sprite::create(writeQuadrants(h, "q.png", 16)));
    EXPECT_TRUE(t);
    t->getSprite()->getTexture()->setAliasTexParameters();  // crisp quadrant edges
    t->setType(type);
    // The scaled sprite covers 208 to 272 by 128 to 192, which puts the quadrant borders on x 240
    // and y 160.
    t->setScale(4);
    t->setPosition(240, 160);
    running()->addChild(t);
    return t;
  }
  // The quadrants in the order top-left, top-right, bottom-left, bottom-right.
  std::vector<Color4B> quadrants() const {
    // Each probe is 16 units from the centre on both axes, the middle of a 32-unit quadrant, as
    // far as possible from the sweep's edges.
    return {at(224, 176), at(256, 176), at(224, 144), at(256, 144)};
  }
};

using Type = kite::ProgressTimer::Type;

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelve) {
  kite::ProgressTimer* t = timer(Type::Radial);
  struct Case {
    float percentage;
    bool reverse;
    bool shown[4];  // top-left, top-right, bottom-left, bottom-right
  };
  // A quarter sweep is 90 degrees and fills exactly one quadrant: 25 percent shows the top right,
  // or the top left when reversed. The image array below uses the same quadrant order as shown, so
  // q indexes both.
  const Case cases[] = {
      {0, false, {false, false, false, false}}, {25, false, {false, true, false, false}},
      {50, false, {false, true, false, true}},  {75, false, {false, true, true, true}},
      {100, false, {true, true, true, true}},   {25, true, {true, false, false, false}},
      {50, true, {true, false, true, false}},
  };
  const Color4B image[4] = {kRed, kGreen, kBlue, kWhite};
  for (const Case& c : cases) {
    // One timer serves the whole table, so each case sets both values and nothing carries over
    // from the case before.
    t->setPercentage(c.percentage);
    t->setReverseDirection(c.reverse);
    h.step();
    const std::vector<Color4B> got = quadrants();
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(colorNear(got[q], c.shown[q] ? image[q] : kGrey))
          << c.percentage << "% reverse " << c.reverse << " quadrant " << q;
  }
}

TEST_F(ProgressTimerTest, HalfARadialSweepEndsAtSix) {
  kite::ProgressTimer* t = timer(Type::Radial);
  t->setPercentage(50);
  h.step();
  // At 50 percent the edge of the sweep is the vertical line x 240. The probes lie 1 unit either
  // side of it, above and below the centre, so a small error in the angle would show.
  EXPECT_TRUE(colorNear(at(241, 190), kGreen));
  EXPECT_TRUE(colorNear(at(239, 190), kGrey));
  EXPECT_TRUE(colorNear(at(241, 130), kWhite));
  EXPECT_TRUE(colorNear(at(239, 130), kGrey));
}

TEST_F(ProgressTimerTest, BarsGrowFromTheirMidpoint) {
  kite::ProgressTimer* t = timer(Type::Bar);
  struct Case {
    Vec2 midpoint, rate;
    float percentage;
    bool reverse;
    bool shown[4];
  };
  // The midpoint is where the bar starts and the rate says which axes shrink with the percentage.
  // Midpoint (0, 0.5) with rate (1, 0) grows from the left at full height, so 50 percent shows x
  // 208 to 240; reverse shows the other half. Midpoint (0.5, 0) with rate (0, 1) grows from the
  // bottom.
  const Case cases[] = {
      {{0, 0.5f}, {1, 0}, 50, false, {true, false, true, false}},
      {{0, 0.5f}, {1, 0}, 50, true, {false, true, false, true}},
      {{0.5f, 0}, {0, 1}, 50, false, {false, false, true, true}},
      {{0.5f, 0}, {0, 1}, 100, false, {true, true, true, true}},
      {{0, 0.5f}, {1, 0}, 0, false, {false, false, false, false}},
  };
  const Color4B image[4] = {kRed, kGreen, kBlue, kWhite};
  for (const Case& c : cases) {
    t->setMidpoint(c.midpoint);
    t->setBarChangeRate(c.rate);
    t->setPercentage(c.percentage);
    t->setReverseDirection(c.reverse);
    h.step();
    const std::vector<Color4B> got = quadrants();
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(colorNear(got[q], c.shown[q] ? image[q] : kGrey))
          << "midpoint (" << c.midpoint.x << ", " << c.midpoint.y << ") " << c.percentage
          << "% reverse " << c.reverse << " quadrant " << q;
  }
}

TEST_F(ProgressTimerTest, PercentageIsClampedAndSizeFollowsTheSprite) {
  kite::ProgressTimer* t = timer(Type::Radial);
  t->setPercentage(140);
  EXPECT_FLOAT_EQ(t->getPercentage(), 100);
  t->setPercentage(-3);
  EXPECT_FLOAT_EQ(t->getPercentage(), 0);
  // The content size is that of the sprite before scaling, so the timer's scale of 4 does not
  // appear in it.
  EXPECT_EQ(t->getContentSize(), kite::Size(16, 16));
  EXPECT_EQ(kite::ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, ProgressActionsAnimateThePercentage) {
  kite::ProgressTimer* t = timer(Type::Radial);
  t->setPercentage(20);
  t->runAction(kite::ProgressTo::create(1, 60));
  // Steps are 1/60 s, so 30 of them are half of the one-second action: 20 + (60 - 20) / 2 = 40.
  h.step(30);
  EXPECT_NEAR(t->getPercentage(), 40, 0.01);
  h.step(30);
  EXPECT_FLOAT_EQ(t->getPercentage(), 60);
  // Reversing swaps the ends, so the action runs from 0 up to 100. It takes 30 steps; the 31st
  // leaves room for rounding in the summed time.
  t->runAction(kite::ProgressFromTo::create(0.5f, 100, 0)->reverse());
  h.step(31);
  EXPECT_FLOAT_EQ(t->getPercentage(), 100);
  // ProgressTo is given a target but no start value, so there is nothing to run back to and
  // reverse() yields null.
  EXPECT_EQ(kite::ProgressTo::create(1, 5)->reverse(), nullptr);
}

// --- components ---

class Recorder : public kite::Component {
 public:
  // Use this to make a recorder: the callbacks write through log_ without a check, and adding the
  // component to a node already calls onAdd(), so name and log must both be set before that.
  static Recorder* create(const std::string& name, std::vector<std::string>* log) {
    auto* c = kite::create<Recorder>();
    c->setName(name);
    c->log_ = log;
    return c;
  }
  void onAdd() override { log_->push_back(getName() + ":add"); }
  void onRemove() override { log_->push_back(getName() + ":remove"); }
  void onEnter() override { log_->push_back(getName() + ":enter"); }
  void onExit() override { log_->push_back(getName() + ":exit"); }
  void update(float dt) override {
    ++steps;
    lastDt = dt;
    log_->push_back(getName() + ":update");
  }
  int steps = 0;
  float lastDt = 0;

 private:
  // Borrowed, not owned. Exit and remove events also write here, so the vector must live until the
  // component has left its node.
  std::vector<std::string>* log_ = nullptr;
};

// The log pointer must be set before the node is first stepped, because update() uses it
// unchecked.
class SteppingNode : public kite::Node {
 public:
  std::vector<std::string>* log = nullptr;
  void update(float) override { log->push_back("node:update"); }
};

TEST(ComponentTest, StepsWithItsOwnerAfterTheOwnersUpdate) {
  std::vector<std::string> log;  // outlives the harness, whose teardown exits the nodes
  testing_support::Harness h;
  kite::Scene* scene = h.runScene(kite::Scene::create());
  auto* node = kite::create<SteppingNode>();
  node->log = &log;
  node->scheduleUpdate();
  auto* a = Recorder::create("a", &log);
  auto* b = Recorder::create("b", &log);
  // Both components join while the node is still outside the scene, so the add events come first
  // and the enter events follow once the node is in it. Within each phase they run in the order
  // added.
  EXPECT_TRUE(node->addComponent(a));
  EXPECT_TRUE(node->addComponent(b));
  scene->addChild(node);
  h.step();
  EXPECT_EQ(log, (std::vector<std::string>{"a:add", "b:add", "a:enter", "b:enter", "node:update",
                                           "a:update", "b:update"}));
  EXPECT_FLOAT_EQ(a->lastDt, 1.f / 60);
  EXPECT_EQ(node->getComponent("b"), b);
  EXPECT_EQ(node->getComponent("c"), nullptr);
  EXPECT_EQ(a->getOwner(), node);
}

TEST(ComponentTest, StepsWithoutTheOwnersOwnUpdateAndStopsWhenPausedOrRemoved) {
  std::vector<std::string> log;  // outlives the harness, whose teardown exits the nodes
  testing_support::Harness h;
  kite::Scene* scene = h.runScene(kite::Scene::create());
  kite::Node* node = kite::Node::create();
  scene->addChild(node);
  auto* c = Recorder::create("c", &log);
  kite::RefPtr<Recorder> keep(c);  // read after it leaves the node
  node->addComponent(c);
  h.step(3);
  EXPECT_EQ(c->steps, 3);
  // Scheduling and unscheduling must leave the component's stepping alone: the count still rises
  // from 3 to 4 in the next step.
  node->scheduleUpdate();
  node->unscheduleUpdate();  // the node's own step goes; the component's stays
  h.step();
  EXPECT_EQ(c->steps, 4);
  node->pause();
  h.step();
  EXPECT_EQ(c->steps, 4);
  node->resume();
  c->setEnabled(false);
  h.step();
  EXPECT_EQ(c->steps, 4);
  // Enabled again before removal, so that the count staying at 4 afterwards is due to the removal
  // and not to the disabled flag.
  c->setEnabled(true);
  EXPECT_TRUE(node->removeComponent("c"));
  h.step();
  EXPECT_EQ(c->steps, 4);
  EXPECT_EQ(c->getOwner(), nullptr);
  EXPECT_EQ(log.back(), "c:remove");
  // Leaving a running node gives exit first and remove last, the mirror of add and enter.
  EXPECT_EQ(log[log.size() - 2], "c:exit");
}

TEST(ComponentTest, RefusesNullTakenAndDuplicateNames) {
  std::vector<std::string> log;  // outlives the harness, whose teardown exits the nodes
  testing_support::Harness h;
  kite::Node* first = kite::Node::create();
  kite::Node* second = kite::Node::create();
  auto* c = Recorder::create("same", &log);
  EXPECT_FALSE(first->addComponent(nullptr));
  EXPECT_TRUE(first->addComponent(c));
  // The component already belongs to first, so another node may not take it. The next refusal has
  // a different cause: a new component whose name is already used on the same node.
  EXPECT_FALSE(second->addComponent(c));
  EXPECT_FALSE(first->addComponent(Recorder::create("same", &log)));
  EXPECT_TRUE(h.log().contains("same"));
  EXPECT_FALSE(second->removeComponent(c));
  // The refused duplicate did not replace the original; c is still the one component.
  EXPECT_EQ(first->getComponents().size(), 1u);
}

// A component whose step removes its owner: the owner lives through it and
// the next component is not stepped.
class Remover : public kite::Component {
 public:
  void update(float) override { getOwner()->removeFromParent(); }
};

TEST(ComponentTest, OwnerRemovedByAStepGetsNoFurtherSteps) {
  std::vector<std::string> log;  // outlives the harness, whose teardown exits the nodes
  testing_support::Harness h;
  kite::Scene* scene = h.runScene(kite::Scene::create());
  kite::Node* node = kite::Node::create();
  scene->addChild(node);
  // Added first so that it is stepped first; the recorder after it would otherwise be updated
  // before the owner is gone.
  node->addComponent(kite::create<Remover>());
  auto* after = Recorder::create("after", &log);
  kite::RefPtr<Recorder> keep(after);  // the removed node releases it
  node->addComponent(after);
  // The first step triggers the removal halfway through the components; the second shows that the
  // detached node is not stepped later either.
  h.step(2);
  EXPECT_EQ(after->steps, 0);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// --- shader programs ---

class ShaderTest : public RenderTest {};

// Turns the integer directly into the red channel: 0 gives black and 1 full red. Alpha comes from
// the texture, so the sprite stays opaque in both cases, and the sprite's own colour plays no
// part.
const char* kUniformRed = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform int u_red;
varying vec2 v_texCoord;
void main() {
  gl_FragColor = vec4(float(u_red), 0.0, 0.0, texture2D(u_texture, v_texCoord).a);
}
)";

// Declares its attributes in another order than the renderer feeds them.
const char* kColourVertex = R"(
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute vec2 a_position;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
  v_color = a_color;
  v_texCoord = a_texCoord;
}
)";
// Samples no texture, so the pixel shows the colour attribute alone and a wrongly fed attribute
// cannot be hidden by the image.
const char* kColourFragment = R"(
precision mediump float;
varying vec4 v_color;
void main() { gl_FragColor = v_color; }
)";

TEST_F(ShaderTest, NamedIntUniformReachesTheProgram) {
  runBackground();
  auto* program =
      kite::GLProgram::createWithByteArrays(kite::GLProgram::defaultVertexSource(), kUniformRed);
  ASSERT_TRUE(program);
  // In OpenGL a bound attribute location takes effect at the next link, so the three bindings must
  // come before link().
  program->bindAttribLocation(kite::GLProgram::kAttributeNamePosition,
                              kite::GLProgram::kVertexAttribPosition);
  program->bindAttribLocation(kite::GLProgram::kAttributeNameColor,
                              kite::GLProgram::kVertexAttribColor);
  program->bindAttribLocation(kite::GLProgram::kAttributeNameTexCoord,
                              kite::GLProgram::kVertexAttribTexCoord);
  ASSERT_TRUE(program->link());
  // Uniform locations belong to the linked program, so this has to follow link().
  program->updateUniforms();
  const std::string file = writeSolid(h, "solid.png", 16, 16, kWhite);
  Sprite* unset = Sprite::create(file);
  Sprite* set = Sprite::create(file);
  unset->setPosition(100, 100);
  set->setPosition(200, 100);
  unset->setGLProgram(program);
  set->setGLProgram(program);
  running()->addChild(unset);
  running()->addChild(set);
  // Uniform values are taken when drawn: the first sprite draws before the set.
  h.step();
  EXPECT_TRUE(colorNear(at(100, 100), Color4B(0, 0, 0, 255)));  // unset ints read 0
  const int red = program->getUniformLocation("u_red");
  ASSERT_GE(red, 0);
  EXPECT_EQ(program->getUniformLocation("u_missing"), -1);
  program->setUniformLocationWith1i(red, 1);
  h.step();
  EXPECT_TRUE(colorNear(at(200, 100), kRed));
  EXPECT_TRUE(colorNear(at(100, 100), kRed));  // one program, one value
}

TEST_F(ShaderTest, ColourAttributeIsFedAtItsLocation) {
  runBackground();
  auto* program = kite::GLProgram::createWithByteArrays(kColourVertex, kColourFragment);
  ASSERT_TRUE(program);
  Sprite* s = Sprite::create(writeSolid(h, "solid.png", 16, 16, kWhite));
  // The vertex colour is the only source of green here. The test neither binds locations nor
  // links, and kColourVertex declares its texture coordinate first, so feeding attributes by
  // declaration order would spoil the position or the colour.
  s->setColor(kite::Color3B(0, 255, 0));
  s->setPosition(100, 100);
  s->setGLProgram(program);
  running()->addChild(s);
  h.step();
  EXPECT_TRUE(colorNear(at(100, 100), kGreen));
  EXPECT_EQ(s->getGLProgram(), program);
  kite::Node* asNode = s;
  asNode->setGLProgram(nullptr);  // the node-level slot is the sprite's
  EXPECT_EQ(s->getGLProgram(), nullptr);
}

}  // namespace
