// Timelines of scene files: keyframe values and easing at given times, the
// stepped properties, call-back keyframes, chaining, the completion
// call-back, speed, tweening, the file's values coming back, nested files'
// managers, and bad timeline entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Harness.h"
#include "kite/Actions.h"
#include "kite/AnimationManager.h"
#include "kite/AnimationSequenceAction.h"
#include "kite/Ease.h"
#include "kite/Image.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "kite/SceneReader.h"
#include "kite/Sprite.h"
#include "kite/SpriteFrameCache.h"
#include "kite/TextureCache.h"

namespace {

using kite::AnimationManager;
using kite::Color3B;
using kite::Node;
using kite::Vec2;

// An owner that resolves call-back names to recorders.
class Owner : public kite::Node, public kite::SceneFileCallbackResolver {
 public:
  static Owner* create() { return kite::create<Owner>(); }
  // An empty function is how a resolver says it has no handler for a name; the reader then logs
  // the call-back as not resolved. Other names get a recorder that notes name, frame and sender.
  std::function<void(Node*)> onResolveCallback(kite::Object* target,
                                               const std::string& name) override {
    EXPECT_EQ(target, this);
    if (name == "unknown") return {};
    return [this, name](Node* sender) {
      // The frame is counted from startFrame, so "half@30" means thirty frames after load()
      // returned. That matches timeline time only if the sequence is started in the same frame as
      // the load.
      calls.push_back(name + "@" +
                      std::to_string(kite::SceneManager::shared().getFrameNumber() - startFrame));
      senders.push_back(sender);
    };
  }
  std::vector<std::string> calls;
  std::vector<Node*> senders;
  uint64_t startFrame = 0;
};

// Runs scene files inside a live scene: SetUp() starts an empty scene, load() writes a file, reads
// it and hangs its root into that scene, and the tests advance time with h.step(). The expected
// values take a step as 1/60 s, so 15 steps are 0.25 s. root, node and manager are plain pointers
// into the file loaded last.
class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = kite::Scene::create();
    h.runScene(scene);
    owner = Owner::create();
  }
  // Both caches are shared by the whole process, so a frame or texture left behind could answer a
  // lookup in a later test that expects its own files to be read.
  void TearDown() override {
    kite::SpriteFrameCache::shared().removeSpriteFrames();
    kite::TextureCache::shared().removeAllTextures();
  }

  // Reads a file whose root holds one node "n" (plus `extraNodes`) and
  // whose sequences are `sequences`; adds the root to the running scene.
  Node* load(const std::string& sequences, const std::string& extraNodes = "") {
    // The raw string is cut to splice in the extra nodes and the sequences, so a non-empty
    // extraNodes has to begin with a comma. Rotation 7 and opacity 200 differ from the numbers in
    // the tracks, which lets a test tell a file value that came back from an animated one.
    const std::string json = R"({"root": {"kind": "node", "id": "root", "children": [
        {"kind": "node", "id": "n", "position": [1, 2], "rotation": 7, "opacity": 200,
         "color": "#0A0B0C", "scale": [1, 1]})" +
                             extraNodes + R"(]}, "sequences": )" + sequences + "}";
    h.writeResource("t.scene", json);
    root = reader->read("t", owner.get());
    // On failure root is null, but node and manager still point into the file loaded before, so
    // callers wrap load() in ASSERT_TRUE and go no further.
    if (!root) return nullptr;
    // Joining the running scene is what starts an auto-play sequence, so such a sequence is
    // already running, with its start values shown, when load() returns.
    scene->addChild(root);
    node = root->getChildren().at(0);
    manager = dynamic_cast<AnimationManager*>(root->getUserObject());
    owner->startFrame = kite::SceneManager::shared().getFrameNumber();
    return root;
  }

  testing_support::Harness h;
  kite::Scene* scene = nullptr;
  kite::RefPtr<Owner> owner;
  kite::RefPtr<kite::SceneReader> reader =
      kite::SceneReader::create(kite::NodeLoaderLibrary::newDefault());
  Node* root = nullptr;
  Node* node = nullptr;
  AnimationManager* manager = nullptr;
};

