// The action timing rules: first step, completion, sequence carry, instant
// actions, stopping, counts, and changes made from inside a step.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "kite/Log.h"

namespace action_test {
namespace {

using kite::CallFunc;
using kite::DelayTime;
using kite::MoveBy;
using kite::Sequence;
using kite::Vec2;

class ActionTiming : public ActionFixture {};

TEST_F(ActionTiming, SixtyFramesCompleteOneSecondWithUpdateOneThenStop) {
  kite::Node* node = addNode();
  Probe::Record& rec = newRecord();
  node->runAction(Probe::create(1.0f, &rec));
  // The start happens inside runAction, while the first update waits for the next tick.
  EXPECT_EQ(rec.events, std::vector<std::string>{"start"});
  EXPECT_TRUE(rec.updates.empty()) << "runAction must not step";

  tick(59);
  ASSERT_EQ(rec.updates.size(), 59u);
  EXPECT_NEAR(rec.updates.front(), 1.0 / 60, 1e-6) << "first step uses the frame's dt";
  EXPECT_LT(rec.updates.back(), 1.0f);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

  tick();
  ASSERT_EQ(rec.updates.size(), 60u);
  EXPECT_EQ(rec.updates.back(), 1.0f);
  EXPECT_EQ(rec.events.back(), "stop");
  EXPECT_EQ(rec.events[rec.events.size() - 2], "update");
  EXPECT_EQ(countOf(rec.events, "stop"), 1);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "gone from the count in the frame it ends";

  tick(5);
  EXPECT_EQ(rec.updates.size(), 60u);
}

TEST_F(ActionTiming, ActionOnNodeNotYetRunningStartsAfterItEnters) {
  kite::RefPtr<kite::Node> node(kite::Node::create());
  Probe::Record& rec = newRecord();
  // A node outside the scene keeps the action but no time passes for it, so the three frames below
  // bring no update.
  node->runAction(Probe::create(1.0f, &rec));
  tick(3);
  EXPECT_TRUE(rec.updates.empty());
  scene_->addChild(node.get());  // enters now, between frames
  tick();
  EXPECT_EQ(rec.updates.size(), 1u);
}

TEST_F(ActionTiming, SequenceCarriesLeftOverTimeIntoTheNextAction) {
  kite::Node* node = addNode();
  // If the move began afresh on the next frame, x would still be 0 after 0.6 s. The carry gives it
  // 0.1 of its 0.5 s, so 20 of 100. The third frame reaches 0.9 s and the fourth passes the full
  // second.
  node->runAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.5f, Vec2(100, 0))));
  tick(1, 0.3);
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
  tick(1, 0.3);  // 0.2 s of delay, 0.1 s of move
  EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
  tick(1, 0.3);
  tick(1, 0.3);  // 1.2 s: done, the extra time is dropped
  EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, InstantActionsReachedInOneFrameRunInOrder) {
  kite::Node* node = addNode();
  std::vector<std::pair<std::string, uint64_t>> calls;
  auto mark = [&](const char* name) {
    // frame() is read when the callback runs, not when it is created, so each entry tells in which
    // frame its action was reached.
    return CallFunc::create([&calls, name] { calls.emplace_back(name, frame()); });
  };
  // The zero delay between b and c must not cost a frame: a, b and c share the frame at 0.1 s, and
  // d follows one second later.
  node->runAction(Sequence::create(DelayTime::create(0.1f), mark("a"), mark("b"),
                                   DelayTime::create(0), mark("c"), DelayTime::create(1),
                                   mark("d")));
  tick(5);
  EXPECT_TRUE(calls.empty());
  tick();  // 6 frames = 0.1 s
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].first, "a");
  EXPECT_EQ(calls[1].first, "b");
  EXPECT_EQ(calls[2].first, "c");
  EXPECT_EQ(calls[0].second, calls[2].second);
  tick(60);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].first, "d");
}

TEST_F(ActionTiming, SequenceChildStopsBeforeTheNextStarts) {
  kite::Node* node = addNode();
  Probe::Record& a = newRecord();
  Probe::Record& b = newRecord();
  // 0.05 s is three frames, so the third completes a with almost nothing left over. b still starts
  // and gets its first update in that same frame, with a progress near 0.
  node->runAction(Sequence::create(Probe::create(0.05f, &a), Probe::create(0.05f, &b)));
  tick();
  EXPECT_EQ(a.events.front(), "start") << "the first child starts at the first step";
  EXPECT_TRUE(b.events.empty()) << "the second child starts only when reached";
  tick(2);  // 3 frames complete a; the left-over goes to b
  EXPECT_EQ(a.events.back(), "stop");
  ASSERT_EQ(b.events.size(), 2u);
  EXPECT_EQ(b.events[0], "start");
  EXPECT_NEAR(b.updates[0], 0.0, 1e-4);
}

