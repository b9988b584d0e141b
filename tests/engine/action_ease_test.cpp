// Ease curves (tables at several t) and eased actions, including eases
// wrapped around sequences, spawns and repeats.
#include <gtest/gtest.h>

#include <functional>

#include "action_fixture.h"
#include "kite/Ease.h"
#include "kite/Log.h"

namespace action_test {
namespace {

using kite::Vec2;
namespace ease = kite::ease;

// Curves are checked first as plain functions of t, then through the actions that wrap them around
// another action. The wrapped actions mostly last 1 s, so frame n is progress n/60 and the
// expected position is the curve's value there times the offset. Composites under an ease get the
// curved progress and share it out among their children by duration, which is why call-backs and
// ends of children are checked at eased, not linear, times.
struct CurveCase {
  const char* name;
  std::function<float(float)> curve;
  float t;
  float expected;
};

TEST(EaseCurves, Table) {
  // The power curves can be worked by hand: in is t^rate and out is t^(1/rate), so out at 0.25
  // with rate 2 is 0.5. In-out is 0.5 * (2t)^rate below the middle and its mirror above: 0.25 with
  // rate 3 gives 0.5 * 0.125 = 0.0625. Back and elastic rows lie outside 0 to 1 on purpose. Bounce
  // out has one row for each of its four arcs, and bounce in at 0.5 is 1 - 0.765625.
  const CurveCase cases[] = {
      {"in 2", [](float t) { return ease::in(t, 2); }, 0.5f, 0.25f},
      {"in 3", [](float t) { return ease::in(t, 3); }, 0.5f, 0.125f},
      {"out 2", [](float t) { return ease::out(t, 2); }, 0.25f, 0.5f},
      {"in-out 2 low", [](float t) { return ease::inOut(t, 2); }, 0.25f, 0.125f},
      {"in-out 2 high", [](float t) { return ease::inOut(t, 2); }, 0.75f, 0.875f},
      {"in-out 3 low", [](float t) { return ease::inOut(t, 3); }, 0.25f, 0.0625f},
      {"sine in", ease::sineIn, 0.5f, 0.2928932f},
      {"sine out", ease::sineOut, 0.5f, 0.7071068f},
      {"sine in-out", ease::sineInOut, 0.25f, 0.1464466f},
      {"sine in-out mid", ease::sineInOut, 0.5f, 0.5f},
      {"exponential in", ease::exponentialIn, 0.5f, 0.03125f},
      {"exponential out", ease::exponentialOut, 0.5f, 0.96875f},
      {"back in", ease::backIn, 0.5f, -0.0876975f},
      {"back out", ease::backOut, 0.5f, 1.0876975f},
      {"elastic in", [](float t) { return ease::elasticIn(t, 0.3f); }, 0.9f, -0.25f},
      {"elastic out", [](float t) { return ease::elasticOut(t, 0.3f); }, 0.1f, 1.25f},
      {"bounce out 1st", ease::bounceOut, 0.2f, 0.3025f},
      {"bounce out 2nd", ease::bounceOut, 0.5f, 0.765625f},
      {"bounce out 3rd", ease::bounceOut, 0.8f, 0.94f},
      {"bounce out 4th", ease::bounceOut, 0.95f, 0.98453125f},
      {"bounce in", ease::bounceIn, 0.5f, 0.234375f},
  };
  for (const CurveCase& c : cases) EXPECT_NEAR(c.curve(c.t), c.expected, 1e-5) << c.name;
}

TEST(EaseCurves, EveryCurveMapsZeroToZeroAndOneToOneExactly) {
  const std::pair<const char*, std::function<float(float)>> curves[] = {
      {"in", [](float t) { return ease::in(t, 2.5f); }},
      {"out", [](float t) { return ease::out(t, 2.5f); }},
      {"in-out", [](float t) { return ease::inOut(t, 2.5f); }},
      {"sine in", ease::sineIn},
      {"sine out", ease::sineOut},
      {"sine in-out", ease::sineInOut},
      {"exponential in", ease::exponentialIn},
      {"exponential out", ease::exponentialOut},
      {"exponential in-out", ease::exponentialInOut},
      {"back in", ease::backIn},
      {"back out", ease::backOut},
      {"back in-out", ease::backInOut},
      {"elastic in", [](float t) { return ease::elasticIn(t); }},
      {"elastic out", [](float t) { return ease::elasticOut(t); }},
      {"elastic in-out", [](float t) { return ease::elasticInOut(t); }},
      {"bounce in", ease::bounceIn},
      {"bounce out", ease::bounceOut},
      {"bounce in-out", ease::bounceInOut},
  };
  // The value at 0 may be off by 1e-7, the value at 1 may not be off at all: a curve ending just
  // below 1 would leave an eased action short of its whole offset.
  for (const auto& c : curves) {
    EXPECT_NEAR(c.second(0), 0.f, 1e-7) << c.first;
    EXPECT_EQ(c.second(1), 1.f) << c.first;
  }
}

class EasedActions : public ActionFixture {};

TEST_F(EasedActions, EaseReshapesTheProgressOfItsAction) {
  // wrap puts the ease around the move it is given, and x is where the node should be after the
  // given number of frames. EaseOut with rate 2 at frame 15 has t = 0.25, curve value 0.5 and so x
  // = 50. Elastic out at frame 6 has t = 0.1 and x = 125, past the end of the move.
  struct Case {
    const char* name;
    std::function<kite::ActionInterval*(kite::ActionInterval*)> wrap;
    int frames;
    float x;
  } cases[] = {
      {"in", [](kite::ActionInterval* a) { return kite::EaseIn::create(a, 2); }, 30, 25},
      {"out", [](kite::ActionInterval* a) { return kite::EaseOut::create(a, 2); }, 15, 50},
      {"back in dips", [](kite::ActionInterval* a) { return kite::EaseBackIn::create(a); }, 30,
       -8.76975f},
      {"sine out", [](kite::ActionInterval* a) { return kite::EaseSineOut::create(a); }, 30,
       70.71068f},
      {"bounce out", [](kite::ActionInterval* a) { return kite::EaseBounceOut::create(a); }, 30,
       76.5625f},
      {"elastic out", [](kite::ActionInterval* a) { return kite::EaseElasticOut::create(a, 0.3f); },
       6, 125},
  };
  for (const Case& c : cases) {
    kite::Node* node = addNode();
    node->runAction(c.wrap(kite::MoveBy::create(1, Vec2(100, 0))));
    tick(c.frames);
    EXPECT_NEAR(node->getPositionX(), c.x, 2e-3) << c.name;
    // This runs the rest of the 60 frames. Curves that dipped below 0 or went past 100 must have
    // taken that back by the end.
    tick(60 - c.frames);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-4) << c.name;
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    node->removeFromParent();
  }
}

TEST_F(EasedActions, EaseForwardsStartAndStopToItsAction) {
  kite::Node* node = addNode();
  Probe::Record& rec = newRecord();
  node->runAction(kite::EaseIn::create(Probe::create(1, &rec), 2));
  // The start is passed on inside runAction, before any tick, so it is the one event recorded so
  // far.
  EXPECT_EQ(rec.events, std::vector<std::string>{"start"});
  // The ease must hand its action a last update of exactly 1 before the stop; the order shows in
  // stop being the last event.
  tick(60);
  EXPECT_EQ(rec.updates.back(), 1.0f);
  EXPECT_EQ(rec.events.back(), "stop");
  EXPECT_EQ(countOf(rec.events, "stop"), 1);
}

TEST_F(EasedActions, EaseOverASequenceMapsProgressToItsChildren) {
  kite::Node* node = addNode();
  int fired = 0;
  // The call-back takes no time and sits between two equal moves, so it is due when the eased
  // progress, not the elapsed time, reaches 0.5.
  node->runAction(
      kite::EaseIn::create(kite::Sequence::create(kite::MoveBy::create(0.5f, Vec2(100, 0)),
                                                  kite::CallFunc::create([&] { ++fired; }),
                                                  kite::MoveBy::create(0.5f, Vec2(0, 100))),
                           2));
  tick(30);  // eased 0.25: half of the first move
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
  EXPECT_EQ(fired, 0);
  // This stretch of 15 frames passes the call-back's point. The first move has to be completed to
  // 100 before the call-back fires, and the second gets (0.5625 - 0.5) / 0.5 = 0.125 of its way,
  // which is y = 12.5.
  tick(15);  // eased 0.5625: into the second move
  EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 12.5f, 1e-2);
  EXPECT_EQ(fired, 1);
  tick(15);
  EXPECT_NEAR(node->getPositionY(), 100, 1e-3);
  EXPECT_EQ(fired, 1);
}

