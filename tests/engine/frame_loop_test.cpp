// The frame loop: phase order, entry rules, per-frame steps, timers, pause,
// scene replaces and fades, and safety while dispatching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.h"
#include "kite/Action.h"
#include "kite/Node.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"

using kite::Node;
using kite::Scene;
using kite::SceneManager;

namespace {

// Set only while a test body can run. While it is null, trace() drops the text, so actions and
// nodes may call it at other times.
std::vector<std::string>* g_trace = nullptr;

void trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// An interval action that records its updates.
class TraceAction : public kite::ActionInterval {
 public:
  // The action is autoreleased and otherwise held by the node that runs it, so a test that reads
  // its counters after it has ended must hold a reference of its own.
  static TraceAction* create(float duration, std::string name) {
    auto* a = new TraceAction();
    a->initWithDuration(duration);
    a->name_ = std::move(name);
    a->autorelease();
    return a;
  }
  // Goes through create(), so a copy starts with fresh counters: lastT is -1 and stops is 0.
  TraceAction* clone() const override { return create(duration_, name_); }
  // t is progress, not seconds: one frame of 1/60 s in a 10 s action gives 1/600.
  void update(float t) override {
    trace("action " + name_ + " " + std::to_string(t));
    lastT = t;
  }
  void stop() override {
    trace("stop " + name_);
    ++stops;
    kite::ActionInterval::stop();
  }
  // Progress starts at 0, so -1 can only mean that no update has run yet.
  float lastT = -1;
  int stops = 0;

 private:
  std::string name_;
};

class Stepper : public Node {
 public:
  static Stepper* create(std::string name) {
    auto* n = kite::create<Stepper>();
    n->setName(std::move(name));
    return n;
  }
  void update(float dt) override {
    ++steps;
    lastDt = dt;
    trace("step " + getName());
    // Runs last, so the count and the trace entry are already made when the callback removes this
    // node from the tree.
    if (onStep) onStep();
  }
  int steps = 0;
  float lastDt = 0;
  std::function<void()> onStep;
};

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &traceLog; }
  // Must happen before the members are destroyed: traceLog is declared after h and so goes first,
  // and a stop hook that runs while the harness is torn down would otherwise write to a dead
  // vector.
  void TearDown() override { g_trace = nullptr; }
  // The scene is already the running one on return, so a node added to it enters at once and takes
  // part in the next frame.
  Scene* running() {
    Scene* s = Scene::create();
    h.runScene(s);
    return s;
  }
  testing_support::Harness h;
  std::vector<std::string> traceLog;
};

TEST_F(FrameLoopTest, PhasesRunInOrderWithinAFrame) {
  Scene* scene = running();
  Stepper* a = Stepper::create("a");
  scene->addChild(a);
  a->scheduleUpdate();
  a->runAction(TraceAction::create(10, "a"));
  // An interval of 0 makes the timer fire in each frame.
  a->schedule([](float) { trace("timer a"); }, 0, "t");
  SceneManager::shared().post([] { trace("posted"); });
  h.step(1);
  // The calls above were made in another order (step, action, timer, post), so a match proves that
  // the phase decides and not the registration. The progress is one 1/60 s frame of a 10 s action.
  std::vector<std::string> expected = {"posted", "action a " + std::to_string(1.f / 600), "step a",
                                       "timer a"};
  EXPECT_EQ(traceLog, expected);
}

TEST_F(FrameLoopTest, WithinAPhaseNodesRunInTheOrderTheyWereStarted) {
  Scene* scene = running();
  Stepper* a = Stepper::create("a");
  Stepper* b = Stepper::create("b");
  scene->addChild(a);
  scene->addChild(b);
  // b starts first although a was added first, which tells start order apart from child order.
  b->scheduleUpdate();
  a->scheduleUpdate();
  a->scheduleUpdate();  // twice does not double
  b->runAction(TraceAction::create(10, "b"));
  a->runAction(TraceAction::create(10, "a"));
  h.step(1);
  ASSERT_EQ(traceLog.size(), 4u);
  // Eight characters cover "action b" and leave out the progress value that follows.
  EXPECT_EQ(traceLog[0].substr(0, 8), "action b");
  EXPECT_EQ(traceLog[1].substr(0, 8), "action a");
  EXPECT_EQ(traceLog[2], "step b");
  EXPECT_EQ(traceLog[3], "step a");
  a->unscheduleUpdate();
  h.step(1);
  EXPECT_EQ(a->steps, 1);
  EXPECT_EQ(b->steps, 2);
}

