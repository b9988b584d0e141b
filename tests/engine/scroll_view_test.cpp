// Scroll views: the container and its children, offset limits, offsets set
// with and without animation, dragging along the directions with and
// without bounce, which touches it claims, and the clip of the view drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "kite/ControlButton.h"
#include "kite/EventDispatcher.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/ScrollView.h"
#include "render_fixture.h"

using namespace kite;

namespace {

// Compares each axis within 0.001. It serves checks made after a run of frames, where summed float
// frame times need not land exactly on the target; offsets set directly or dragged are mostly
// compared with exact equality.
inline void expectNear(const Vec2& actual, const Vec2& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

// Runs each test on a new scene. The views from list() cover x 100 to 300 and y 50 to 150 on
// screen with y pointing up, and the touch points in the tests are chosen against that rectangle.
class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = h.runScene(Scene::create()); }

  // A 200 x 100 view at (100, 50) onto a container of `content`.
  ScrollView* list(const Size& content) {
    Node* container = Node::create();
    container->setContentSize(content);
    ScrollView* view = ScrollView::create(Size(200, 100), container);
    view->setPosition(Vec2(100, 50));
    // The view stays in the scene until the test removes it, so tests that loop over cases call
    // removeFromParent() to keep an earlier view from lying over the next one.
    scene->addChild(view);
    return view;
  }

  // Presses at the first point and moves through the rest, one frame per point. The finger is left
  // down, so a test can look at the state in mid-drag and must call touchUp itself to end it. The
  // path needs at least one point, since front() is undefined on an empty vector; a single point
  // is a press without movement.
  void drag(const std::vector<Vec2>& path) {
    h.touchDown(0, path.front());
    h.step(1);
    for (size_t i = 1; i < path.size(); ++i) {
      h.touchMove(0, path[i]);
      h.step(1);
    }
  }

  testing_support::Harness h;
  Scene* scene = nullptr;
};

TEST_F(ScrollViewTest, ChildrenGoIntoTheContainerWhoseSizeIsTheContentSize) {
  ScrollView* view = ScrollView::create(Size(120, 80));
  ASSERT_NE(view, nullptr);
  Node* container = view->getContainer();
  ASSERT_NE(container, nullptr);
  // Without a container argument the view makes its own, as large as the view, so there is nothing
  // to scroll until the content size grows.
  EXPECT_EQ(container->getContentSize(), Size(120, 80));
  EXPECT_EQ(view->getViewSize(), Size(120, 80));

  Node* row = Node::create();
  view->addChild(row, 3, 42);
  EXPECT_EQ(row->getParent(), container);
  EXPECT_EQ(row->getLocalZOrder(), 3);
  EXPECT_EQ(container->getChildByTag(42), row);
  EXPECT_EQ(view->getChildrenCount(), 1u);  // the container alone

  // The content size is the container's: setting it on the view resizes the container and leaves
  // the view size a separate value.
  view->setContentSize(Size(120, 700));
  EXPECT_EQ(container->getContentSize(), Size(120, 700));
  EXPECT_EQ(view->getContentSize(), Size(120, 700));

  Node* other = Node::create();
  other->setContentSize(Size(300, 50));
  // Replacing the container detaches the old one along with the row inside it, and the content
  // size now follows the new container.
  view->setContainer(other);
  EXPECT_EQ(view->getContainer(), other);
  EXPECT_EQ(other->getParent(), view);
  EXPECT_EQ(container->getParent(), nullptr);
  EXPECT_EQ(view->getContentSize(), Size(300, 50));
  EXPECT_EQ(other->getAnchorPoint(), Vec2(0, 0));

  view->removeChild(row);  // no longer a child of the container: nothing happens
  // Clears what is inside the container; the container itself must stay attached to the view.
  view->removeAllChildren();
  EXPECT_EQ(view->getContainer(), other);
  EXPECT_EQ(other->getParent(), view);
}

