// Particle systems: reading a definition file, emission over frame time,
// the particle cap, duration and auto-remove, the three position types,
// determinism under the seeded generator, and drawing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kite/ParticleSystem.h"
#include "kite/Random.h"
#include "kite/Scene.h"
#include "kite/SceneManager.h"
#include "render_fixture.h"

namespace {

using namespace render_test;
using kite::ParticleSystem;
using kite::Vec2;

using Keys = std::map<std::string, std::string>;  // key -> <real> value, or text for strings

// An XML property list of the keys; values that parse as numbers become
// <real>, others <string>.
std::string plist(const Keys& keys) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  // The map yields its keys sorted, so the file's order does not follow the order a test added
  // them in. Nothing is escaped, so keys and values must not hold XML's special characters.
  for (const auto& [key, value] : keys) {
    char* end = nullptr;
    std::strtod(value.c_str(), &end);
    // strtod leaves end at the first character it could not use, so "2.5" counts as a number and
    // "spark.png" does not. An empty value also ends at the terminator, hence the separate check
    // that keeps it a string.
    const bool number = !value.empty() && *end == '\0';
    xml += "  <key>" + key + "</key>" + (number ? "<real>" : "<string>") + value +
           (number ? "</real>\n" : "</string>\n");
  }
  return xml + "</dict>\n</plist>\n";
}

// A quiet emitter: long-lived particles that do not move unless a test says so.
Keys baseKeys() {
  // Opaque red from birth to end, and a lifespan far beyond the few seconds a test steps, so with
  // these keys the particle count changes through emission alone.
  return {{"maxParticles", "100"},     {"duration", "-1"},         {"emissionRate", "10"},
          {"particleLifespan", "100"}, {"startParticleSize", "8"}, {"startColorRed", "1"},
          {"startColorAlpha", "1"},    {"finishColorRed", "1"},    {"finishColorAlpha", "1"}};
}

// Gives each test a running scene and a way to build a system by writing a definition file and
// loading it back, so the reader is exercised as well.
class ParticleTest : public RenderTest {
 protected:
  void SetUp() override {
    // The override hides the base version, so it has to be called by hand.
    RenderTest::SetUp();
    scene = runBackground();
  }
  ParticleSystem* system(const Keys& keys, const std::string& name = "fx.plist") {
    h.writeResource(name, plist(keys));
    ParticleSystem* p = ParticleSystem::create(name);
    // ASSERT would not compile in a function that returns a value, so a failed load is recorded
    // here and null is still returned. Some callers therefore assert again before they use the
    // pointer.
    EXPECT_TRUE(p) << name;
    return p;
  }
  kite::Scene* scene = nullptr;
};

TEST_F(ParticleTest, ReadsTheDefinitionFile) {
  Keys k = baseKeys();
  k.insert({{"angle", "90"},
            {"angleVariance", "10"},
            {"speed", "50"},
            {"speedVariance", "5"},
            {"gravityx", "1"},
            {"gravityy", "-98"},
            {"sourcePositionx", "40"},
            {"sourcePositiony", "60"},
            {"sourcePositionVariancex", "3"},
            {"sourcePositionVariancey", "4"},
            {"particleLifespanVariance", "0.5"},
            {"finishParticleSize", "2"},
            {"startColorVarianceBlue", "0.25"},
            {"blendFuncSource", "770"},
            {"blendFuncDestination", "1"},
            {"positionType", "relative"}});
  // Assigned by index because baseKeys already holds a duration: map::insert leaves a present key
  // alone and would silently keep "-1". The keys inserted above are all new ones.
  k["duration"] = "2.5";
  ParticleSystem* p = system(k);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getTotalParticles(), 100);
  EXPECT_FLOAT_EQ(p->getDuration(), 2.5f);
  EXPECT_FLOAT_EQ(p->getEmissionRate(), 10);
  EXPECT_FLOAT_EQ(p->getAngle(), 90);
  EXPECT_FLOAT_EQ(p->getAngleVar(), 10);
  EXPECT_FLOAT_EQ(p->getSpeed(), 50);
  EXPECT_FLOAT_EQ(p->getSpeedVar(), 5);
  EXPECT_EQ(p->getGravity(), Vec2(1, -98));
  // The source position in the file becomes the node's own position.
  EXPECT_EQ(p->getPosition(), Vec2(40, 60));
  EXPECT_EQ(p->getPosVar(), Vec2(3, 4));
  EXPECT_FLOAT_EQ(p->getLifeVar(), 0.5f);
  EXPECT_FLOAT_EQ(p->getEndSize(), 2);
  EXPECT_FLOAT_EQ(p->getStartColorVar().b, 0.25f);
  EXPECT_EQ(p->getBlendFunc(), kite::kBlendAdditive);
  EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Relative);
  // No emitterType was written, so this checks the default. The system also counts as active
  // before it has entered a scene.
  EXPECT_EQ(p->getEmitterMode(), ParticleSystem::Mode::Gravity);
  EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleTest, EmissionRateDefaultsToCapacityOverLifespanAndSourceOneMeansSourceAlpha) {
  Keys k = baseKeys();
  k.erase("emissionRate");
  k["particleLifespan"] = "4";
  k["blendFuncSource"] = "1";
  k["blendFuncDestination"] = "771";
  ParticleSystem* p = system(k);
  ASSERT_TRUE(p);
  // With no rate in the file, 100 particles over a lifespan of 4 seconds give 25 a second, which
  // keeps a full system full.
  EXPECT_FLOAT_EQ(p->getEmissionRate(), 25);
  // The pair 1 and 771 must come out as the ordinary alpha blend instead of being taken literally.
  // The next line checks the default for a file without a position type.
  EXPECT_EQ(p->getBlendFunc(), kite::kBlendAlpha);
  EXPECT_EQ(p->getPositionType(), ParticleSystem::PositionType::Free);
}

