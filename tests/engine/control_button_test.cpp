// Image push buttons: control events of a press, drag and release, several
// targets per event, the claim rule, swallowing against a dim layer, the
// press zoom frame by frame, the touch-down hook, and size and state layout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Harness.h"
#include "kite/ControlButton.h"
#include "kite/EventDispatcher.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"

using namespace kite;
using EventType = Control::EventType;
using State = Control::State;
using Calls = std::vector<std::string>;

namespace {

const std::string kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One registration with this mask covers every flag that nameOf can spell. With a null target it
// also serves to strip a button of its handlers, whichever target they belong to.
constexpr EventType kAllEvents =
    EventType::TouchDown | EventType::DragInside | EventType::DragOutside | EventType::DragEnter |
    EventType::DragExit | EventType::TouchUpInside | EventType::TouchUpOutside |
    EventType::TouchCancel | EventType::ValueChanged;

// Expects a single flag. A combination such as TouchDown | TouchUpInside matches no case and comes
// out as "?", so a name like "down" in a result list also shows that the handler received the one
// event sent, not the mask it was registered with.
std::string nameOf(EventType e) {
  switch (e) {
    case EventType::TouchDown:
      return "down";
    case EventType::DragInside:
      return "dragInside";
    case EventType::DragOutside:
      return "dragOutside";
    case EventType::DragEnter:
      return "dragEnter";
    case EventType::DragExit:
      return "dragExit";
    case EventType::TouchUpInside:
      return "upInside";
    case EventType::TouchUpOutside:
      return "upOutside";
    case EventType::TouchCancel:
      return "cancel";
    case EventType::ValueChanged:
      return "valueChanged";
  }
  return "?";
}

// A target with a member handler, recording "name:event" into a shared list.
class Recorder : public Object {
 public:
  // Borrows the list, which has to outlive the recorder. The tests pass the fixture's own list, so
  // several recorders and lambdas write into one sequence and their relative order can be
  // compared.
  Recorder(std::string name, Calls* calls) : name_(std::move(name)), calls_(calls) {}
  void handle(Object* sender, EventType e) {
    senders.push_back(sender);
    calls_->push_back(name_ + ":" + nameOf(e));
  }
  // A second handler on the same class, so that a test can remove one member function of a target
  // and see the other stay. It leaves `senders` alone, which keeps that list a count of handle()
  // calls only.
  void other(Object*, EventType e) { calls_->push_back(name_ + ".other:" + nameOf(e)); }
  std::vector<Object*> senders;

 private:
  std::string name_;
  Calls* calls_;
};

// Replaces the process-wide hook with its own behaviour.
class QuietButton : public ControlButton {
 public:
  // The qualification is needed: inside the class, plain `create` would find this static method
  // and hide the namespace's template.
  static QuietButton* create() { return kite::create<QuietButton>(); }
  int ownHookCalls = 0;

 protected:
  // Does not call the base version, and that is what keeps the process-wide hook from running for
  // this button.
  void onTouchDownHook() override { ++ownHookCalls; }
};

// Each test runs against a fresh scene. Touches are queued through the harness and take effect
// when a frame is stepped, after which handlers have appended their text to `calls`, the one list
// that expected sequences are compared with.
class ControlButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = h.runScene(Scene::create()); }
  // The hook is static and the lambdas installed by the tests capture the fixture, which is
  // destroyed after its test. Left in place, it would be called by the next test's buttons with a
  // dangling pointer.
  void TearDown() override { ControlButton::setTouchDownHook(nullptr); }

  // A 100 x 40 button centred at `centre`, without a title.
  ControlButton* button(Node* parent, const Vec2& centre = Vec2(240, 160), int depth = 0) {
    NineSliceSprite* background = NineSliceSprite::create();
    // With no title, the background's preferred size becomes the button's size. Around the default
    // centre (240, 160) that covers x 190 to 290 and y 140 to 180, the ranges that the touch
    // points in these tests are chosen against.
    background->setPreferredSize(Size(100, 40));
    ControlButton* b = ControlButton::create(background);
    b->setPosition(centre);
    parent->addChild(b, depth);
    return b;
  }

  // Records every event of `b` as "b:event".
  void record(ControlButton* b, const std::string& name) {
    // The null target leaves the lambda unbound to any object. `name` is captured by copy because
    // the handler runs long after this call has returned.
    b->addTargetWithActionForControlEvents(
        nullptr, [this, name](Object*, EventType e) { calls.push_back(name + ":" + nameOf(e)); },
        kAllEvents);
  }

  // A swallowing listener on `node` that claims every touch and records it.
  void claimEverything(Node* node, const std::string& name) {
    TouchListener* l = TouchListener::create();
    // Claiming alone would not keep the touch from listeners further down. With swallowing on, a
    // claimed touch ends here, so the presence or absence of other entries in `calls` tells who
    // was asked first.
    l->setSwallowTouches(true);
    l->onTouchBegan = [this, name](Touch*, Event*) {
      calls.push_back(name + ":began");
      return true;
    };
    // Passing the node ties the listener's turn to the node's place in the drawing order: what is
    // drawn on top is asked first.
    SceneManager::shared().getEventDispatcher().addTouchListener(l, node);
  }

  // Goes through the same kind of queue as the other strokes, so a step must follow before the
  // cancel is seen. The id and point are captured by value since the closure outlives this call.
  void cancel(int id, const Vec2& p) {
    SceneManager::shared().post(
        [id, p] { SceneManager::shared().getEventDispatcher().touchCancelled(id, p); });
  }

  testing_support::Harness h;
  Scene* scene = nullptr;
  Calls calls;
};