TEST_F(ScrollViewTest, OffsetLimitsKeepShortContentAtTheTopLeft) {
  struct Case {
    const char* name;
    Size content;
    float scale;
    // Per axis the minimum is the view size minus the scaled content size. For the scaled case, x
    // gives 200 - 200 * 2 = -200 and y gives 100 - 300 * 2 = -500. Content shorter than the view
    // has both y limits at the same value, 100 - 60 = 40, which pins it to the top, while narrow
    // content stays at x 0.
    Vec2 min, max;
  };
  const Case cases[] = {
      {"taller", Size(200, 700), 1, Vec2(0, -600), Vec2(0, 0)},
      {"wider and taller", Size(500, 300), 1, Vec2(-300, -200), Vec2(0, 0)},
      {"scaled container", Size(200, 300), 2, Vec2(-200, -500), Vec2(0, 0)},
      {"shorter", Size(100, 60), 1, Vec2(0, 40), Vec2(0, 40)},
      {"view sized", Size(200, 100), 1, Vec2(0, 0), Vec2(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollView* view = list(c.content);
    view->getContainer()->setScale(c.scale);
    EXPECT_EQ(view->minContainerOffset(), c.min);
    EXPECT_EQ(view->maxContainerOffset(), c.max);
    view->removeFromParent();
  }
}

TEST_F(ScrollViewTest, OffsetSetAtOnceOrAnimatedOverPointOneFiveSeconds) {
  ScrollView* view = list(Size(200, 700));
  view->setContentOffset(Vec2(0, -300));
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
  EXPECT_EQ(view->getContainer()->getPosition(), Vec2(0, -300));

  view->setContentOffset(Vec2(0, -600), true);
  // The animated call moves nothing by itself; the offset changes only as frames are stepped.
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
  // Eight frames are 0.133 s of the 0.15 s. At even speed that is about -567, so the bounds show
  // the move is well under way but unfinished.
  h.step(8);
  EXPECT_GT(view->getContentOffset().y, -600);
  EXPECT_LT(view->getContentOffset().y, -550);
  h.step(1);  // 9 x 1/60 s = 0.15 s
  expectNear(view->getContentOffset(), Vec2(0, -600));
  // The finished action must not linger on the container.
  EXPECT_EQ(view->getContainer()->getNumberOfRunningActions(), 0u);

  // A new offset stops the running animation.
  view->setContentOffset(Vec2(0, 0), true);
  h.step(3);
  view->setContentOffset(Vec2(0, -100));
  // Ten frames outlast a whole 0.15 s animation, so one still running would have carried the
  // offset away from -100 by now.
  h.step(10);
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -100));
}

TEST_F(ScrollViewTest, OffsetsAreClampedOnlyWhenNotBouncing) {
  struct Case {
    bool bounceable;
    bool animated;
    // For 200 x 700 content the limits are x 0 to 0 and y -600 to 0. Without bounce, (30, -900) is
    // therefore cut to (0, -600) and (-50, 80) to (0, 0). With bounce the offset is kept as asked,
    // and no later frame pulls it back.
    Vec2 asked;
    Vec2 expected;
  };
  const Case cases[] = {
      {true, false, Vec2(-50, 80), Vec2(-50, 80)},   {false, false, Vec2(-50, 80), Vec2(0, 0)},
      {false, false, Vec2(30, -900), Vec2(0, -600)}, {false, true, Vec2(30, -900), Vec2(0, -600)},
      {false, false, Vec2(0, -250), Vec2(0, -250)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bounceable << c.animated << " " << c.asked.x << "," << c.asked.y);
    ScrollView* view = list(Size(200, 700));
    view->setBounceable(c.bounceable);
    view->setContentOffset(c.asked, c.animated);
    // Nine frames let the animated case finish; the direct cases must simply hold their value over
    // the same time.
    h.step(9);
    expectNear(view->getContentOffset(), c.expected);
    view->removeFromParent();
  }
}