TEST_F(ParticleTest, MissingOrEmptyDefinitionsGiveNull) {
  EXPECT_EQ(ParticleSystem::create("none.plist"), nullptr);
  EXPECT_TRUE(h.log().contains("none.plist"));
  Keys k = baseKeys();
  k["maxParticles"] = "0";
  // Written and loaded by hand, since the fixture's system() would record a failure for the null
  // that is wanted here.
  h.writeResource("zero.plist", plist(k));
  EXPECT_EQ(ParticleSystem::create("zero.plist"), nullptr);
  EXPECT_TRUE(h.log().contains("maxParticles"));
}

TEST_F(ParticleTest, EmitsAtItsRateOfFrameTimeFromTheFrameAfterEntry) {
  ParticleSystem* p = system(baseKeys());
  scene->addChild(p);
  EXPECT_EQ(p->getParticleCount(), 0u);
  struct Step {
    // Frames added since the previous row, not a total: the checks fall after 5, 6, 60 and 180
    // frames, which gives 0, 1, 10 and 30 particles.
    int frames;
    size_t expected;
  };
  // 10 a second: one every 6 frames of 1/60 s.
  for (const Step& s : {Step{5, 0}, Step{1, 1}, Step{54, 10}, Step{120, 30}}) {
    h.step(s.frames);
    EXPECT_EQ(p->getParticleCount(), s.expected) << "after " << s.frames << " more frames";
  }
}

TEST_F(ParticleTest, NeverMoreThanMaxParticles) {
  Keys k = baseKeys();
  k["maxParticles"] = "5";
  k["emissionRate"] = "1000";
  ParticleSystem* p = system(k);
  scene->addChild(p);
  h.step(10);
  // Ten frames at 1000 a second would make about 166 particles; the cap wins.
  EXPECT_EQ(p->getParticleCount(), 5u);
  EXPECT_TRUE(p->isFull());
}

TEST_F(ParticleTest, RateZeroEmitsNothingUntilSet) {
  ParticleSystem* p = system(baseKeys());
  p->setEmissionRate(0);
  scene->addChild(p);
  h.step(60);
  EXPECT_EQ(p->getParticleCount(), 0u);
  p->setEmissionRate(60);
  h.step(10);
  // One particle a frame since the rate was set. The second spent at rate zero must not be saved
  // up, or a burst would come on top of these ten.
  EXPECT_EQ(p->getParticleCount(), 10u);
}