// Runs every stroke list on a new button with the same touch id. A case therefore also checks that
// the one before it left no touch behind in the dispatcher.
TEST_F(ControlButtonTest, PressDragAndReleaseSendTheirEvents) {
  enum Kind { Down, Move, Up, Cancel };
  struct Stroke {
    Kind kind;
    Vec2 at;
  };
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    Calls expected;
  };
  // Against the range x 190 to 290, y 140 to 180, `in2` is near the corner but inside, `out` is 10
  // past the right edge and `out2` is above the top. In the second case the move to `out` crosses
  // the edge and gives dragExit, the move to `out2` stays outside and gives dragOutside, and the
  // return to `in` crosses again and gives dragEnter.
  const Vec2 in(240, 160), in2(285, 175), out(300, 160), out2(240, 300);
  const Case cases[] = {
      {"tap", {{Down, in}, {Up, in}}, {"b:down", "b:upInside"}},
      {"drag out and back in",
       {{Down, in}, {Move, in2}, {Move, out}, {Move, out2}, {Move, in}, {Up, in}},
       {"b:down", "b:dragInside", "b:dragExit", "b:dragOutside", "b:dragEnter", "b:upInside"}},
      {"release outside",
       {{Down, in}, {Move, out}, {Up, out}},
       {"b:down", "b:dragExit", "b:upOutside"}},
      // The release decides by where it ends, not by the last move.
      {"release back inside without a move",
       {{Down, in}, {Move, out}, {Up, in}},
       {"b:down", "b:dragExit", "b:upInside"}},
      {"cancel", {{Down, in}, {Cancel, in}}, {"b:down", "b:cancel"}},
      {"down outside", {{Down, out}, {Up, in}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->removeAllChildren();
    ControlButton* b = button(scene);
    record(b, "b");
    calls.clear();
    for (const Stroke& s : c.strokes) {
      if (s.kind == Down) h.touchDown(0, s.at);
      if (s.kind == Move) h.touchMove(0, s.at);
      if (s.kind == Up) h.touchUp(0, s.at);
      if (s.kind == Cancel) cancel(0, s.at);
      // One frame per stroke, so that each is delivered before the next is queued and its event
      // can be told apart.
      h.step(1);
    }
    EXPECT_EQ(calls, c.expected);
    // Whichever way the press ended, by release inside, outside or by cancel, the button must be
    // idle again. In "down outside" it was never pushed, as a touch that was not claimed at its
    // start sends nothing even when it ends inside.
    EXPECT_FALSE(b->isPushed());
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(SceneManager::shared().getEventDispatcher().activeTouchCount(), 0u);
  }
}

TEST_F(ControlButtonTest, HighlightFollowsTheTouchInAndOut) {
  ControlButton* b = button(scene);
  h.touchDown(0, Vec2(240, 160));
  h.step(1);
  EXPECT_TRUE(b->isPushed());
  EXPECT_TRUE(b->isHighlighted());
  EXPECT_EQ(b->getState(), State::Highlighted);
  h.touchMove(0, Vec2(400, 160));
  h.step(1);
  // Pushed and highlighted are separate: at x 400 the touch is past the edge at 290, so the
  // highlight drops, but the button still owns the touch. That ownership is what lets the
  // highlight return when the finger comes back.
  EXPECT_TRUE(b->isPushed());
  EXPECT_FALSE(b->isHighlighted());
  h.touchMove(0, Vec2(240, 160));
  h.step(1);
  EXPECT_TRUE(b->isHighlighted());
  h.touchUp(0, Vec2(240, 160));
  h.step(1);
  EXPECT_EQ(b->getState(), State::Normal);
}

TEST_F(ControlButtonTest, SeveralTargetsPerEventRunInOrderWithTheSender) {
  ControlButton* b = button(scene);
  Recorder first("first", &calls), second("second", &calls);
  b->addTargetWithActionForControlEvents(&first, &Recorder::handle, EventType::TouchUpInside);
  // One registration under a mask of two events. It is counted and removed per event, so taking
  // away its TouchUpInside part later leaves the TouchDown part working.
  b->addTarget(&second, &Recorder::handle, EventType::TouchDown | EventType::TouchUpInside);
  b->addTargetWithActionForControlEvents(&first, &Recorder::other, EventType::TouchUpInside);
  Object* seen = nullptr;
  b->addTargetWithActionForControlEvents(
      &second,
      [&](Object* sender, EventType e) {
        seen = sender;
        calls.push_back("function:" + nameOf(e));
      },
      EventType::TouchUpInside);
  // The four are first's handle, second's handle, first's other and the lambda registered for
  // second. The same target may appear more than once for one event.
  EXPECT_EQ(b->getHandlerCount(EventType::TouchUpInside), 4u);

  h.tap(Vec2(240, 160));
  // Handlers run in the order they were registered, not grouped by target: first's two handlers
  // have second's between them. Only second asked for TouchDown.
  EXPECT_EQ(calls, (Calls{"second:down", "first:upInside", "second:upInside",
                          "first.other:upInside", "function:upInside"}));
  EXPECT_EQ(seen, b);
  EXPECT_EQ(first.senders, (std::vector<Object*>{b}));

  // By member function: only that one goes; by target: all of the target's.
  calls.clear();
  b->removeTargetWithActionForControlEvents(&first, &Recorder::handle, EventType::TouchUpInside);
  // Takes both the member handler and the lambda of `second`, but for TouchUpInside alone, which
  // is why "second:down" is still expected.
  b->removeTargetWithActionForControlEvents(&second, EventType::TouchUpInside);
  h.tap(Vec2(240, 160));
  EXPECT_EQ(calls, (Calls{"second:down", "first.other:upInside"}));

  calls.clear();
  // A null target matches handlers of any target here: the two that are left belong to different
  // recorders and both must go.
  b->removeTargetWithActionForControlEvents(nullptr, kAllEvents);
  h.tap(Vec2(240, 160));
  EXPECT_TRUE(calls.empty());
}

// The first tap runs the remover alone: `later` is taken out before its turn, and the handler
// added meanwhile has to wait. On the second tap the remover adds another copy, which waits in the
// same way, so "added" shows up once and not twice.
TEST_F(ControlButtonTest, HandlerRemovedDuringADispatchIsNotCalledAfterIt) {
  ControlButton* b = button(scene);
  Recorder later("later", &calls);
  b->addTargetWithActionForControlEvents(
      nullptr,
      [&](Object*, EventType) {
        calls.push_back("remover");
        b->removeTargetWithActionForControlEvents(&later, kAllEvents);
        b->addTargetWithActionForControlEvents(
            nullptr, [&](Object*, EventType) { calls.push_back("added"); },
            EventType::TouchUpInside);
      },
      EventType::TouchUpInside);
  b->addTarget(&later, &Recorder::handle, EventType::TouchUpInside);
  h.tap(Vec2(240, 160));
  EXPECT_EQ(calls, (Calls{"remover"}));
  calls.clear();
  h.tap(Vec2(240, 160));
  EXPECT_EQ(calls, (Calls{"remover", "added"}));
}

TEST_F(ControlButtonTest, ButtonRemovedByItsOwnHandlerLivesUntilTheDispatchReturns) {
  ControlButton* b = button(scene);
  b->addTargetWithActionForControlEvents(
      nullptr,
      [&](Object* sender, EventType) {
        // The scene's reference is the last one, so this call would destroy the button in the
        // middle of its own dispatch unless the dispatch holds it. The second handler still runs,
        // which proves that the handler list stays alive as well.
        static_cast<Node*>(sender)->removeFromParent();
        calls.push_back("removed");
      },
      EventType::TouchUpInside);
  b->addTargetWithActionForControlEvents(
      nullptr, [&](Object*, EventType) { calls.push_back("after"); }, EventType::TouchUpInside);
  h.step(1);  // the button's creation reference is gone: the scene owns it
  h.tap(Vec2(240, 160));
  EXPECT_EQ(calls, (Calls{"removed", "after"}));
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// The scene's listener serves as a backstop: a touch the button refuses reaches it and gives
// "scene:began", while a claimed one is swallowed and gives "b:down" alone. Each case thus checks
// the claim and the swallowing together.
TEST_F(ControlButtonTest, ClaimsOnlyInsideEnabledVisibleAndUnderVisibleAncestors) {
  struct Case {
    const char* name;
    std::function<void(ControlButton*, Node* parent, Node* grandparent)> setup;
    Vec2 at;
    bool claims;
  };
  // The point (290, 180) is the exact corner, 240 + 50 and 160 + 20, so the border counts as
  // inside and x 291 does not. After the quarter turn the long side is vertical and spans y 110 to
  // 210, so y 205 hits, although the upright button ends at 180.
  const Case cases[] = {
      {"inside", [](ControlButton*, Node*, Node*) {}, Vec2(240, 160), true},
      {"on the edge", [](ControlButton*, Node*, Node*) {}, Vec2(290, 180), true},
      {"outside", [](ControlButton*, Node*, Node*) {}, Vec2(291, 160), false},
      {"disabled", [](ControlButton* b, Node*, Node*) { b->setEnabled(false); }, Vec2(240, 160),
       false},
      {"hidden", [](ControlButton* b, Node*, Node*) { b->setVisible(false); }, Vec2(240, 160),
       false},
      {"hidden parent", [](ControlButton*, Node* p, Node*) { p->setVisible(false); },
       Vec2(240, 160), false},
      {"hidden grandparent", [](ControlButton*, Node*, Node* g) { g->setVisible(false); },
       Vec2(240, 160), false},
      // The point is taken into the parent's space: a moved, scaled parent.
      {"moved and scaled parent",
       [](ControlButton*, Node* p, Node*) {
         // Scaling by 2 and shifting by the centre keeps the button in place, as 2 x 240 - 240 =
         // 240, and doubles it to x 140 to 340 and y 120 to 200. The point (330, 190) is inside
         // that but would miss the unscaled button.
         p->setPosition(Vec2(-240, -160));
         p->setScale(2);
       },
       Vec2(240 + 90, 160 + 30), true},
      {"outside once the parent is scaled",
       [](ControlButton*, Node* p, Node*) {
         // The same placement, with the point at x 350. In the parent's space that is (350 + 240)
         // / 2 = 295, past the button's edge at 290.
         p->setPosition(Vec2(-240, -160));
         p->setScale(2);
       },
       Vec2(240 + 110, 160), false},
      {"rotated a quarter turn", [](ControlButton* b, Node*, Node*) { b->setRotation(90); },
       Vec2(240, 205), true},
      // A collapsed button contains nothing, not even the point it shrank to.
      {"scale 0", [](ControlButton* b, Node*, Node*) { b->setScale(0); }, Vec2(240, 160), false},
      {"x scale 0", [](ControlButton* b, Node*, Node*) { b->setScaleX(0); }, Vec2(240, 160), false},
      {"y scale 0", [](ControlButton* b, Node*, Node*) { b->setScaleY(0); }, Vec2(240, 160), false},
      {"parent scale 0", [](ControlButton*, Node* p, Node*) { p->setScale(0); }, Vec2(240, 160),
       false},
      {"grandparent y scale 0", [](ControlButton*, Node*, Node* g) { g->setScaleY(0); },
       Vec2(240, 160), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->removeAllChildren();
    claimEverything(scene, "scene");  // drawn first, asked last
    // Two levels above the button, so that a hidden or collapsed ancestor is tested beyond the
    // direct parent.
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    scene->addChild(grandparent);
    grandparent->addChild(parent);
    ControlButton* b = button(parent);
    record(b, "b");
    c.setup(b, parent, grandparent);
    calls.clear();
    h.touchDown(0, c.at);
    h.step(1);
    EXPECT_EQ(calls, c.claims ? Calls{"b:down"} : Calls{"scene:began"});
    // Ends the touch so that the next case can use id 0 again. The list was compared before this,
    // so the release event does not matter.
    h.touchUp(0, c.at);
    h.step(1);
  }
}

TEST_F(ControlButtonTest, DimLayerAboveSwallowsTheTouchDimLayerBelowDoesNot) {
  struct Case {
    const char* name;
    int dimDepth;
    bool dimAddedFirst;
    Calls expected;
  };
  // With equal depth the child added later is drawn on top and is asked first. The lists are
  // complete: when the dim layer swallows the touch, the button gets neither the press nor the
  // release.
  const Case cases[] = {
      {"dim layer below the button", 0, true, {"b:down", "b:upInside"}},
      {"dim layer above the button", 0, false, {"dim:began"}},
      // Depth wins over insertion.
      {"dim layer added first but deeper", 5, true, {"dim:began"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->removeAllChildren();
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    // The listener claims touches without looking at their position, so the outcome depends on
    // drawing order and not on the size of the layer.
    claimEverything(dim, "dim");
    if (c.dimAddedFirst) scene->addChild(dim, c.dimDepth);
    ControlButton* b = button(scene);
    if (!c.dimAddedFirst) scene->addChild(dim, c.dimDepth);
    record(b, "b");
    calls.clear();
    h.tap(Vec2(240, 160));
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(ControlButtonTest, ButtonAddedAgainAfterARemovalWithCleanupStillTakesTouches) {
  ControlButton* b = button(scene);
  record(b, "b");
  // Holds the button over the gap in which it has no parent to own it.
  RefPtr<ControlButton> keep(b);
  b->removeFromParent();
  // Nothing is registered a second time, so both the button's own touch handling and the recorded
  // handlers have to work after the cleanup.
  scene->addChild(b);
  h.tap(Vec2(240, 160));
  EXPECT_EQ(calls, (Calls{"b:down", "b:upInside"}));
}

// The pressed scale is base times ratio, as in 0.8 x 1.1 = 0.88 and 2 x 1.5 = 3. Working from the
// stored base rather than from the current scale lets a release return to the exact starting
// value.
TEST_F(ControlButtonTest, PressZoomScalesAroundTheBaseScaleInThreeFrames) {
  struct Case {
    float base;
    float ratio;
    bool zoom;
    bool selected;
    float pressed;
  };
  const Case cases[] = {
      {1.f, ControlButton::kDefaultZoomRatio, true, false, 1.1f},
      {0.8f, 1.1f, true, false, 0.88f},
      {2.f, 1.5f, true, false, 3.f},
      {1.f, 1.1f, false, false, 1.f},  // zoom off: the scale is left alone
      {0.8f, 1.1f, true, true, 0.8f},  // selected: back to the base scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << c.base << " ratio " << c.ratio);
    scene->removeAllChildren();
    ControlButton* b = button(scene, Vec2(100, 100));
    b->setScale(c.base);
    // Set along with the scale itself: the zoom takes its start and end from the base, and a base
    // left at another value would make the release end at the wrong size.
    b->setBaseScale(c.base);
    b->setZoomRatio(c.ratio);
    b->setZoomOnTouchDown(c.zoom);
    b->setSelected(c.selected);
    // Drops any action the setters may have started, so that the frames counted below belong to
    // the press zoom alone.
    b->stopAllActions();
    EXPECT_FLOAT_EQ(b->getBaseScale(), c.base);

    h.touchDown(0, Vec2(100, 100));
    h.step(1);  // delivered; the zoom starts and first steps next frame
    EXPECT_FLOAT_EQ(b->getScale(), c.base);
    h.step(2);
    // Two of the three frames are done, so the scale must be more than halfway but not there yet.
    // Measuring the fraction of the way works for any base, and the guard avoids dividing by zero
    // in the cases where the scale does not change.
    if (c.pressed != c.base) {
      EXPECT_NE(b->getScale(), c.pressed);
      EXPECT_GT((b->getScale() - c.base) / (c.pressed - c.base), 0.5f);
    }
    h.step(1);  // 3 x 1/60 s = 0.05 s
    EXPECT_FLOAT_EQ(b->getScale(), c.pressed);
    EXPECT_FLOAT_EQ(b->getScaleY(), c.pressed);

    h.touchUp(0, Vec2(100, 100));
    h.step(1);
    // The frame that delivers the release only starts the way back, just as with the press. The
    // three frames after it carry the scale to the base.
    EXPECT_FLOAT_EQ(b->getScale(), c.pressed);
    h.step(3);
    EXPECT_FLOAT_EQ(b->getScale(), c.base);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
  }
}

TEST_F(ControlButtonTest, ReleaseDuringTheZoomTurnsItBack) {
  ControlButton* b = button(scene);
  h.touchDown(0, Vec2(240, 160));
  // One frame delivers the touch and one advances the zoom, which leaves the scale somewhere
  // between 1 and the pressed value when the release arrives.
  h.step(2);
  h.touchUp(0, Vec2(240, 160));
  h.step(1);
  EXPECT_EQ(b->getNumberOfRunningActions(), 1u);  // the press zoom was stopped
  h.step(3);
  EXPECT_FLOAT_EQ(b->getScale(), 1.f);
}

TEST_F(ControlButtonTest, TouchDownHookRunsForEveryButtonAfterItsTouchDownEvent) {
  ControlButton::setTouchDownHook(
      [this](ControlButton* b) { calls.push_back("hook:" + std::to_string(b->getTag())); });
  ControlButton* image = button(scene, Vec2(60, 60));
  ControlButton* titled = ControlButton::create("Play", kLatinFont, 20);
  // A failed creation from a font gives null, so the test stops here instead of going on to use
  // the pointer.
  ASSERT_NE(titled, nullptr);
  titled->setPosition(Vec2(240, 160));
  scene->addChild(titled);
  ControlButton* plain = ControlButton::create();
  // It has neither title nor background to take a size from, so this gives the taps an area to
  // hit.
  plain->setPreferredSize(Size(50, 50));
  plain->setPosition(Vec2(400, 60));
  scene->addChild(plain);
  ControlButton* disabled = button(scene, Vec2(400, 260));
  disabled->setEnabled(false);
  QuietButton* quiet = QuietButton::create();
  quiet->setPreferredSize(Size(50, 50));
  quiet->setPosition(Vec2(60, 260));
  scene->addChild(quiet);
  int tag = 1;
  // Tags follow the list: 1 image, 2 titled, 3 plain, 4 disabled, 5 quiet. The cast gives the list
  // a single element type, without which it could not be deduced.
  for (ControlButton* b : {image, titled, plain, disabled, static_cast<ControlButton*>(quiet)}) {
    b->setTag(tag++);
    b->addTargetWithActionForControlEvents(
        nullptr,
        [this, b](Object*, EventType) { calls.push_back("down:" + std::to_string(b->getTag())); },
        EventType::TouchDown);
  }

  for (const Vec2& p : {Vec2(60, 60), Vec2(240, 160), Vec2(400, 60), Vec2(400, 260), Vec2(60, 260)})
    h.tap(p);
  // Button 4 is absent because a disabled button claims no touch. Button 5 sends its event but has
  // no "hook:5", since its override replaces the shared hook; the counter below shows that the
  // override ran instead.
  EXPECT_EQ(calls, (Calls{"down:1", "hook:1", "down:2", "hook:2", "down:3", "hook:3", "down:5"}));
  EXPECT_EQ(quiet->ownHookCalls, 1);
}

TEST_F(ControlButtonTest, TouchDownHookSwitchedOffForOneButtonSkipsOnlyThatButton) {
  ControlButton::setTouchDownHook(
      [this](ControlButton* b) { calls.push_back("hook:" + std::to_string(b->getTag())); });
  ControlButton* on = button(scene, Vec2(60, 60));
  ControlButton* off = button(scene, Vec2(240, 160));
  off->setTouchDownHookEnabled(false);
  EXPECT_TRUE(on->isTouchDownHookEnabled());
  EXPECT_FALSE(off->isTouchDownHookEnabled());
  on->setTag(1);
  off->setTag(2);
  record(on, "1");
  record(off, "2");

  // Two touch ids are used so that both buttons are held at once. The setting must belong to the
  // button: pressing `on` while `off` is still down has to run the hook for `on` only.
  h.touchDown(0, Vec2(240, 160));
  h.step(1);
  h.touchDown(1, Vec2(60, 60));
  h.step(1);
  // The switched-off button still claims the touch and sends TouchDown.
  EXPECT_EQ(calls, (Calls{"2:down", "1:down", "hook:1"}));
  EXPECT_TRUE(off->isPushed());
  h.touchUp(0, Vec2(240, 160));
  h.touchUp(1, Vec2(60, 60));
  h.step(1);
}

// --- size and state layout ---

TEST_F(ControlButtonTest, ContentSizeFollowsTitleMarginsAndPreferredSize) {
  // Measures the same text in the same font and size as the buttons below, so that the expected
  // sizes do not depend on fixed font metrics.
  Label* probe = Label::createWithTTF("Start the game", kLatinFont, 20);
  ASSERT_NE(probe, nullptr);
  const Size title = probe->getContentSize();
  // Makes sure that the preferred width of 60 in the cases really is smaller than the title.
  ASSERT_GT(title.width, 100);

  struct Case {
    const char* name;
    std::function<void(ControlButton*)> setup;
    Size expected;
  };
  // Margins count on both sides: setting (10, 20) adds 20 to the width and 40 to the height, and
  // the untouched defaults add 16 and 4.
  const Case cases[] = {
      {"adjusting: title plus default margins", [](ControlButton*) {},
       Size(title.width + 16, title.height + 4)},
      {"own margins", [](ControlButton* b) { b->setMargins(10, 20); },
       Size(title.width + 20, title.height + 40)},
      // A preferred size stops adjusting, whatever the title's length.
      {"preferred smaller than the title",
       [](ControlButton* b) { b->setPreferredSize(Size(60, 30)); }, Size(60, 30)},
      {"preferred larger", [](ControlButton* b) { b->setPreferredSize(Size(400, 90)); },
       Size(400, 90)},
      {"adjusting again with a preferred minimum",
       [](ControlButton* b) {
         b->setPreferredSize(Size(60, 90));
         // Has to come after the preferred size, which switches adjusting off. The preferred size
         // then acts as a minimum on each axis: the title is wider than 60 and sets the width,
         // while 90 exceeds its height and is kept.
         b->setAdjustBackgroundImage(true);
       },
       Size(title.width + 16, 90)},
      {"zero preferred size adjusts",
       [](ControlButton* b) {
         // A non-zero size goes first so that adjusting is really off before the empty size turns
         // it on again.
         b->setPreferredSize(Size(60, 30));
         b->setPreferredSize(Size());
       },
       Size(title.width + 16, title.height + 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NineSliceSprite* background = NineSliceSprite::create();
    ControlButton* b =
        ControlButton::create(Label::createWithTTF("Start the game", kLatinFont, 20), background);
    c.setup(b);
    EXPECT_FLOAT_EQ(b->getContentSize().width, c.expected.width);
    EXPECT_FLOAT_EQ(b->getContentSize().height, c.expected.height);
    // The background is stretched to the button's final size, whether that came from the title or
    // from a preferred size.
    EXPECT_EQ(background->getPreferredSize(), b->getContentSize());
    // Both pieces sit at the centre.
    EXPECT_EQ(background->getPosition(), Vec2(c.expected.width / 2, c.expected.height / 2));
    EXPECT_EQ(b->getTitleLabel()->getPosition(), background->getPosition());
  }
}

TEST_F(ControlButtonTest, FormsBuildTheirPieces) {
  NineSliceSprite* image = NineSliceSprite::create();
  image->setPreferredSize(Size(64, 32));
  ControlButton* imageOnly = ControlButton::create(image);
  // Without a title no margins are added, so the button is exactly as large as its image.
  EXPECT_EQ(imageOnly->getContentSize(), Size(64, 32));
  EXPECT_EQ(imageOnly->getBackgroundSprite(), image);
  EXPECT_EQ(imageOnly->getCurrentTitle(), "");
  EXPECT_EQ(imageOnly->getAnchorPoint(), Vec2(0.5f, 0.5f));

  ControlButton* titleOnly = ControlButton::create("MUSIC ON", kLatinFont, 20);
  ASSERT_NE(titleOnly, nullptr);
  auto* label = dynamic_cast<Label*>(titleOnly->getTitleLabel());
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->isSystemFont());
  EXPECT_EQ(label->getString(), "MUSIC ON");
  EXPECT_FLOAT_EQ(titleOnly->getTitleTTFSizeForState(State::Normal), 20);
  EXPECT_EQ(titleOnly->getBackgroundSprite(), nullptr);
  // The margins belong to the title: 16 is added to the width even though there is no background
  // to show them.
  EXPECT_FLOAT_EQ(titleOnly->getContentSize().width, label->getContentSize().width + 16);

  ControlButton* systemFont = ControlButton::create("Hi", "sans-serif", 14);
  ASSERT_NE(systemFont, nullptr);
  EXPECT_TRUE(dynamic_cast<Label*>(systemFont->getTitleLabel())->isSystemFont());

  // Neither piece: still a button.
  ControlButton* bare = ControlButton::create(nullptr, nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getTitleLabel(), nullptr);
}

// Disabled comes before highlighted, highlighted before selected, and normal is what remains. A
// state with no piece of its own borrows the normal one, which the selected case checks.
TEST_F(ControlButtonTest, EachStateShowsItsBackgroundTitleAndColour) {
  ControlButton* b =
      ControlButton::create(Label::createWithTTF("Go", kLatinFont, 20), NineSliceSprite::create());
  scene->addChild(b);
  NineSliceSprite* normal = b->getBackgroundSprite();
  NineSliceSprite* highlighted = NineSliceSprite::create();
  NineSliceSprite* disabled = NineSliceSprite::create();
  b->setBackgroundSpriteForState(highlighted, State::Highlighted);
  b->setBackgroundSpriteForState(disabled, State::Disabled);
  b->setTitleForState("Going", State::Highlighted);
  b->setTitleForState("Gone", State::Disabled);
  b->setTitleColorForState(Color3B(255, 0, 0), State::Highlighted);
  b->setTitleColorForState(Color3B(90, 90, 90), State::Disabled);

  struct Case {
    const char* name;
    bool enabled, selected, highlighted;
    State state;
    NineSliceSprite* background;
    const char* title;
    Color3B colour;
  };
  const Case cases[] = {
      {"normal", true, false, false, State::Normal, normal, "Go", Color3B::white()},
      {"highlighted", true, false, true, State::Highlighted, highlighted, "Going",
       Color3B(255, 0, 0)},
      {"disabled wins", false, true, true, State::Disabled, disabled, "Gone", Color3B(90, 90, 90)},
      // No pieces of its own: the normal ones.
      {"selected", true, true, false, State::Selected, normal, "Go", Color3B::white()},
      {"pressed while selected", true, true, true, State::Highlighted, highlighted, "Going",
       Color3B(255, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three flags are set in each case because the same button is used throughout and would
    // otherwise carry them over from the case before.
    b->setEnabled(c.enabled);
    b->setSelected(c.selected);
    b->setHighlighted(c.highlighted);
    EXPECT_EQ(b->getState(), c.state);
    EXPECT_EQ(b->getBackgroundSprite(), c.background);
    // Backgrounds stay attached and are switched by visibility, so exactly one of the three may be
    // showing.
    for (NineSliceSprite* s : {normal, highlighted, disabled})
      EXPECT_EQ(s->isVisible(), s == c.background);
    auto* label = dynamic_cast<Label*>(b->getTitleLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), c.title);
    EXPECT_EQ(label->getColor(), c.colour);
    EXPECT_EQ(b->getCurrentTitle(), c.title);
  }
  // Pieces are children: three backgrounds and one shared title.
  EXPECT_EQ(b->getChildrenCount(), 4u);
  // Passing null removes the state's piece and detaches it from the button, which leaves two
  // backgrounds and the title.
  b->setBackgroundSpriteForState(nullptr, State::Disabled);
  EXPECT_EQ(disabled->getParent(), nullptr);
  EXPECT_EQ(b->getChildrenCount(), 3u);
}

TEST_F(ControlButtonTest, TitleFontPerState) {
  ControlButton* b = ControlButton::create("Go", "sans-serif", 14);
  Node* normalLabel = b->getTitleLabel();
  b->setTitleForState("Going", State::Highlighted);
  // States share one label as long as only text or colour differs. A font of its own forces a
  // separate label for the state, which is why the pointer is fetched after this call.
  b->setTitleTTFForState(kLatinFont, State::Highlighted);
  Node* highlightedLabel = b->getTitleLabelForState(State::Highlighted);
  ASSERT_NE(highlightedLabel, normalLabel);
  EXPECT_EQ(b->getTitleTTFForState(State::Highlighted), kLatinFont);
  // The font was changed without giving a size, so the state keeps the 14 of the normal title.
  EXPECT_FLOAT_EQ(b->getTitleTTFSizeForState(State::Highlighted), 14);
  // Changes the existing label instead of building another: the pointer taken before this call is
  // still expected below. The normal state's size is not touched.
  b->setTitleTTFSizeForState(30, State::Highlighted);
  EXPECT_FLOAT_EQ(b->getTitleTTFSizeForState(State::Highlighted), 30);
  EXPECT_FLOAT_EQ(b->getTitleTTFSizeForState(State::Normal), 14);

  b->setHighlighted(true);
  EXPECT_EQ(b->getTitleLabel(), highlightedLabel);
  EXPECT_TRUE(highlightedLabel->isVisible());
  EXPECT_FALSE(normalLabel->isVisible());
  // The button is measured again on a state change, so its width comes from the label now showing.
  EXPECT_FLOAT_EQ(b->getContentSize().width, highlightedLabel->getContentSize().width + 16);

  // A font that cannot be used changes nothing.
  b->setTitleTTFForState("missing.ttf", State::Highlighted);
  EXPECT_EQ(b->getTitleLabelForState(State::Highlighted), highlightedLabel);
}

TEST_F(ControlButtonTest, OpacityPassesToThePieces) {
  ControlButton* b =
      ControlButton::create(Label::createWithTTF("Go", kLatinFont, 20), NineSliceSprite::create());
  b->setOpacity(150);
  // The pieces keep their own full opacity and show the button's value multiplied in, so 150 on
  // the button appears as 150 on both.
  EXPECT_EQ(b->getTitleLabel()->getDisplayedOpacity(), 150);
  EXPECT_EQ(b->getBackgroundSprite()->getDisplayedOpacity(), 150);
}

}  // namespace