TEST_F(ScrollViewTest, DragMovesTheContainerAlongItsDirections) {
  struct Case {
    const char* name;
    ScrollView::Direction direction;
    // The path runs from (200, 100) to (170, 170), a total of (-30, 70); a direction limited to
    // one axis drops the other part.
    Vec2 moved;
  };
  const Case cases[] = {
      {"both", ScrollView::Direction::Both, Vec2(-30, 70)},
      {"vertical", ScrollView::Direction::Vertical, Vec2(0, 70)},
      {"horizontal", ScrollView::Direction::Horizontal, Vec2(-30, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollView* view = list(Size(500, 700));
    view->setDirection(c.direction);
    // The limits here are (-300, -600) to (0, 0), so the start and the end at (-130, -230) both
    // lie inside and no clamping can affect the result.
    view->setContentOffset(Vec2(-100, -300));
    EXPECT_FALSE(view->isDragging());
    drag({Vec2(200, 100), Vec2(190, 130), Vec2(170, 170)});
    EXPECT_TRUE(view->isDragging());
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Vec2(-100, -300) + c.moved);
    h.touchUp(0, Vec2(170, 170));
    h.step(1);
    EXPECT_FALSE(view->isDragging());
    EXPECT_EQ(view->getContentOffset(), Vec2(-100, -300) + c.moved);  // inside: no slide
    view->removeFromParent();
  }
}

TEST_F(ScrollViewTest, DragInsideAScaledParentMovesByTheLocalDistance) {
  Node* parent = Node::create();
  parent->setScale(2);
  scene->addChild(parent);
  Node* container = Node::create();
  container->setContentSize(Size(100, 400));
  ScrollView* view = ScrollView::create(Size(100, 100), container);
  parent->addChild(view);
  view->setContentOffset(Vec2(0, -300));
  drag({Vec2(50, 50), Vec2(50, 110)});
  // The finger moves 60 on screen, which is 30 in the parent's doubled space: -300 + 30 = -270.
  EXPECT_EQ(view->getContentOffset(), Vec2(0, -270));
}

TEST_F(ScrollViewTest, DragPastTheEndBouncesBackOrStopsAtTheEnd) {
  struct Case {
    bool bounceable;
    Vec2 duringDrag;
  };
  const Case cases[] = {
      {true, Vec2(0, -680)},  // pulled 80 past the minimum
      {false, Vec2(0, -600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bounceable);
    ScrollView* view = list(Size(200, 700));
    view->setBounceable(c.bounceable);
    view->setContentOffset(Vec2(0, -500));
    // The first move of -30 gives -530, still in range; the next of -150 gives -680, past the
    // limit of -600. The last point lies below the view, so a drag that has begun goes on outside
    // it.
    drag({Vec2(150, 120), Vec2(150, 90), Vec2(150, -60)});
    EXPECT_EQ(view->getContentOffset(), c.duringDrag);
    h.touchUp(0, Vec2(150, -60));
    h.step(1);
    // The frame after the release still shows the dragged offset; the nine after it, 0.15 s, bring
    // a pulled view back to the limit.
    EXPECT_EQ(view->getContentOffset(), c.duringDrag);
    h.step(9);
    expectNear(view->getContentOffset(), Vec2(0, -600));
    view->removeFromParent();
  }
}

TEST_F(ScrollViewTest, ClaimsTouchesInsideItsViewWhileEnabledAndShown) {
  std::vector<std::string> calls;
  TouchListener* below = TouchListener::create();
  // Stands for whatever lies under the scroll view. It is called only when the view lets the touch
  // pass, so the recorded calls show whether the view kept the touch to itself.
  below->onTouchBegan = [&](Touch*, Event*) {
    calls.push_back("below");
    return true;
  };
  SceneManager::shared().getEventDispatcher().addTouchListener(below, scene);

  struct Case {
    const char* name;
    // Runs after the view has been added to its parent, because some cases change the parent
    // through getParent().
    void (*setup)(ScrollView*);
    Vec2 at;
    bool claims;
  };
  const Case cases[] = {
      {"inside", [](ScrollView*) {}, Vec2(150, 100), true},
      // The container reaches far past the view, but only the view counts.
      {"over the container outside the view", [](ScrollView*) {}, Vec2(150, 200), false},
      {"touch disabled", [](ScrollView* v) { v->setTouchEnabled(false); }, Vec2(150, 100), false},
      {"hidden", [](ScrollView* v) { v->setVisible(false); }, Vec2(150, 100), false},
      {"hidden parent", [](ScrollView* v) { v->getParent()->setVisible(false); }, Vec2(150, 100),
       false},
      // Collapsed: no inside, not even where the view would lie unmoved.
      {"scale 0", [](ScrollView* v) { v->setScale(0); }, Vec2(50, 50), false},
      {"parent scale 0", [](ScrollView* v) { v->getParent()->setScale(0); }, Vec2(50, 50), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own parent, so hiding or scaling it affects neither the scene that the
    // lower listener is tied to nor the next case.
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* container = Node::create();
    container->setContentSize(Size(200, 700));
    ScrollView* view = ScrollView::create(Size(200, 100), container);
    view->setPosition(Vec2(100, 50));
    parent->addChild(view);
    c.setup(view);
    calls.clear();
    h.touchDown(0, c.at);
    h.step(1);
    // A claimed touch counts as dragging from the press on, before any movement.
    EXPECT_EQ(view->isDragging(), c.claims);
    EXPECT_EQ(calls, c.claims ? std::vector<std::string>{} : std::vector<std::string>{"below"});
    h.touchUp(0, c.at);
    h.step(1);
    parent->removeFromParent();
  }
}

TEST_F(ScrollViewTest, ButtonInTheContainerTakesItsTouchBeforeTheScrollView) {
  ScrollView* view = list(Size(200, 700));
  NineSliceSprite* background = NineSliceSprite::create();
  background->setPreferredSize(Size(80, 40));
  ControlButton* b = ControlButton::create(background);
  b->setPosition(Vec2(100, 650));
  // Added through the view, the button lands in the container and moves with the offset: 50 - 600
  // + 650 = 100 on screen in y.
  view->addChild(b);
  view->setContentOffset(Vec2(0, -600));  // the button shows at (200, 100)
  int ups = 0;
  b->addTargetWithActionForControlEvents(
      nullptr, [&](Object*, Control::EventType) { ++ups; }, Control::EventType::TouchUpInside);
  h.tap(Vec2(200, 100));
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(view->isDragging());
  // Beside the button the scroll view drags.
  drag({Vec2(120, 60), Vec2(120, 50)});
  // The press at (120, 60) is inside the view but left of and below the button, so nothing takes
  // it before the scroll view.
  EXPECT_TRUE(view->isDragging());
}

TEST_F(ScrollViewTest, AnimationStopsWhenADragBegins) {
  ScrollView* view = list(Size(200, 700));
  view->setContentOffset(Vec2(0, -600), true);
  h.step(3);
  const Vec2 caught = view->getContentOffset();
  // Only a press, with no move. The offset must not advance even in the frame that handles it,
  // since it is compared with the value read just before.
  drag({Vec2(150, 100)});
  // Long enough for the 0.15 s animation to have reached -600 had it gone on.
  h.step(10);
  EXPECT_EQ(view->getContentOffset(), caught);
}

// --- drawing ---

class ScrollViewDrawTest : public render_test::RenderTest {};

TEST_F(ScrollViewDrawTest, ContainerIsCutToTheViewRectangle) {
  using render_test::colorNear;
  for (bool clipping : {true, false}) {
    SCOPED_TRACE(clipping);
    kite::Scene* scene = runBackground();
    ScrollView* view = ScrollView::create(Size(100, 60));
    view->setPosition(Vec2(50, 40));
    view->setClippingToBounds(clipping);
    // The layer spans x 50 to 350 and y 40 to 240, while the view ends at (150, 100). Points such
    // as (152, 70) and (200, 150) are therefore red only when clipping is off.
    view->addChild(LayerColor::create(render_test::kRed, 300, 200));
    scene->addChild(view);
    LayerColor* after = LayerColor::create(render_test::kBlue, 20, 20);
    // Away from both the view and the red layer, so a clip left switched on would hide it.
    after->setPosition(Vec2(400, 250));
    scene->addChild(after);
    h.step(2);
    EXPECT_TRUE(colorNear(at(52, 42), render_test::kRed));
    EXPECT_TRUE(colorNear(at(148, 98), render_test::kRed));
    EXPECT_TRUE(colorNear(at(200, 150), clipping ? render_test::kGrey : render_test::kRed));
    EXPECT_TRUE(colorNear(at(152, 70), clipping ? render_test::kGrey : render_test::kRed));
    EXPECT_TRUE(colorNear(at(45, 35), render_test::kGrey));
    // What is drawn after the scroll view is not clipped.
    EXPECT_TRUE(colorNear(at(410, 260), render_test::kBlue));
  }
}

TEST_F(ScrollViewDrawTest, NestedViewsClipToTheirIntersection) {
  using render_test::colorNear;
  kite::Scene* scene = runBackground();
  ScrollView* outer = ScrollView::create(Size(100, 100));
  outer->setPosition(Vec2(50, 50));
  ScrollView* inner = ScrollView::create(Size(100, 100));
  // Inside the outer container this puts the inner view at (100, 100) to (200, 200) on screen. The
  // outer view ends at (150, 150), which leaves a visible square from 100 to 150 on both axes.
  inner->setPosition(Vec2(50, 50));  // overlaps the outer view's top-right quarter
  inner->addChild(LayerColor::create(render_test::kGreen, 300, 300));
  outer->addChild(inner);
  scene->addChild(outer);
  LayerColor* after = LayerColor::create(render_test::kBlue, 20, 20);
  after->setPosition(Vec2(400, 250));
  scene->addChild(after);
  h.step(2);
  EXPECT_TRUE(colorNear(at(120, 120), render_test::kGreen));
  EXPECT_TRUE(colorNear(at(160, 120), render_test::kGrey));  // inside inner, outside outer
  EXPECT_TRUE(colorNear(at(80, 80), render_test::kGrey));    // inside outer, before inner
  EXPECT_TRUE(colorNear(at(410, 260), render_test::kBlue));  // the scissor was put back
}

}  // namespace
