// The order in which one frame runs the started actions across nodes, and
// what a step that starts or stops actions does to the rest of that frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "action_fixture.h"

namespace action_test {
namespace {

// A long action that logs its name on each step and stop, and runs a hook
// from inside its step or its stop.
class Tracer : public kite::ActionInterval {
 public:
  using Hook = std::function<void()>;
  // A duration of 1000 is far beyond the few frames a test ticks, so a Tracer leaves only when
  // something stops it. The log pointer is borrowed and has to stay valid until the last stop.
  static Tracer* create(std::vector<std::string>* log, std::string name, Hook onStep = {},
                        Hook onStop = {}) {
    auto* t = new Tracer();
    t->initWithDuration(1000);
    t->log_ = log;
    t->name_ = std::move(name);
    t->onStep_ = std::move(onStep);
    t->onStop_ = std::move(onStop);
    t->autorelease();
    return t;
  }
  // The name is logged before the hook runs, so whatever the hook stops is listed after the step
  // that caused it.
  void update(float) override {
    log_->push_back(name_);
    if (onStep_) onStep_();
  }
  void stop() override {
    log_->push_back(name_ + ":stop");
    if (onStop_) onStop_();
    ActionInterval::stop();
  }
  Tracer* clone() const override { return create(log_, name_, onStep_, onStop_); }

 private:
  std::vector<std::string>* log_ = nullptr;
  std::string name_;
  Hook onStep_, onStop_;
};

using Log = std::vector<std::string>;

class ActionOrder : public ActionFixture {
 protected:
  void SetUp() override {
    ActionFixture::SetUp();
    a_ = addNode();
    b_ = addNode();
  }
  // Runs one frame and returns a copy of what it logged. Entries made between frames are wiped
  // here, so a test that needs them reads log_ first.
  Log frameLog() {
    log_.clear();
    tick();
    return log_;
  }
  Tracer* trace(const std::string& name, Tracer::Hook onStep = {}, Tracer::Hook onStop = {}) {
    return Tracer::create(&log_, name, std::move(onStep), std::move(onStop));
  }

  Log log_;
  kite::Node* a_ = nullptr;
  kite::Node* b_ = nullptr;
};

TEST_F(ActionOrder, ActionsRunInStartOrderAcrossNodes) {
  a_->runAction(trace("a1"));
  b_->runAction(trace("b1"));
  a_->runAction(trace("a2"));
  b_->runAction(trace("b2"));
  EXPECT_EQ(frameLog(), (Log{"a1", "b1", "a2", "b2"}));
  log_.clear();
  // No Tracer sets a tag, so -1 matches every one of them and the lookup gives the earliest on the
  // node, a1.
  a_->stopAction(a_->getActionByTag(-1));  // the first of a's
  b_->runAction(trace("b3"));
  EXPECT_EQ(log_, (Log{"a1:stop"}));
  EXPECT_EQ(frameLog(), (Log{"b1", "a2", "b2", "b3"}));
}

TEST_F(ActionOrder, StopsMadeDuringAStepTakeEffectAtOnce) {
  kite::Action* later = nullptr;
  // The hook captures later by reference; it is still null here and is filled on the next line,
  // before the first tick reads it.
  a_->runAction(trace("a1", [&] { b_->stopAction(later); }));
  later = b_->runAction(trace("b1"));
  b_->runAction(trace("b2"));
  EXPECT_EQ(frameLog(), (Log{"a1", "b1:stop", "b2"}));
  EXPECT_EQ(b_->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(frameLog(), (Log{"a1", "b2"}));
}

TEST_F(ActionOrder, AnActionMayStopItselfAndTheActionsBeforeIt) {
  kite::Action* self = nullptr;
  a_->runAction(trace("a1"));
  self = b_->runAction(trace("b1", [&] {
    a_->stopAllActions();
    b_->stopAction(self);
  }));
  a_->runAction(trace("a2"));
  b_->runAction(trace("b2"));
  // b1 stops a1, which has stepped, a2, which has not, and then itself. b2 must still step exactly
  // once, neither skipped nor repeated.
  EXPECT_EQ(frameLog(), (Log{"a1", "b1", "a1:stop", "a2:stop", "b1:stop", "b2"}));
  EXPECT_EQ(a_->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(b_->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(frameLog(), (Log{"b2"}));
}

TEST_F(ActionOrder, ActionsStartedFromAStepOrAStopHookWaitForTheNextFrame) {
  kite::Action* victim = nullptr;
  bool started = false;
  a_->runAction(trace("a1", [&] {
    // a1 steps again in the second frame and would start another 64 actions there without this
    // guard.
    if (started) return;
    started = true;
    // Enough starts to move the manager's storage while this step runs.
    for (int i = 0; i < 64; ++i) b_->runAction(trace("n" + std::to_string(i)));
    a_->stopAction(victim);
  }));
  victim = a_->runAction(trace("a2", {}, [&] { a_->runAction(trace("h")); }));
  b_->runAction(trace("b1"));
  EXPECT_EQ(frameLog(), (Log{"a1", "a2:stop", "b1"}));
  // b has b1 plus the 64 new ones; a has a1 and h, since a2 is gone. h steps last because the loop
  // ran before the stop hook.
  EXPECT_EQ(b_->getNumberOfRunningActions(), 65u);
  EXPECT_EQ(a_->getNumberOfRunningActions(), 2u);
  Log expected{"a1", "b1"};
  for (int i = 0; i < 64; ++i) expected.push_back("n" + std::to_string(i));
  expected.push_back("h");
  EXPECT_EQ(frameLog(), expected);
}

TEST_F(ActionOrder, NodeCleanedUpByAnotherNodesStepGetsNoFurtherStep) {
  kite::RefPtr<kite::Node> keep(b_);
  a_->runAction(trace("a1", [&] {
    // a1 steps in the second frame too, when b no longer has a parent. keep holds b so that its
    // count can still be read.
    if (b_->getParent()) b_->removeFromParentAndCleanup(true);
  }));
  b_->runAction(trace("b1"));
  a_->runAction(trace("a2"));
  EXPECT_EQ(frameLog(), (Log{"a1", "b1:stop", "a2"}));
  EXPECT_EQ(b_->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(frameLog(), (Log{"a1", "a2"}));
}

}  // namespace
}  // namespace action_test