TEST_F(EasedActions, StoppedEaseOverASequenceNeverFiresItsPendingCallback) {
  kite::Node* node = addNode();
  int fired = 0;
  Probe::Record& rec = newRecord();
  node->runAction(kite::EaseSineInOut::create(
      kite::Sequence::create(Probe::create(0.5f, &rec), kite::CallFunc::create([&] { ++fired; }))));
  tick(10);
  // Ten frames are a third of the probe's 30. The stop has to go down through the ease and the
  // sequence to the running probe without moving on to the call-back.
  node->stopAllActions();
  EXPECT_EQ(rec.events.back(), "stop");
  tick(60);
  EXPECT_EQ(fired, 0);
}

TEST_F(EasedActions, EaseOverSpawnAndRepeat) {
  kite::Node* a = addNode();
  // In-out with rate 2 maps 0.5 to 0.5, so at frame 30 the move is half done. The fade fills the
  // first half of the spawn and is therefore complete.
  a->runAction(kite::EaseInOut::create(
      kite::Spawn::create(kite::MoveBy::create(1, Vec2(100, 0)), kite::FadeOut::create(0.5f)), 2));
  kite::Node* b = addNode();
  // Rate 1 leaves progress unchanged. Frame 45 is 0.75 of two rounds, that is 1.5 rounds of 10
  // each.
  b->runAction(
      kite::EaseIn::create(kite::Repeat::create(kite::MoveBy::create(0.5f, Vec2(10, 0)), 2), 1));
  tick(30);
  EXPECT_NEAR(a->getPositionX(), 50, 1e-3);
  EXPECT_EQ(a->getOpacity(), 0) << "the shorter action is done at its own end";
  tick(15);
  EXPECT_NEAR(b->getPositionX(), 15, 1e-3);
  tick(15);
  EXPECT_NEAR(a->getPositionX(), 100, 1e-3);
  EXPECT_NEAR(b->getPositionX(), 20, 1e-3);
}