TEST_F(FrameLoopTest, ActionCompletesInTheFrameElapsedReachesItsDuration) {
  Scene* scene = running();
  Node* n = Node::create();
  scene->addChild(n);
  // Keeps the action alive after the node has dropped it, so that lastT and stops can still be
  // read.
  kite::RefPtr<TraceAction> a(TraceAction::create(1.0f, "x"));
  n->runAction(a.get());
  EXPECT_EQ(a->lastT, -1);  // started between frames: first step next frame
  // 59 frames reach 59/60 of the 1 s duration, so the action is still running; the 60th completes
  // it.
  h.step(59);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  EXPECT_LT(a->lastT, 1.f);
  h.step(1);
  // Compared exactly: the last update must pass 1 itself, whatever the rounding error in a sum of
  // sixty float frame times.
  EXPECT_EQ(a->lastT, 1.f);
  EXPECT_EQ(a->stops, 1);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(traceLog.back(), "stop x");
}

TEST_F(FrameLoopTest, StoppingRunsTheStopHookOnce) {
  Scene* scene = running();
  Node* n = Node::create();
  scene->addChild(n);
  auto* byTag = TraceAction::create(1, "tag");
  byTag->setTag(4);
  auto* other = TraceAction::create(1, "other");
  n->runAction(byTag);
  n->runAction(other);
  h.step(1);
  EXPECT_EQ(n->getActionByTag(4), byTag);
  // Without these references the node would drop the last one on stopping, and the counters could
  // not be read.
  byTag->retain();
  other->retain();
  n->stopActionByTag(4);
  EXPECT_EQ(byTag->stops, 1);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  n->removeFromParent();  // cleanup stops the rest
  EXPECT_EQ(other->stops, 1);
  // Further frames must not reach the stopped actions again, so both counts stay at 1.
  h.step(2);
  EXPECT_EQ(byTag->stops, 1);
  EXPECT_EQ(other->stops, 1);
  byTag->release();
  other->release();
}

TEST_F(FrameLoopTest, ActionsAndStepsWaitForEntryAndResumeClearsAnEarlyPause) {
  Scene* scene = running();
  // No parent owns the node during the ten frames below, so the RefPtr has to.
  kite::RefPtr<Stepper> keep(Stepper::create("n"));  // not in the tree yet
  Stepper* n = keep.get();
  auto* a = TraceAction::create(1, "a");
  n->runAction(a);
  n->scheduleUpdate();
  int fired = 0;
  n->scheduleOnce([&](float) { ++fired; }, 0.1f, "once");
  // Paused before it has entered the tree. Entering resumes it, so this pause must leave no mark
  // once addChild() has run.
  n->pause();
  h.step(10);
  EXPECT_EQ(a->lastT, -1);
  EXPECT_EQ(n->steps, 0);
  scene->addChild(n);  // enters during frame 11's gap: first runs next frame
  EXPECT_FALSE(n->isPaused());
  EXPECT_EQ(n->steps, 0);
  h.step(1);
  EXPECT_EQ(n->steps, 1);
  EXPECT_FLOAT_EQ(a->lastT, 1.f / 60);
  // The one-shot counts from entry: 0.1 s is 6 frames.
  h.step(4);
  // One frame ran before these four, so five have passed since entry: 5/60 s is about 0.083 s,
  // still short of 0.1 s. The ten frames before entry do not count.
  EXPECT_EQ(fired, 0);
  h.step(1);
  EXPECT_EQ(fired, 1);
  h.step(20);
  EXPECT_EQ(fired, 1);
}