// One second from (0, 0) to (120, -60): each step at normal speed adds 2 to x and takes 1 from y,
// so 15 steps give (30, -15).
constexpr const char* kMove = R"([{"name": "move", "duration": 1, "tracks": [
    {"node": "n", "property": "position", "keyframes": [
      {"time": 0, "value": [0, 0]}, {"time": 1, "value": [120, -60]}]}]}])";

TEST_F(TimelineTest, KeyframesAreInterpolatedAtTheFramesTime) {
  ASSERT_TRUE(load(kMove));
  EXPECT_EQ(node->getPosition(), Vec2(1, 2));  // nothing runs by itself
  manager->runAnimationsForSequenceNamed("move");
  EXPECT_EQ(manager->getRunningSequenceName(), "move");
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));  // the start values at once
  h.step(15);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  EXPECT_NEAR(node->getPositionY(), -15, 1e-3);
  // 15 + 45 steps make the full second. The end is compared exactly, since the last keyframe's own
  // value must be on the node, and the name is empty because nothing is chained.
  h.step(45);
  EXPECT_EQ(node->getPosition(), Vec2(120, -60));
  EXPECT_EQ(manager->getRunningSequenceName(), "");
  EXPECT_EQ(manager->getSequenceDuration("move"), 1);
}

TEST_F(TimelineTest, EachPropertyTakesItsKeyframes) {
  kite::Image image;
  // The image is 4 x 4 and the cached frame "small" covers 2 x 2 of it, so the sprite's content
  // size tells which is showing. The track names one by file and the other by cache name, which
  // covers both lookups.
  image.initWithSize(4, 4, kite::Color4B(1, 2, 3, 255));
  ASSERT_TRUE(image.saveToPng(h.resourceDir() + "f.png"));
  kite::SpriteFrameCache::shared().addSpriteFrame(
      kite::SpriteFrame::create("f.png", kite::Rect(0, 0, 2, 2)), "small");
  ASSERT_TRUE(load(R"([{"name": "all", "duration": 1, "tracks": [
      {"node": "n", "property": "scale", "keyframes": [{"time": 0, "value": 1}, {"time": 1, "value": [3, -1]}]},
      {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]},
      {"node": "n", "property": "opacity", "keyframes": [{"time": 0, "value": 255}, {"time": 1, "value": 55}]},
      {"node": "n", "property": "color", "keyframes": [{"time": 0, "value": "#000000"}, {"time": 1, "value": "#C86400"}]},
      {"node": "n", "property": "visible", "keyframes": [{"time": 0, "value": true}, {"time": 0.75, "value": false}]},
      {"node": "s", "property": "spriteFrame", "keyframes": [{"time": 0, "value": "f.png"}, {"time": 0.5, "value": "small"}]}
      ]}])",
                   R"(, {"kind": "sprite", "id": "s"})"));
  auto* sprite = dynamic_cast<kite::Sprite*>(root->getChildren().at(1));
  manager->runAnimationsForSequenceNamed("all");
  EXPECT_EQ(sprite->getContentSize(), kite::Size(4, 4));
  h.step(30);  // t = 0.5
  // A single number as scale counts for both axes, so x goes from 1 to 3 and y from 1 to -1;
  // halfway that is 2 and 0.
  EXPECT_NEAR(node->getScaleX(), 2, 1e-4);
  EXPECT_NEAR(node->getScaleY(), 0, 1e-4);
  EXPECT_NEAR(node->getRotation(), 45, 1e-3);
  EXPECT_EQ(node->getOpacity(), 155);
  EXPECT_EQ(node->getColor(), Color3B(100, 50, 0));
  EXPECT_TRUE(node->isVisible());
  EXPECT_EQ(sprite->getContentSize(), kite::Size(2, 2));
  h.step(15);  // t = 0.75: visible switches, never blends
  EXPECT_FALSE(node->isVisible());
  h.step(15);
  EXPECT_EQ(node->getOpacity(), 55);
  EXPECT_EQ(node->getColor(), Color3B(200, 100, 0));
}