TEST_F(EasedActions, ReverseOfAnEaseRunsTheReversedActionWithTheMirroredCurve) {
  kite::Node* node = addNode();
  node->setPositionX(100);
  kite::ActionInterval* back =
      kite::EaseIn::create(kite::MoveBy::create(1, Vec2(100, 0)), 2)->reverse();
  // A null here has to end the test, since the action is run on the next line.
  ASSERT_NE(back, nullptr);
  node->runAction(back);
  // Half way is where the rates differ: an unchanged rate of 2 would leave the node at 75, the
  // inverted rate puts it near 29.29.
  tick(30);  // rate 1/2: sqrt(0.5) of the way back
  EXPECT_NEAR(node->getPositionX(), 100 - 70.71068f, 1e-3);
  // The sine eases take no rate to invert, so the reverse has to be of the opposite class. The
  // pointer cast gives null for any other type.
  EXPECT_NE(dynamic_cast<kite::EaseSineOut*>(
                kite::EaseSineIn::create(kite::MoveBy::create(1, Vec2(1, 0)))->reverse()),
            nullptr);
  kite::LogCapture log;
  // An ease can be reversed only if the action inside it can. MoveTo has no reverse, so the null
  // is passed up instead of being wrapped.
  EXPECT_EQ(kite::EaseIn::create(kite::MoveTo::create(1, Vec2()), 2)->reverse(), nullptr);
  EXPECT_FALSE(log.lines().empty());
  EXPECT_EQ(kite::EaseIn::create(nullptr, 2), nullptr);
}

}  // namespace
}  // namespace action_test