TEST_F(FrameLoopTest, PauseHaltsOnlyThatNode) {
  Scene* scene = running();
  Stepper* parent = Stepper::create("p");
  Stepper* child = Stepper::create("c");
  parent->addChild(child);
  scene->addChild(parent);
  parent->scheduleUpdate();
  child->scheduleUpdate();
  int ticks = 0;
  parent->schedule([&](float) { ++ticks; }, 0, "t");
  h.step(1);
  parent->pause();
  h.step(3);
  // Two nodes and a timer are compared: the parent's step and its timer both stop with the pause,
  // while the child goes on through all four frames.
  EXPECT_EQ(parent->steps, 1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(child->steps, 4);  // not inherited
  parent->resume();
  h.step(1);
  // Resuming goes on from where the node stopped: the three paused frames are not made up, so both
  // counts rise by just one.
  EXPECT_EQ(parent->steps, 2);
  EXPECT_EQ(ticks, 2);
}

TEST_F(FrameLoopTest, IntervalTimerKeepsItsRemainder) {
  Scene* scene = running();
  Node* n = Node::create();
  scene->addChild(n);
  std::vector<uint64_t> frames;
  // 0.05 s is 3 frames exactly; 0.07 s lands between frames and must not drift.
  n->schedule([&](float) { frames.push_back(SceneManager::shared().getFrameNumber()); }, 0.07f,
              "t");
  // Taken before the first step, so fire times can be counted in frames from the moment of
  // scheduling.
  const uint64_t start = SceneManager::shared().getFrameNumber();
  h.step(60 * 7);
  ASSERT_EQ(frames.size(), 100u);  // 7 s / 0.07 s
  for (size_t i = 0; i < frames.size(); ++i) {
    // Fire k happens in the first frame whose elapsed time reaches k * 0.07.
    const double due = (i + 1) * 0.07f;
    // In frames the due times are 4.2, 8.4, 12.6, 16.8 and 21, so the fires land on 5, 9, 13, 17
    // and 21. A timer that dropped its remainder would fire on 5, 10, 15 and drift. The 1e-4 keeps
    // a float error just above a whole number, such as 21, from rounding up to the next frame.
    const uint64_t expected = start + static_cast<uint64_t>(std::ceil(due * 60 - 1e-4));
    EXPECT_EQ(frames[i], expected) << "fire " << i;
  }
}

TEST_F(FrameLoopTest, TimerRepeatCountAndUnscheduleFromItsOwnCallback) {
  Scene* scene = running();
  Node* n = Node::create();
  scene->addChild(n);
  int count = 0;
  // The 2 counts repeats after the first fire, so the callback runs three times, and then the
  // timer removes itself.
  n->schedule([&](float) { ++count; }, 1.0f / 60, 2, 0, "three");
  int selfStops = 0;
  n->schedule(
      [&](float) {
        ++selfStops;
        // Removes the timer whose callback is still running. With interval 0 it would otherwise
        // fire in each of the ten frames.
        n->unschedule("self");
      },
      0, "self");
  h.step(10);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(selfStops, 1);
  EXPECT_FALSE(n->isScheduled("three"));
}

TEST_F(FrameLoopTest, NodeRemovedDuringItsOwnStepStaysAliveUntilItReturns) {
  Scene* scene = running();
  Stepper* n = Stepper::create("n");
  Stepper* later = Stepper::create("later");
  scene->addChild(n);
  scene->addChild(later);
  n->scheduleUpdate();
  later->scheduleUpdate();
  bool sawParent = false;
  n->onStep = [&] {
    n->removeFromParent();  // the scene held the last reference
    // This node is due after n in the same step phase, so its removal has to take effect within
    // the running pass and not from the next frame on.
    later->removeFromParent();
    sawParent = n->getName() == "n";  // still a valid object
  };
  h.step(1);
  EXPECT_TRUE(sawParent);
  EXPECT_EQ(traceLog, std::vector<std::string>{"step n"});  // removed: no further call
}

TEST_F(FrameLoopTest, ReplaceTakesEffectNextFrameAndTheLastOfAFrameWins) {
  Scene* first = running();
  struct Probe : Scene {
    bool entered = false;
    int setting = 0;
    int settingAtEntry = -1;
    void onEnter() override {
      Scene::onEnter();
      entered = true;
      settingAtEntry = setting;
    }
  };
  auto* b = kite::create<Probe>();
  auto* c = kite::create<Probe>();
  // Lets the test look at b after the manager has dropped it in favour of c.
  b->retain();
  SceneManager::shared().replaceScene(b);
  SceneManager::shared().replaceScene(c);
  c->setting = 7;  // made right after asking: still reaches the enter hook
  EXPECT_EQ(SceneManager::shared().getRunningScene(), first);
  h.step(1);
  EXPECT_EQ(SceneManager::shared().getRunningScene(), c);
  EXPECT_TRUE(c->entered);
  EXPECT_EQ(c->settingAtEntry, 7);
  EXPECT_FALSE(b->entered);
  // The one reference left is the test's own retain().
  EXPECT_EQ(b->referenceCount(), 1u);  // released by the manager
  b->release();
}

TEST_F(FrameLoopTest, FadeEntersTheNewSceneAtOnceAndFreezesTheOldUntilItEnds) {
  Scene* first = running();
  Stepper* oldStepper = Stepper::create("old");
  first->addChild(oldStepper);
  oldStepper->scheduleUpdate();
  h.step(1);
  // The count when the fade is requested; any later step of the old scene would raise it.
  const int oldSteps = oldStepper->steps;

  Scene* second = Scene::create();
  Stepper* newStepper = Stepper::create("new");
  second->addChild(newStepper);
  newStepper->scheduleUpdate();
  SceneManager::shared().replaceSceneWithFade(second, 0.3f);
  h.step(1);  // transition starts
  EXPECT_TRUE(SceneManager::shared().isInTransition());
  EXPECT_EQ(SceneManager::shared().getRunningScene(), second);
  EXPECT_TRUE(second->isRunning());
  // Both scenes count as running during the fade; the old one is frozen but has not exited yet.
  EXPECT_TRUE(first->isRunning());
  EXPECT_EQ(SceneManager::shared().getOutgoingScene(), first);

  // A replace asked for during the fade waits for its end.
  Scene* third = Scene::create();
  SceneManager::shared().replaceScene(third);
  // The frame that starts the fade does not count towards its length, so these 17 frames leave it
  // one short of the 18 that make 0.3 s.
  h.step(17);
  EXPECT_EQ(oldStepper->steps, oldSteps);  // frozen
  EXPECT_GT(newStepper->steps, 0);
  EXPECT_TRUE(SceneManager::shared().isInTransition());
  // The manager drops the old scene when the fade ends, so the test needs its own reference to
  // read its state afterwards.
  first->retain();
  h.step(1);  // 18 frames = 0.3 s: the fade ends, then the waiting replace applies
  EXPECT_FALSE(SceneManager::shared().isInTransition());
  EXPECT_FALSE(first->isRunning());
  EXPECT_EQ(first->referenceCount(), 1u);
  first->release();
  EXPECT_EQ(SceneManager::shared().getRunningScene(), third);
}

TEST_F(FrameLoopTest, FadeFreezesWhatTheOutgoingSceneGainsOrResumesDuringIt) {
  struct Case {
    const char* name;
    // Puts the node into the outgoing scene once the fade has begun.
    void (*place)(Scene* outgoing, Node* existing, Stepper* n);
  };
  // Each case brings in the node by another path. The last one also calls resume(), which must not
  // lift the freeze that the fade imposes.
  const Case cases[] = {
      {"added to the scene", [](Scene* s, Node*, Stepper* n) { s->addChild(n); }},
      {"added under an existing node", [](Scene*, Node* e, Stepper* n) { e->addChild(n); }},
      {"resumed after the fade froze it",
       [](Scene* s, Node*, Stepper* n) {
         s->getChildByName("frozen")->addChild(n);
         n->resume();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene* outgoing = running();
    Node* existing = Node::create();
    existing->setName("frozen");
    outgoing->addChild(existing);
    // Outlives the outgoing scene, so the node can still be checked after that scene has exited
    // and been dropped.
    kite::RefPtr<Stepper> n(Stepper::create("late"));
    SceneManager::shared().replaceSceneWithFade(Scene::create(), 0.2f);
    h.step(1);  // the fade begins
    ASSERT_EQ(SceneManager::shared().getOutgoingScene(), outgoing);

    c.place(outgoing, existing, n.get());
    // The step, action and timer are all started after the node was placed, so the freeze must
    // also hold for work that begins during the fade.
    n->scheduleUpdate();
    auto* action = TraceAction::create(1, "late");
    n->runAction(action);
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 0, "t");
    h.step(11);
    EXPECT_TRUE(SceneManager::shared().isInTransition());
    // Running and frozen at once: the node did enter with its scene, yet none of its three kinds
    // of work has advanced.
    EXPECT_TRUE(n->isRunning());
    EXPECT_EQ(n->steps, 0);
    EXPECT_EQ(action->lastT, -1);
    EXPECT_EQ(fired, 0);
    h.step(1);  // 12 frames = 0.2 s: the outgoing scene exits with what it gained
    EXPECT_FALSE(SceneManager::shared().isInTransition());
    EXPECT_FALSE(n->isRunning());
    h.step(1);
    EXPECT_EQ(n->steps, 0);
  }
}

TEST_F(FrameLoopTest, StoppedLoopOnlyDeliversPostedCalls) {
  Scene* scene = running();
  Stepper* n = Stepper::create("n");
  scene->addChild(n);
  n->scheduleUpdate();
  SceneManager::shared().stopFrameLoop();
  bool delivered = false;
  // Posted calls are still delivered while the loop is stopped, whereas the node's step has to
  // wait for the restart.
  SceneManager::shared().post([&] { delivered = true; });
  h.step(5);
  EXPECT_TRUE(delivered);
  EXPECT_EQ(n->steps, 0);
  SceneManager::shared().startFrameLoop();
  h.step(1);
  // The five frames spent stopped are not caught up: the first frame after the restart gives a
  // single step.
  EXPECT_EQ(n->steps, 1);
}

TEST_F(FrameLoopTest, SettingsWrittenDuringAFrameAreOnDiskAtItsEnd) {
  Scene* scene = running();
  Stepper* n = Stepper::create("n");
  scene->addChild(n);
  n->scheduleUpdate();
  // Written from the step phase, so the value has to reach the file before the same h.step(1)
  // returns.
  n->onStep = [] { kite::Settings::shared().setIntegerForKey("frames", 1); };
  h.step(1);
  // A fresh store on the same file sees it without any flush.
  h.restartSettings();
  EXPECT_EQ(kite::Settings::shared().getIntegerForKey("frames", 0), 1);
}

}  // namespace