TEST_F(ActionTiming, DelayZeroThenCallbackRunsAtTheNextStepNotInRunAction) {
  kite::Node* node = addNode();
  int fired = 0;
  node->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++fired; })));
  EXPECT_EQ(fired, 0);
  tick();
  EXPECT_EQ(fired, 1);
}

TEST_F(ActionTiming, ActionStartedDuringTheActionPhaseStepsNextFrame) {
  kite::Node* node = addNode();
  kite::Node* other = addNode();
  uint64_t startedIn = 0, firstStep = 0;
  node->runAction(CallFunc::create([&] {
    startedIn = frame();
    // The outer callback runs while actions are being stepped. An action added at that point is
    // held back until the next frame, even on another node.
    other->runAction(CallFunc::create([&] { firstStep = frame(); }));
  }));
  tick();
  EXPECT_NE(startedIn, 0u);
  EXPECT_EQ(firstStep, 0u);
  tick();
  EXPECT_EQ(firstStep, startedIn + 1);
}

enum class StopWay { ByTag, All, Cleanup, StopAction };

// The parameter interface adds the way of stopping to the shared fixture, so one test body runs
// once for each value.
class ActionStopping : public ActionFixture, public ::testing::WithParamInterface<StopWay> {};

TEST_P(ActionStopping, StopCallsStopHooksAndNeverFiresPendingCallbacks) {
  kite::RefPtr<kite::Node> node(addNode());  // outlives its removal
  Probe::Record& rec = newRecord();
  int fired = 0;
  kite::Action* seq =
      Sequence::create(Probe::create(1.0f, &rec), CallFunc::create([&] { ++fired; }));
  seq->setTag(7);
  node->runAction(seq);
  tick(30);
  // The lookup returns the very object passed to runAction, so the node runs that instance and not
  // a copy.
  ASSERT_EQ(node->getActionByTag(7), seq);
  // A value added to StopWay needs a case here and an entry in the suite below. Without a case
  // nothing is stopped and the checks after the switch fail.
  switch (GetParam()) {
    case StopWay::ByTag:
      node->stopActionByTag(7);
      break;
    case StopWay::All:
      node->stopAllActions();
      break;
    case StopWay::Cleanup:
      node->removeFromParentAndCleanup(true);
      break;
    case StopWay::StopAction:
      node->stopAction(seq);
      break;
  }
  EXPECT_EQ(countOf(rec.events, "stop"), 1);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(node->getActionByTag(7), nullptr);
  // The probe had half a second left, so 90 frames go well past the moment when the callback would
  // have fired.
  tick(90);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(countOf(rec.events, "stop"), 1);
  EXPECT_EQ(rec.updates.size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(Ways, ActionStopping,
                         ::testing::Values(StopWay::ByTag, StopWay::All, StopWay::Cleanup,
                                           StopWay::StopAction));

TEST_F(ActionTiming, RunningCountDropsInTheFrameEachActionEnds) {
  kite::Node* node = addNode();
  node->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
  node->runAction(DelayTime::create(1.0f));
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
  // One frame short of 0.5 s both actions still count; the 30th frame ends the move and the 60th
  // the delay.
  tick(29);
  EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
  tick();
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  tick(30);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, TagLookupFindsTheFirstAndStopByTagStopsOne) {
  kite::Node* node = addNode();
  auto* first = DelayTime::create(1);
  auto* second = DelayTime::create(1);
  first->setTag(3);
  second->setTag(3);
  node->runAction(first);
  node->runAction(second);
  // Tags need not be unique. The lookup follows start order, stopActionByTag takes one match and
  // stopAllActionsByTag takes what remains.
  EXPECT_EQ(node->getActionByTag(3), first);
  node->stopActionByTag(3);
  EXPECT_EQ(node->getActionByTag(3), second);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  node->stopAllActionsByTag(3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, CallbackMayStopAllActionsOfItsNodeMidSequence) {
  kite::Node* node = addNode();
  Probe::Record& side = newRecord();
  // This second action of the same node shows that a stop made inside the sequence also reaches
  // its neighbours.
  node->runAction(Probe::create(2.0f, &side));
  int later = 0;
  node->runAction(
      Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { node->stopAllActions(); }),
                       CallFunc::create([&] { ++later; }), MoveBy::create(1, Vec2(50, 0))));
  tick(6);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(side.events.back(), "stop");
  tick(60);
  // This callback was due in the same step as the stop, so a stopped sequence must not carry on to
  // its next child.
  EXPECT_EQ(later, 0);
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
}

TEST_F(ActionTiming, CallbackMayStopAndStartActionsOnOtherNodes) {
  kite::Node* a = addNode();
  kite::Node* b = addNode();
  Probe::Record& bRec = newRecord();
  int bNext = 0;
  a->runAction(CallFunc::create([&] {
    // The probe has been started but not stepped, so its record ends with a stop and holds no
    // update.
    b->stopAllActions();
    b->runAction(CallFunc::create([&] { ++bNext; }));
    a->runAction(MoveBy::create(0.1f, Vec2(6, 0)));
  }));
  b->runAction(Probe::create(1.0f, &bRec));
  tick();
  // a's action ran before b's in this frame: b's probe never stepped.
  EXPECT_TRUE(bRec.updates.empty());
  EXPECT_EQ(bRec.events.back(), "stop");
  EXPECT_EQ(bNext, 0);
  EXPECT_FLOAT_EQ(a->getPositionX(), 0);
  tick();
  EXPECT_EQ(bNext, 1);
  // The move takes six frames for 6 units, so its first step, one frame after its start, brings it
  // to 1.
  EXPECT_NEAR(a->getPositionX(), 1, 1e-4);
}

TEST_F(ActionTiming, CallbackMayRestartTheActionsOfItsOwnNode) {
  kite::Node* node = addNode();
  int rounds = 0;
  // The function refers to itself, the counter and the node by reference, so these locals have to
  // live until the last round has run.
  std::function<void()> again = [&] {
    ++rounds;
    // This stops the sequence whose callback is running. Its replacement waits for the next frame,
    // which gives one round a frame, and the third round starts nothing.
    node->stopAllActions();
    if (rounds < 3)
      node->runAction(Sequence::create(DelayTime::create(0), CallFunc::create(again)));
  };
  node->runAction(Sequence::create(DelayTime::create(0), CallFunc::create(again)));
  tick();
  EXPECT_EQ(rounds, 1);
  tick(5);
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, NodeRemovedInItsOwnCallbackStaysAliveUntilTheCallbackReturns) {
  kite::Node* node = kite::Node::create();
  scene_->addChild(node);  // the scene holds the only reference
  node->setTag(42);
  int tagSeen = 0, after = 0;
  node->runAction(Sequence::create(CallFunc::create([&] {
                                     // With the scene's reference gone, the node lives on only if
                                     // the running step holds it. The removal also stops the
                                     // sequence, which keeps after at 0.
                                     node->removeFromParent();
                                     tagSeen = node->getTag();  // must still be valid
                                     node->setPosition(1, 2);
                                   }),
                                   CallFunc::create([&] { ++after; })));
  tick();
  EXPECT_EQ(tagSeen, 42);
  EXPECT_EQ(after, 0);
  // From here on only the scene is asked, because the node may already be destroyed.
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
  tick(3);
  EXPECT_EQ(after, 0);
}

TEST_F(ActionTiming, RemoveSelfInASequenceEndsItAndReleasesTheNode) {
  kite::Node* node = kite::Node::create();
  scene_->addChild(node);
  int after = 0;
  node->runAction(Sequence::create(DelayTime::create(0.05f), kite::RemoveSelf::create(),
                                   CallFunc::create([&] { ++after; })));
  tick(3);
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
  tick(2);
  EXPECT_EQ(after, 0);
  // The node can no longer be asked for its count, so the total over all nodes shows that none of
  // its actions is left behind.
  EXPECT_EQ(kite::SceneManager::shared().getActionManager().totalActions(), 0u);
}

TEST_F(ActionTiming, PausedNodeHaltsItsActionsUntilResumed) {
  kite::Node* node = addNode();
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  tick(10);
  // Paused frames do not count as elapsed time: 10 of the 60 frames are done, and the 50 after the
  // resume complete the move.
  node->pause();
  tick(10);
  EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
  node->resume();
  tick(50);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
}

TEST_F(ActionTiming, SequenceCreationSkipsNullsAndLogsThem) {
  kite::LogCapture log;
  // The null in the middle is skipped with one log line, while the last one only ends the argument
  // list. The two delays add up to 3 s.
  auto* seq = Sequence::create(DelayTime::create(1), nullptr, DelayTime::create(2), nullptr);
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(seq->getActionCount(), 2u);
  EXPECT_FLOAT_EQ(seq->getDuration(), 3);
  EXPECT_EQ(log.lines().size(), 1u) << "the trailing end marker is not logged";
  // This stays below the line count because it logs as well. A list without a usable action yields
  // null, not an empty sequence.
  EXPECT_EQ(Sequence::create(std::vector<kite::FiniteTimeAction*>{nullptr}), nullptr);
  EXPECT_TRUE(log.contains("Sequence got no actions"));
}

}  // namespace
}  // namespace action_test