// One easing as the file spells it. extra is pasted as raw JSON behind the easing's name, so a
// non-empty one brings its own leading comma.
struct EasingCase {
  const char* easing;
  const char* extra;  // rate or period
  float expected;     // value at half time of a 0 -> 100 segment
};

// The easing sits on the keyframe at 1 s, so it must shape the stretch from there to 2 s. Most
// expected values come from kite::ease itself: what is checked is that a name reaches the right
// function with its rate or period, not the shape of the curve.
TEST_F(TimelineTest, KeyframeEasingShapesTheSegmentThatStartsThere) {
  // instant holds the starting value until the next keyframe, hence 0 at half time; inOut gives 50
  // there because its two halves mirror each other.
  const EasingCase cases[] = {
      {"linear", "", 50},
      {"instant", "", 0},
      {"in", R"(, "rate": 3)", 100 * kite::ease::in(0.5f, 3)},
      {"out", R"(, "rate": 2)", 100 * kite::ease::out(0.5f, 2)},
      {"inOut", R"(, "rate": 2)", 50},
      {"sineIn", "", 100 * kite::ease::sineIn(0.5f)},
      {"sineOut", "", 100 * kite::ease::sineOut(0.5f)},
      {"exponentialIn", "", 100 * kite::ease::exponentialIn(0.5f)},
      {"backIn", "", 100 * kite::ease::backIn(0.5f)},
      {"backOut", "", 100 * kite::ease::backOut(0.5f)},
      {"bounceOut", "", 100 * kite::ease::bounceOut(0.5f)},
      {"elasticOut", R"(, "period": 0.4)", 100 * kite::ease::elasticOut(0.5f, 0.4f)},
  };
  for (const EasingCase& c : cases) {
    SCOPED_TRACE(c.easing);
    // Keeps only one loaded file in the scene. root must not be used between this line and load(),
    // which replaces it, as the scene may have been its last owner.
    if (root) root->removeFromParent();
    ASSERT_TRUE(load(std::string(R"([{"name": "e", "duration": 2, "tracks": [
        {"node": "n", "property": "rotation", "keyframes": [
          {"time": 0, "value": 0}, {"time": 1, "value": 0, "easing": ")") +
                     c.easing + "\"" + c.extra + R"(}, {"time": 2, "value": 100}]}]}])"));
    manager->runAnimationsForSequenceNamed("e");
    h.step(90);  // 1.5 s: halfway through the eased segment
    EXPECT_NEAR(node->getRotation(), c.expected, 1e-3);
  }
}

// The call-backs are listed out of time order and must still fire by time: 0.5 s is step 30, and 1
// s is step 60, on which the sequence also ends. Those without a target go to the owner, and the
// unresolved one stops neither the load nor the others.
TEST_F(TimelineTest, CallbackKeyframesFireOnTheirFrameWithTheRoot) {
  ASSERT_TRUE(load(R"([{"name": "c", "duration": 1, "callbacks": [
      {"time": 0.5, "name": "half"}, {"time": 0, "name": "start"},
      {"time": 1, "name": "end", "target": "owner"}, {"time": 0.2, "name": "unknown"}]}])"));
  EXPECT_TRUE(h.log().contains("t.scene: sequence 'c'/callbacks(unknown): call-back not resolved"));
  manager->runAnimationsForSequenceNamed("c");
  EXPECT_TRUE(owner->calls.empty());  // a time-0 call-back waits for the next step
  h.step(60);
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"start@1", "half@30", "end@60"}));
  for (Node* sender : owner->senders) EXPECT_EQ(sender, root);
}

class RootResolver : public kite::Node, public kite::SceneFileCallbackResolver {
 public:
  std::function<void(Node*)> onResolveCallback(kite::Object*, const std::string& name) override {
    return [this, name](Node*) { heard.push_back(name); };
  }
  std::vector<std::string> heard;
};

class RootResolverLoader : public kite::NodeLoader {
 public:
  Node* createNode(Node*, kite::SceneReader*) override { return kite::create<RootResolver>(); }
};