TEST_F(ParticleTest, FinishedSystemRemovesItselfWhenAsked) {
  for (bool autoRemove : {true, false}) {
    Keys k = baseKeys();
    k["duration"] = "0.5";
    k["particleLifespan"] = "0.25";
    ParticleSystem* p = system(k);
    // The system may take itself out of the scene during a step, and the checks after it still
    // need the object.
    kite::RefPtr<ParticleSystem> keep(p);
    p->setAutoRemoveOnFinish(autoRemove);
    scene->addChild(p);
    // 29 frames are about 0.483 seconds, just short of the duration of 0.5.
    h.step(29);
    EXPECT_TRUE(p->isActive());
    h.step();  // 0.5 s of frames
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParticleCount(), 3u);  // from 0.3, 0.4 and 0.5 s; older ones lived 0.25 s
    // Emission has ended but particles are still alive, so the system has to stay until they are
    // gone, auto-remove or not.
    EXPECT_EQ(p->getParent(), scene);
    // 20 frames are 0.33 seconds, longer than the 0.25 that the youngest particle lives.
    h.step(20);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent() == nullptr, autoRemove) << "auto-remove " << autoRemove;
    // Clears the scene for the next round; in the auto-remove round there is no parent left by
    // now.
    p->removeFromParent();
  }
}

TEST_F(ParticleTest, StopKeepsTheLivingAndResetStartsAgain) {
  ParticleSystem* p = system(baseKeys());
  scene->addChild(p);
  h.step(30);
  EXPECT_EQ(p->getParticleCount(), 5u);
  p->stopSystem();
  h.step(30);
  EXPECT_FALSE(p->isActive());
  // Stopping ends emission only: the five made in the first 30 frames live on and no sixth appears
  // in the next 30.
  EXPECT_EQ(p->getParticleCount(), 5u);
  p->resetSystem();
  EXPECT_TRUE(p->isActive());
  // Unlike stopping, a reset drops the living particles at once, and emission starts over with the
  // first one after 6 frames.
  EXPECT_EQ(p->getParticleCount(), 0u);
  h.step(6);
  EXPECT_EQ(p->getParticleCount(), 1u);
}

std::vector<Vec2> positionsAfter(testing_support::Harness& h, kite::Scene* scene, long seed,
                                 ParticleSystem* p) {
  // Seeded after the system has been built and right before it enters, so each run starts its
  // emission from the same point in the random sequence.
  kite::random::seed(seed);
  scene->addChild(p);
  h.step(40);
  std::vector<Vec2> out = p->getParticlePositions();
  // Taken out so that the next run has the scene to itself; a system left in it could draw random
  // numbers in between.
  p->removeFromParent();
  return out;
}

