// Chains of actions halt while their node is paused or off the scene: a
// call-back that pauses or detaches the node stops the chain for the rest of
// the frame (its left-over time is dropped) and the chain goes on with its
// next action in the first frame the node runs again; a removal with cleanup
// ends it for good.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "action_fixture.h"

namespace action_test {
namespace {

using kite::CallFunc;
using kite::DelayTime;
using kite::FiniteTimeAction;
using kite::Node;
using kite::RefPtr;
using kite::Repeat;
using kite::RepeatForever;
using kite::Sequence;
using kite::Spawn;
using kite::Vec2;

// Tables of chain shapes and of ways to halt a node are crossed, so that each shape meets each
// halt. A chain is built from a call-back that takes the node out of play and a probe whose
// recorded updates show whether anything ran after it. The usual course is to run the chain, tick,
// check that the probe got nothing, bring the node back, tick once and check for a single step of
// one full frame. Further tests cover removal for good, a change of parent inside the call-back,
// and chains that end with the halt.
class ActionHalt : public ActionFixture {};

// Half a second is 30 frames, so one full frame moves the probe's progress by 1/30, or about
// 0.033, and the probe is far from its end in the frames where its updates are counted.
constexpr float kProbeSeconds = 0.5f;

// A chain built around `halt` (the call-back that pauses or detaches the
// node) and `probe` (the action that must wait for the node).
struct Chain {
  const char* name;
  // Each call builds a new chain for its own node. A chain may ignore its probe, as the shapes in
  // the last test do, which are given null for it.
  std::function<FiniteTimeAction*(FiniteTimeAction* halt, FiniteTimeAction* probe)> make;
};

const std::vector<Chain>& chains() {
  static const std::vector<Chain> list = {
      {"sequence", [](auto* halt, auto* probe) { return Sequence::create(halt, probe); }},
      {"sequence after a delay",  // the delay ends mid-frame: its left-over is dropped
       [](auto* halt, auto* probe) {
         // The delay takes 0.01 s of a 0.0167 s frame, so about 0.0067 s is left when the
         // call-back runs. That remainder would reach the probe if it were not dropped.
         return Sequence::create(DelayTime::create(0.01f), halt, probe);
       }},
      {"spawn", [](auto* halt, auto* probe) { return Spawn::create(halt, probe); }},
      {"repeat",
       [](auto* halt, auto* probe) { return Repeat::create(Sequence::create(halt, probe), 3); }},
      {"repeat forever",
       [](auto* halt, auto* probe) {
         return RepeatForever::create(Sequence::create(halt, probe));
       }},
      {"nested",
       [](auto* halt, auto* probe) {
         // The call-back sits two levels below the sequence that holds the probe. The outer
         // sequence has to notice the halt too, not just the Repeat directly around the call-back.
         return Sequence::create(Spawn::create(DelayTime::create(0), Repeat::create(halt, 1)),
                                 probe);
       }},
  };
  return list;
}

// How the call-back takes the node out of play, and how the test brings it
// back.
struct Halt {
  const char* name;
  std::function<void(Node*)> apply;
  // The scene is passed in for the removal case, which has to add the node again; resuming does
  // not need it.
  std::function<void(Node* node, Node* scene)> undo;
};

const std::vector<Halt>& halts() {
  // The list is static because the test's call-back captures its entry by reference and runs
  // later, from inside a tick.
  static const std::vector<Halt> list = {
      {"pause", [](Node* n) { n->pause(); }, [](Node* n, Node*) { n->resume(); }},
      {"removal without cleanup", [](Node* n) { n->removeFromParentAndCleanup(false); },
       [](Node* n, Node* scene) { scene->addChild(n); }},
  };
  return list;
}

TEST_F(ActionHalt, ChainWaitsForItsNodeAndGoesOnWithTheNextAction) {
  for (const Halt& halt : halts()) {
    for (const Chain& chain : chains()) {
      SCOPED_TRACE(std::string(halt.name) + " in a " + chain.name);
      // Removal drops the parent's hold on the node, and the test still reads it and adds it back
      // afterwards, so it keeps a counted reference of its own.
      RefPtr<Node> node(addNode());
      Probe::Record& rec = newRecord();
      // The call-back gets a plain pointer: a counted reference inside the node's own action would
      // keep the node alive for as long as that action exists.
      Node* raw = node.get();
      node->runAction(chain.make(CallFunc::create([&halt, raw] { halt.apply(raw); }),
                                 Probe::create(kProbeSeconds, &rec)));
      // The first tick runs the call-back. The second would expose a chain that skips the rest of
      // the halted frame but steps again in the next.
      tick(2);
      EXPECT_FALSE(node->isActive());
      EXPECT_TRUE(rec.updates.empty()) << "the action after the call-back ran in its frame";
      tick(10);
      EXPECT_TRUE(rec.updates.empty()) << "the chain stepped while its node was out of play";
      // A halted chain still counts as running, which tells waiting apart from having ended.
      EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

      halt.undo(node.get(), scene_);
      tick();
      EXPECT_EQ(rec.updates.size(), 1u) << "the chain did not go on";
      // A full frame of the run it resumed in, nothing of the halted frame.
      if (rec.updates.size() == 1) {
        // The expected value is about 0.033. In the chain with the delay, a kept left-over would
        // give (0.0167 + 0.0067) / 0.5, about 0.047. The size is tested first so that a missing
        // update fails without an index out of range.
        EXPECT_NEAR(rec.updates[0], kDt / kProbeSeconds, 1e-5);
      }
      node->stopAllActions();
      node->removeFromParentAndCleanup(true);
    }
  }
}

TEST_F(ActionHalt, RemovalWithCleanupEndsTheChainForGood) {
  for (const Chain& chain : chains()) {
    SCOPED_TRACE(chain.name);
    RefPtr<Node> node(addNode());
    Probe::Record& rec = newRecord();
    Node* raw = node.get();
    node->runAction(chain.make(CallFunc::create([raw] { raw->removeFromParentAndCleanup(true); }),
                               Probe::create(kProbeSeconds, &rec)));
    tick();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Adding the node again would wake a chain that was merely waiting. The 60 ticks are twice the
    // probe's length, ample for it to show.
    scene_->addChild(node.get());
    tick(60);
    EXPECT_TRUE(rec.updates.empty());
    // The counts are compared with each other because a spawn may have started its probe by the
    // time of the removal, while a sequence may not have reached it.
    EXPECT_EQ(countOf(rec.events, "start"), countOf(rec.events, "stop"))
        << "a started action was not stopped";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->removeFromParentAndCleanup(true);
  }
}

// The node is back in the scene by the time the call-back returns, so looking at whether it is
// active afterwards would miss the halt. The chain has to notice that the node left in between.
TEST_F(ActionHalt, CallBackThatMovesItsNodeToAnotherParentHaltsTheChainForTheFrame) {
  Node* holder = addNode();
  for (const Chain& chain : chains()) {
    SCOPED_TRACE(chain.name);
    Node* node = addNode();
    Probe::Record& rec = newRecord();
    node->runAction(chain.make(CallFunc::create([node, holder] {
                                 // Between the removal and the new addChild no parent holds the
                                 // node, so this reference keeps it alive across the gap.
                                 RefPtr<Node> keep(node);
                                 node->removeFromParentAndCleanup(false);
                                 holder->addChild(node);
                               }),
                               Probe::create(kProbeSeconds, &rec)));
    tick();
    // Without the change of parent the checks below would prove nothing, so the test ends here if
    // it failed.
    ASSERT_EQ(node->getParent(), holder);
    EXPECT_TRUE(rec.updates.empty()) << "the chain ran on in the frame its node re-entered";
    tick();
    EXPECT_EQ(rec.updates.size(), 1u);
    if (rec.updates.size() == 1) {
      EXPECT_NEAR(rec.updates[0], kDt / kProbeSeconds, 1e-5);
    }
    node->removeFromParentAndCleanup(true);
  }
}

TEST_F(ActionHalt, InstantActionsAfterAPausingCallBackWaitForTheResume) {
  Node* node = addNode();
  std::vector<std::pair<std::string, uint64_t>> calls;
  // Makes a call-back that notes its name and frame and then pauses the node if asked. calls is
  // captured by reference and outlives the ticks that use it; name and pause are copied because
  // mark's parameters are gone by then.
  auto mark = [&](const char* name, bool pause) {
    return CallFunc::create([&calls, node, name, pause] {
      calls.emplace_back(name, frame());
      if (pause) node->pause();
    });
  };
  // None of the three takes any time, so without the halt all of them would run in the first tick.
  node->runAction(Sequence::create(mark("a", true), mark("b", false), mark("c", false)));
  tick(3);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "a");
  node->resume();
  tick();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].first, "b");
  EXPECT_EQ(calls[2].first, "c");
  EXPECT_EQ(calls[1].second, frame());
  EXPECT_EQ(calls[2].second, frame());
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionHalt, RepeatedPausingCallBackRunsOnceForEachResume) {
  Node* node = addNode();
  int fired = 0;
  node->runAction(Repeat::create(CallFunc::create([&] {
                                   ++fired;
                                   node->pause();
                                 }),
                                 3));
  tick(2);
  EXPECT_EQ(fired, 1);
  // Of the two ticks after each resume, the first runs the next call and the second shows that no
  // other follows while the node is paused again.
  for (int expected = 2; expected <= 3; ++expected) {
    node->resume();
    tick(2);
    EXPECT_EQ(fired, expected);
  }
  // The third call pauses the node as well, but it is the last round, so the repeat is finished
  // and no resume is needed to end it.
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionHalt, MoveAfterAPauseStartsWhereTheNodeIsWhenItRunsAgain) {
  Node* node = addNode();
  node->runAction(Sequence::create(CallFunc::create([node] { node->pause(); }),
                                   kite::MoveTo::create(1, Vec2(60, 0))));
  tick(5);
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
  node->setPositionX(30);  // moved by the game while paused
  node->resume();
  // The move takes its start from the node at 30, not from where the pause began: half of the way
  // from 30 to 60 is 45.
  tick(30);
  EXPECT_NEAR(node->getPositionX(), 45, 1e-3);
  tick(30);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
}

TEST_F(ActionHalt, ChainWhoseLastCallBackPausesEndsInThatFrame) {
  // These shapes have nothing after the call-back. The 0.05 s delay is three frames long, which is
  // why the test ticks three times.
  const std::vector<Chain> lastStep = {
      {"sequence",
       [](auto* halt, auto*) { return Sequence::create(DelayTime::create(0.05f), halt); }},
      {"spawn", [](auto* halt, auto*) { return Spawn::create(DelayTime::create(0), halt); }},
      {"repeat", [](auto* halt, auto*) { return Repeat::create(halt, 1); }},
  };
  for (const Chain& chain : lastStep) {
    SCOPED_TRACE(chain.name);
    Node* node = addNode();
    node->runAction(chain.make(CallFunc::create([node] { node->pause(); }), nullptr));
    tick(3);
    EXPECT_TRUE(node->isPaused());
    // The node stays paused, so no later frame could clear the chain away; it has to be taken off
    // in the frame it ends.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "the ended chain is still counted";
  }
}

}  // namespace
}  // namespace action_test