TEST_F(TimelineTest, CallbacksCanTargetTheRoot) {
  reader->getLoaderLibrary()->registerLoader("Resolver", kite::create<RootResolverLoader>());
  h.writeResource("r.scene", R"({"root": {"kind": "node", "class": "Resolver"},
      "sequences": [{"name": "go", "duration": 0.1, "autoPlay": true,
                     "callbacks": [{"time": 0.1, "name": "ping", "target": "root"}]}]})");
  // Read without an owner, so only the root can resolve "ping". This goes round load(), so the
  // fixture's root, node and manager stay null.
  Node* r = reader->read("r");
  ASSERT_TRUE(r);
  scene->addChild(r);
  h.step(6);
  EXPECT_EQ(dynamic_cast<RootResolver*>(r)->heard, (std::vector<std::string>{"ping"}));
}

// intro lasts 30 steps and hands over to loop, which lasts 15 and names itself as next; a round
// that repeats is reported as completed too.
TEST_F(TimelineTest, TheAutoPlaySequenceStartsWhenTheRootRunsAndChainsIntoNext) {
  std::vector<std::string> completed;
  ASSERT_TRUE(load(R"([
      {"name": "intro", "duration": 0.5, "autoPlay": true, "next": "loop", "tracks": [
        {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 0}, {"time": 0.5, "value": 50}]}]},
      {"name": "loop", "duration": 0.25, "next": "loop", "tracks": [
        {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 100}, {"time": 0.25, "value": 200}]}]}])"));
  manager->setAnimationCompletedCallback(
      [&](const std::string& name) { completed.push_back(name); });
  EXPECT_EQ(manager->getAutoPlaySequenceName(), "intro");
  EXPECT_EQ(manager->getRunningSequenceName(), "intro");
  EXPECT_EQ(node->getRotation(), 0);
  h.step(30);
  EXPECT_EQ(completed, (std::vector<std::string>{"intro"}));
  EXPECT_EQ(manager->getRunningSequenceName(), "loop");
  EXPECT_NEAR(node->getRotation(), 100, 1e-3);  // the next sequence's start, in the same frame
  h.step(15);
  // Two completions: intro after 30 steps and loop after 15 more. Seven steps later loop is 7/15
  // through its second round, which puts the rotation near 146.7.
  EXPECT_EQ(completed.size(), 2u);
  EXPECT_EQ(manager->getRunningSequenceName(), "loop");
  h.step(7);
  EXPECT_NEAR(node->getRotation(), 100 + 100 * 7 / 15.f, 1e-3);
}

// A round of 0.11 s takes 6.6 steps. If the unused part of a step were dropped, each round would
// take 7 whole steps and 66 steps would hold only 9 of them; carried over, they hold 10. The
// sequence has no tracks, so its duration alone drives it.
TEST_F(TimelineTest, ALoopingSequenceCarriesItsLeftOverTimeAndDoesNotDrift) {
  ASSERT_TRUE(load(R"([{"name": "tick", "duration": 0.11, "next": "tick", "autoPlay": true}])"));
  int completions = 0;
  manager->setAnimationCompletedCallback([&](const std::string&) { ++completions; });
  h.step(66);  // 1.1 s: ten cycles of 0.11 s, which is not a whole number of frames
  EXPECT_EQ(completions, 10);
}

// a would chain into b, but the hook starts c from inside the completion. The chain must give way,
// or b would replace the sequence just chosen.
TEST_F(TimelineTest, ACompletionHookThatStartsASequenceReplacesTheChain) {
  ASSERT_TRUE(load(R"([{"name": "a", "duration": 0.1, "next": "b"},
                       {"name": "b", "duration": 1}, {"name": "c", "duration": 1}])"));
  struct Delegate : kite::AnimationManagerDelegate {
    void completedAnimationSequenceNamed(const std::string& name) override {
      heard.push_back(name);
      if (name == "a") manager->runAnimationsForSequenceNamed("c");
    }
    AnimationManager* manager = nullptr;
    std::vector<std::string> heard;
  } delegate;
  delegate.manager = manager;
  manager->setDelegate(&delegate);
  manager->runAnimationsForSequenceNamed("a");
  h.step(6);
  EXPECT_EQ(delegate.heard, (std::vector<std::string>{"a"}));
  EXPECT_EQ(manager->getRunningSequenceName(), "c");
  // The delegate is a local object and the manager outlives it, so the pointer is taken back
  // before the function ends.
  manager->setDelegate(nullptr);
}

