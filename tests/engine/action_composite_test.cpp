// Spawn, Repeat, RepeatForever, and clone/reverse of composites.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "kite/Log.h"

namespace action_test {
namespace {

using kite::CallFunc;
using kite::DelayTime;
using kite::MoveBy;
using kite::Vec2;

// Actions run on a node of the live scene, the clock is stepped by hand, and position, recorded
// events or call counts are compared at chosen frames. An action started between ticks makes its
// first step in the next one, so n default ticks put it at n/60 s. Tests of carried time use 0.3 s
// ticks instead, so that one step crosses the end of an action and the surplus shows in the next.
// State builds up from tick to tick, so the checks depend on their order.
class ActionComposites : public ActionFixture {};

TEST_F(ActionComposites, SpawnLastsAsLongAsItsLongestAction) {
  kite::Node* node = addNode();
  Probe::Record& shortRec = newRecord();
  Probe::Record& longRec = newRecord();
  auto* spawn = kite::Spawn::create(Probe::create(0.25f, &shortRec), Probe::create(1, &longRec),
                                    MoveBy::create(0.5f, Vec2(50, 0)));
  EXPECT_FLOAT_EQ(spawn->getDuration(), 1);
  node->runAction(spawn);
  // Frame 15 is 0.25 s, the end of the short probe, so its stop has to come here and not wait for
  // the spawn's own end at frame 60.
  tick(15);
  EXPECT_EQ(shortRec.events.back(), "stop") << "the short one ends at its own time";
  EXPECT_EQ(longRec.events.back(), "update");
  tick(15);
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
  // This is frame 59 of 60. Checking one frame before and one frame after pins the spawn's end to
  // the long probe's last frame.
  tick(29);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  tick();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // The count catches a second stop: the short probe ended at 0.25 s and must not be stopped again
  // when the spawn ends.
  EXPECT_EQ(countOf(shortRec.events, "stop"), 1);
  EXPECT_EQ(countOf(longRec.events, "stop"), 1);
}

TEST_F(ActionComposites, SpawnInASequenceCarriesItsLeftOver) {
  kite::Node* node = addNode();
  int fired = 0;
  node->runAction(
      kite::Sequence::create(kite::Spawn::create(DelayTime::create(0.2f), DelayTime::create(0.5f)),
                             MoveBy::create(1, Vec2(100, 0)), CallFunc::create([&] { ++fired; })));
  // The first step ends at 0.3 s, inside the spawn. The second reaches 0.6 s, 0.1 s past the
  // spawn's end, and that surplus moves the node 0.1 * 100 = 10.
  tick(1, 0.3);
  tick(1, 0.3);  // 0.1 s into the move
  EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
  tick(3, 0.3);
  EXPECT_EQ(fired, 1);
}

TEST_F(ActionComposites, StoppingASpawnStopsOnlyItsRunningActions) {
  kite::Node* node = addNode();
  Probe::Record& a = newRecord();
  Probe::Record& b = newRecord();
  node->runAction(kite::Spawn::create(Probe::create(0.1f, &a), Probe::create(1, &b)));
  // Ten frames are about 0.17 s: a has ended at 0.1 s and b still runs. A stop passed on to both
  // would count 2 for a.
  tick(10);
  node->stopAllActions();
  EXPECT_EQ(countOf(a.events, "stop"), 1);
  EXPECT_EQ(countOf(b.events, "stop"), 1);
}

TEST_F(ActionComposites, RepeatRunsItsActionTimesCarryingLeftOverTime) {
  kite::Node* node = addNode();
  Probe::Record& rec = newRecord();
  // The probe of zero length starts and stops once a round, so its counts are the number of
  // finished rounds.
  node->runAction(kite::Repeat::create(
      kite::Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)), Probe::create(0, &rec)), 4));
  // The first round takes 0.25 s and the other 0.05 s goes into the second, giving x = 12. The
  // second round's probe is not reached yet, hence a single start.
  tick(1, 0.3);
  EXPECT_NEAR(node->getPositionX(), 10 + 0.05f / 0.25f * 10, 1e-3);
  EXPECT_EQ(countOf(rec.events, "start"), 1);
  // Four rounds end at 1.0 s. The 0.2 s beyond that is dropped and no fifth round begins, so x
  // stays at 40.
  tick(3, 0.3);  // 1.2 s
  EXPECT_NEAR(node->getPositionX(), 40, 1e-3);
  EXPECT_EQ(countOf(rec.events, "start"), 4);
  EXPECT_EQ(countOf(rec.events, "stop"), 4);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionComposites, RepeatOfAnInstantRunsEveryTimeInOneStep) {
  kite::Node* node = addNode();
  int fired = 0;
  node->runAction(kite::Repeat::create(CallFunc::create([&] { ++fired; }), 3));
  tick();
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionComposites, RepeatForeverOfZeroDurationRunsOnceAFrame) {
  kite::Node* node = addNode();
  int fired = 0;
  // A round of no length uses up no time, so carrying left-over time from round to round would
  // never leave the tick. One round a frame is the expected limit.
  node->runAction(kite::RepeatForever::create(
      kite::Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++fired; }))));
  tick();
  EXPECT_EQ(fired, 1);
  tick(4);
  EXPECT_EQ(fired, 5);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionComposites, RepeatForeverKeepsTimeAcrossRounds) {
  kite::Node* node = addNode();
  std::vector<uint64_t> frames;
  node->runAction(kite::RepeatForever::create(kite::Sequence::create(
      DelayTime::create(0.25f), CallFunc::create([&] { frames.push_back(frame()); }))));
  // first is the frame of the first step. Round i ends on step 15 * (i + 1), which is frame first
  // + 14 + 15 * i: 14, 29, 44 and 59 frames after first.
  const uint64_t first = frame() + 1;
  tick(60);
  ASSERT_EQ(frames.size(), 4u);
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], first + 14 + 15 * i) << i;
  node->stopAllActions();
  tick(30);
  EXPECT_EQ(frames.size(), 4u);
}