TEST_F(ParticleTest, SameSeedSamePositions) {
  Keys k = baseKeys();
  k.insert({{"angleVariance", "180"},
            {"speed", "40"},
            {"speedVariance", "20"},
            {"sourcePositionVariancex", "10"},
            {"gravityy", "-30"},
            {"particleLifespanVariance", "50"}});
  // One particle a frame, so 40 frames give 40 positions to compare.
  k["emissionRate"] = "60";
  const std::vector<Vec2> first = positionsAfter(h, scene, 7, system(k));
  const std::vector<Vec2> again = positionsAfter(h, scene, 7, system(k));
  const std::vector<Vec2> other = positionsAfter(h, scene, 8, system(k));
  ASSERT_EQ(first.size(), 40u);
  // Exact equality, not nearness: the same seed has to repeat each float. The next line guards
  // against a seed that has no effect, which would make this one pass for nothing.
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

TEST_F(ParticleTest, GravityPullsAndSpeedPushesAlongTheAngle) {
  Keys k = baseKeys();
  k.insert({{"angle", "0"}, {"speed", "60"}, {"gravityy", "-100"}});
  ParticleSystem* p = system(k);
  scene->addChild(p);
  // The first particle appears on the sixth frame.
  h.step(6);
  ASSERT_EQ(p->getParticleCount(), 1u);
  h.step(30);
  // More particles have been emitted by now; the front one is the oldest, and its age is what the
  // sums below count.
  const Vec2 at = p->getParticlePositions().front();
  EXPECT_NEAR(at.x, 60 * 31 / 60.f, 0.01);  // stepped once on its frame, then 30 more
  // A constant pull of 100 over 31 frames gives a drop of about 13, and the loose limit leaves
  // room for the way the steps add up.
  EXPECT_LT(at.y, -10);
}

struct PositionTypeCase {
  ParticleSystem::PositionType type;
  // The system moves 30 to the right first, then the parent 50. A free particle follows neither, a
  // relative one only the parent (100 to 150), and a grouped one both (100 to 130 to 180).
  Vec2 afterSystemMove;  // world position of a still particle emitted at the origin
  Vec2 afterParentMove;
};

TEST_F(ParticleTest, PositionTypesDecideWhatParticlesFollow) {
  using Type = ParticleSystem::PositionType;
  const PositionTypeCase cases[] = {
      {Type::Free, {100, 100}, {100, 100}},
      {Type::Relative, {100, 100}, {150, 100}},
      {Type::Grouped, {130, 100}, {180, 100}},
  };
  for (const PositionTypeCase& c : cases) {
    kite::Node* parent = kite::Node::create();
    parent->setPosition(100, 100);
    scene->addChild(parent);
    ParticleSystem* p = system(baseKeys());
    p->setPosition(0, 0);
    p->setPositionType(c.type);
    parent->addChild(p);
    h.step(6);
    ASSERT_EQ(p->getParticleCount(), 1u);
    // Keeps this particle the only one, so front() means the same particle in both checks.
    p->setEmissionRate(0);
    p->setPosition(30, 0);
    h.step();
    // Positions are given in the system's own space, so they go through the node's transform
    // before they are compared. For a free particle the stored position has to shift back by as
    // much as the system moved.
    EXPECT_EQ(p->convertToWorldSpace(p->getParticlePositions().front()), c.afterSystemMove)
        << "type " << static_cast<int>(c.type);
    parent->setPosition(150, 100);
    h.step();
    EXPECT_EQ(p->convertToWorldSpace(p->getParticlePositions().front()), c.afterParentMove)
        << "type " << static_cast<int>(c.type);
    parent->removeFromParent();
  }
}

TEST_F(ParticleTest, RadiusModeCirclesTheEmitter) {
  Keys k = baseKeys();
  // Equal outer and inner radii make the distance constant, so only the angle changes, by 10.5
  // degrees over the 7 frames between checks.
  k.insert({{"emitterType", "1"},
            {"maxRadius", "50"},
            {"minRadius", "50"},
            {"angle", "0"},
            {"rotatePerSecond", "90"}});
  ParticleSystem* p = system(k);
  ASSERT_EQ(p->getEmitterMode(), ParticleSystem::Mode::Radius);
  scene->addChild(p);
  h.step(6);
  for (int i = 0; i < 5; ++i) {
    h.step(7);
    // The emitter sits at the origin, so the length of a position is its distance from the
    // emitter.
    EXPECT_NEAR(p->getParticlePositions().front().length(), 50, 0.01);
  }
}

TEST_F(ParticleTest, TextureBesideTheDefinitionFileAndTheDotWithout) {
  writeSolid(h, "fx/spark.png", 4, 4, kWhite);
  Keys k = baseKeys();
  // Just a file name, while the image lies in fx/: it has to be found relative to the folder of
  // the definition file.
  k["textureFileName"] = "spark.png";
  ParticleSystem* p = system(k, "fx/boom.plist");
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->getTexture());
  EXPECT_EQ(p->getTexture()->getPixelsWide(), 4);
  k["textureFileName"] = "gone.png";
  ParticleSystem* missing = system(k, "fx/other.plist");
  ASSERT_TRUE(missing);
  // A texture that is named but missing does not fail the load; the system comes back without one
  // and the log names the file.
  EXPECT_EQ(missing->getTexture(), nullptr);
  EXPECT_TRUE(h.log().contains("gone.png"));
}

TEST_F(ParticleTest, ParticlesAreDrawnAsTintedQuads) {
  writeSolid(h, "white.png", 4, 4, kWhite);
  Keys k = baseKeys();
  k["textureFileName"] = "white.png";
  k["startParticleSize"] = "20";
  // A single particle, so the sampled pixels belong to one quad.
  k["maxParticles"] = "1";
  ParticleSystem* p = system(k);
  p->setPosition(240, 160);
  scene->addChild(p);
  h.step(7);
  EXPECT_TRUE(colorNear(at(240, 160), kRed));
  // Size 20 around (240, 160) covers 230 to 250 across and 150 to 170 up. This point is just
  // inside a corner, which a round dot would miss, and (252, 160) is just outside the edge. White
  // texture times red gives red.
  EXPECT_TRUE(colorNear(at(249, 151), kRed));
  EXPECT_TRUE(colorNear(at(252, 160), kGrey));
  // The node's opacity has to reach the particles, although their own alpha stays at 1.
  p->setOpacity(0);
  h.step();
  EXPECT_TRUE(colorNear(at(240, 160), kGrey));
}

}  // namespace