// Speed multiplies the time of each step: at 2, 15 steps cover 0.5 s and x is 60. After the freeze
// another 15 reach the end.
TEST_F(TimelineTest, TheSpeedFactorScalesTimelineTime) {
  ASSERT_TRUE(load(kMove));
  manager->setSpeed(2);
  manager->runAnimationsForSequenceNamed("move");
  h.step(15);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
  manager->setSpeed(0);  // frozen
  h.step(10);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
  manager->setSpeed(-1);
  EXPECT_EQ(manager->getSpeed(), 0);
  manager->setSpeed(2);
  h.step(15);
  EXPECT_EQ(node->getPosition(), Vec2(120, -60));
  EXPECT_EQ(manager->getRunningSequenceName(), "");
}

// The tween goes before the sequence and doesn't overlap it: 0.5 s from where the node is to the
// first keyframe, then the full second. So x falls from 40 to 20 and 0, then climbs to 60 and 120,
// 90 steps in all.
TEST_F(TimelineTest, ATweenBlendsFromWhatTheNodeShowsIntoTheSequence) {
  ASSERT_TRUE(load(kMove));
  node->setPosition(40, 40);
  manager->runAnimationsForSequenceNamedTweenDuration("move", 0.5);
  EXPECT_EQ(node->getPosition(), Vec2(40, 40));  // no jump
  h.step(15);
  EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
  h.step(15);
  EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
  h.step(30);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
  h.step(30);
  EXPECT_EQ(node->getPosition(), Vec2(120, -60));
}

// The two sequences animate different properties, so each start must undo what the other left:
// rotation is back at 7 at once, without a step, and opacity is back at 200 when spin starts
// again.
TEST_F(TimelineTest, PropertiesASequenceDoesNotAnimateReturnToTheFilesValues) {
  ASSERT_TRUE(load(R"([
      {"name": "spin", "duration": 1, "tracks": [
        {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 0}, {"time": 1, "value": 360}]}]},
      {"name": "stop", "duration": 1, "tracks": [
        {"node": "n", "property": "opacity", "keyframes": [{"time": 0, "value": 10}]}]}])"));
  manager->runAnimationsForSequenceNamed("spin");
  h.step(30);
  EXPECT_NEAR(node->getRotation(), 180, 1e-3);
  manager->runAnimationsForSequenceNamed("stop");
  EXPECT_EQ(node->getRotation(), 7);  // the file's rotation
  EXPECT_EQ(node->getOpacity(), 10);
  h.step(30);
  EXPECT_EQ(node->getRotation(), 7);  // the spin track stopped
  manager->runAnimationsForSequenceNamed("spin");
  EXPECT_EQ(node->getOpacity(), 200);
}

TEST_F(TimelineTest, AnUnknownSequenceLogsAndChangesNothing) {
  ASSERT_TRUE(load(kMove));
  manager->runAnimationsForSequenceNamed("move");
  h.step(30);
  manager->runAnimationsForSequenceNamed("jump");
  EXPECT_TRUE(h.log().contains("t.scene: no timeline sequence named 'jump'"));
  EXPECT_EQ(manager->getRunningSequenceName(), "move");
  EXPECT_EQ(manager->getSequenceDuration("jump"), 0);
  h.step(30);
  EXPECT_EQ(node->getPosition(), Vec2(120, -60));
}

// A paused node's track loses no time: the 15 steps spent paused don't count, so x goes on from 30
// to 60 after the resume and doesn't jump ahead.
TEST_F(TimelineTest, TimelinesHaltWithAPausedNodeAndStopWithTheRoot) {
  ASSERT_TRUE(load(kMove));
  manager->runAnimationsForSequenceNamed("move");
  h.step(15);
  node->pause();
  h.step(15);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  node->resume();
  h.step(15);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
  // Stopping leaves the node as it is: x stays at 60 and doesn't go back to the file's 1.
  manager->stopAnimations();
  h.step(30);
  EXPECT_NEAR(node->getPositionX(), 60, 1e-3);
  EXPECT_EQ(manager->getRunningSequenceName(), "");
}