TEST_F(ActionComposites, RepeatForeverRotationIsNeverDone) {
  kite::Node* node = addNode();
  node->runAction(kite::RepeatForever::create(kite::RotateBy::create(1, 360)));
  // 150 frames are 2.5 turns. The angle is expected as 900, summed over the rounds and not wrapped
  // at 360.
  tick(150);
  EXPECT_NEAR(node->getRotation(), 360 * 2 + 180, 1e-2);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionComposites, CloneRunsIndependentlyOfTheOriginal) {
  kite::Node* a = addNode();
  kite::Node* b = addNode();
  auto* seq =
      kite::Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(0, 10)));
  a->runAction(seq);
  tick(30);
  // The clone is taken while the original is half way through, yet it begins at its own first
  // move. After 30 more frames a has finished both moves and b just the one along x.
  b->runAction(seq->clone());
  tick(30);
  EXPECT_NEAR(a->getPositionY(), 10, 1e-3);
  EXPECT_NEAR(b->getPositionX(), 10, 1e-3);
  EXPECT_NEAR(b->getPositionY(), 0, 1e-3);
}

TEST_F(ActionComposites, ReverseOfASequenceRetracesIt) {
  kite::Node* node = addNode();
  auto* go = kite::Sequence::create(MoveBy::create(0.5f, Vec2(30, 0)),
                                    kite::JumpBy::create(0.5f, Vec2(0, 20), 5, 1));
  // The reverse undoes the jump first and the move second, so y is back at 0 by frame 90 while x
  // returns in the last 30 frames.
  node->runAction(kite::Sequence::create(go, go->reverse()));
  tick(60);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 20, 1e-3);
  tick(30);
  EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
  tick(30);
  EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
}

TEST_F(ActionComposites, ReverseOfASpawnEndsTheShorterActionsTogether) {
  kite::Node* node = addNode();
  auto* spawn =
      kite::Spawn::create(MoveBy::create(1, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 10)));
  // The node is put where the forward spawn would have ended, so the reverse should bring it to
  // the origin.
  node->setPosition(100, 10);
  node->runAction(spawn->reverse());
  tick(30);
  EXPECT_NEAR(node->getPositionY(), 10, 1e-3) << "the short reverse waits its turn";
  tick(30);
  EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
}

TEST_F(ActionComposites, CreationFailuresAreNullWithALogLine) {
  // The capture has to exist before the failing calls, as their log lines are counted: one for
  // each of the five.
  kite::LogCapture log;
  EXPECT_EQ(kite::Repeat::create(nullptr, 3), nullptr);
  EXPECT_EQ(kite::RepeatForever::create(nullptr), nullptr);
  EXPECT_EQ(kite::Spawn::create(std::vector<kite::FiniteTimeAction*>{}), nullptr);
  EXPECT_EQ(kite::Blink::create(1, 0), nullptr);
  EXPECT_EQ(kite::Follow::create(nullptr), nullptr);
  EXPECT_EQ(log.lines().size(), 5u);
  // The MoveBy could be reversed, the MoveTo cannot. The whole reverse is then null, not a
  // sequence with a step left out.
  EXPECT_EQ(
      kite::Sequence::create(MoveBy::create(1, Vec2()), kite::MoveTo::create(1, Vec2()))->reverse(),
      nullptr);
  EXPECT_TRUE(log.contains("MoveTo has no reverse"));
}

}  // namespace
}  // namespace action_test