// bird.scene is embedded in t.scene as the node "figure". Each file has its own manager on its own
// root, so both can run a sequence at once without stopping each other.
TEST_F(TimelineTest, NestedFilesRunTheirOwnManagers) {
  h.writeResource("bird.scene", R"({"root": {"kind": "node", "id": "body", "children": [
      {"kind": "node", "id": "wing"}]}, "sequences": [
      {"name": "Default Timeline", "duration": 1, "autoPlay": true, "next": "Default Timeline",
       "tracks": [{"node": "wing", "property": "rotation", "keyframes": [
         {"time": 0, "value": 0}, {"time": 1, "value": 30}]}]},
      {"name": "stop", "duration": 0.5, "tracks": [{"node": "wing", "property": "rotation",
         "keyframes": [{"time": 0, "value": -10}]}]}]})");
  ASSERT_TRUE(load(R"([{"name": "fly", "duration": 1, "tracks": [
      {"node": "figure", "property": "position", "keyframes": [
        {"time": 0, "value": [0, 0]}, {"time": 1, "value": [0, 100]}]}]}])",
                   R"(, {"kind": "file", "file": "bird", "id": "figure", "tag": 44})"));
  Node* figure = root->getChildByTag(44);
  ASSERT_TRUE(figure);
  auto* birdManager = dynamic_cast<AnimationManager*>(figure->getUserObject());
  ASSERT_TRUE(birdManager);
  EXPECT_NE(birdManager, manager);
  Node* wing = figure->getChildren().at(0);
  h.step(30);
  EXPECT_NEAR(wing->getRotation(), 15, 1e-3);  // its auto-play runs
  // This sequence lasts 0.5 s and has no next, so 30 steps finish it: the wing keeps -10 and the
  // inner manager runs nothing, while fly is half done at y 50.
  birdManager->runAnimationsForSequenceNamed("stop");
  manager->runAnimationsForSequenceNamed("fly");  // the outer file animates the embedding node
  h.step(30);
  EXPECT_EQ(wing->getRotation(), -10);
  EXPECT_NEAR(figure->getPositionY(), 50, 1e-3);
  EXPECT_EQ(birdManager->getRunningSequenceName(), "");
  EXPECT_EQ(manager->getRunningSequenceName(), "fly");
}

// Uses the track action without a file or a manager. The delay behind it keeps the sequence alive
// for another 0.5 s, so the node still has one running action when the track has ended and none 30
// steps later.
TEST_F(TimelineTest, TheActionPlaysATrackOnItsOwn) {
  kite::TimelineTrack track;
  track.property = kite::TimelineProperty::Opacity;
  kite::Keyframe a, b;
  a.value.number = 0;
  b.time = 0.5f;
  b.value.number = 200;
  track.keyframes = {a, b};
  Node* n = Node::create();
  scene->addChild(n);
  auto* action = kite::AnimationSequenceAction::create(0.5f, track);
  ASSERT_TRUE(action);
  // Inside a sequence, like any interval action.
  n->runAction(kite::Sequence::create(action, kite::DelayTime::create(0.5f)));
  h.step(15);
  EXPECT_EQ(n->getOpacity(), 100);
  h.step(15);
  EXPECT_EQ(n->getOpacity(), 200);
  EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
  h.step(30);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
  // A track without keyframes has nothing to show, so create() returns null and callers have to
  // check for it.
  EXPECT_FALSE(kite::AnimationSequenceAction::create(1, kite::TimelineTrack()));
}

struct BadTimeline {
  const char* name;
  const char* sequences;
  const char* logged;
};

TEST_F(TimelineTest, BadTimelineEntriesAreSkippedWithALogLine) {
  // The duration cases also fix the order of two checks: 1e308 and -1e39 are valid doubles beyond
  // the range of a float, and the second must be reported as too large, not as negative.
  const BadTimeline cases[] = {
      {"not a list", R"({"name": "x"})", "t.scene: sequences: 'sequences' must be a list"},
      {"no name", R"([{"duration": 1}])", "sequences[0]: a sequence needs a 'name'"},
      {"negative duration", R"([{"name": "a", "duration": -1}])",
       "sequence 'a': 'duration' must be a number of seconds, not negative"},
      {"duration past a float", R"([{"name": "a", "duration": 1e308}])",
       "sequence 'a': 'duration' 1e+308 is too large for a float: at most 3.4028235e+38 seconds"},
      {"duration past a float, negative", R"([{"name": "a", "duration": -1e39}])",
       "sequence 'a': 'duration' -1e+39 is too large for a float"},
      {"same name twice", R"([{"name": "a", "duration": 1}, {"name": "a", "duration": 2}])",
       "sequence 'a': a second sequence of this name"},
      {"next names nothing", R"([{"name": "a", "duration": 1, "next": "b"}])",
       "sequence 'a': 'next' names no sequence: 'b'"},
      {"two auto-plays", R"([{"name": "a", "duration": 1, "autoPlay": true},
                             {"name": "b", "duration": 1, "autoPlay": true}])",
       "sequence 'b': only one sequence may auto-play"},
      {"unknown node", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "zz", "property": "position", "keyframes": [{"time": 0, "value": [0, 0]}]}]}])",
       "sequence 'a'/tracks[0]: no node has the id 'zz'"},
      {"unknown property", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "n", "property": "skew", "keyframes": [{"time": 0, "value": 1}]}]}])",
       "'property' must be position, scale"},
      {"frames on a plain node", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "n", "property": "spriteFrame", "keyframes": [{"time": 0, "value": "x"}]}]}])",
       "a sprite-frame track needs a sprite node"},
      {"time past the end", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "n", "property": "rotation", "keyframes": [{"time": 2, "value": 1}]}]}])",
       "tracks[0](n.rotation)/keyframes[0]: 'time' must be a number of seconds within"},
      {"times going back", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "n", "property": "rotation", "keyframes": [{"time": 0.5, "value": 1},
                                                              {"time": 0.2, "value": 2}]}]}])",
       "keyframes[1]: keyframe times must not decrease"},
      {"wrong value", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "n", "property": "opacity", "keyframes": [{"time": 0, "value": 256}]}]}])",
       "an opacity value must be a whole number 0 to 255"},
      {"unknown easing", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 1, "easing": "wobble"}]}]}])",
       "unknown 'easing'"},
      {"rate of zero", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 1, "easing": "in", "rate": 0}]}]}])",
       "'rate' must be a number above 0"},
      {"two tracks of one property", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 1}]},
          {"node": "n", "property": "rotation", "keyframes": [{"time": 0, "value": 2}]}]}])",
       "a second track of this node and property"},
      {"missing frame image", R"([{"name": "a", "duration": 1, "tracks": [
          {"node": "s", "property": "spriteFrame", "keyframes": [{"time": 0, "value": "gone.png"}]}]}])",
       "'gone.png' is neither a cached sprite frame nor a readable image"},
      {"bad call-back target", R"([{"name": "a", "duration": 1, "callbacks": [
          {"time": 0, "name": "x", "target": "parent"}]}])",
       "'target' must be \"owner\" or \"root\""},
      {"unknown key", R"([{"name": "a", "duration": 1, "loop": true}])",
       "sequence 'a': unknown key 'loop'"},
  };
  for (const BadTimeline& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a line logged for an earlier case could satisfy the current one.
    h.log().clear();
    if (root) root->removeFromParent();
    // A bad entry is skipped and the file must still load. The sprite "s" serves the case with the
    // missing image, which needs a node that can take sprite frames.
    ASSERT_TRUE(load(c.sequences, R"(, {"kind": "sprite", "id": "s"})"));
    EXPECT_TRUE(h.log().contains(c.logged)) << (h.log().texts().empty() ? "" : h.log().texts()[0]);
    h.step(2);
  }
}

}  // namespace
