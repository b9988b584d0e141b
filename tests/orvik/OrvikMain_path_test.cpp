// OrvikMain's white test on the real renderer: two pixels beside the dot in
// the last completed frame, mapped from units to frame pixels; six white
// frames in a row end the run and store a higher best, once.
#include <gtest/gtest.h>

#include "OrvikMain.h"
#include "kite/Label.h"
#include "kite/Settings.h"
#include "orvik_fixture.h"

namespace {

using namespace orvik_test;
using kite::Color3B;
using kite::Color4B;

const Color3B kRed(255, 0, 0);
const Color3B kOwnColours(255, 255, 255);

// Steps until the dot has stood over white for `frames` frames in a row.
void stepOffPath(testing_support::Harness& h, OrvikMain* layer, int frames) {
  for (int i = 0; i < 200 && layer->getOffPathFrames() < frames; ++i) h.step();
  ASSERT_EQ(layer->getOffPathFrames(), frames);
}

TEST_F(OrvikTest, TheDotOnThePathIsNeverOff) {
  ASSERT_TRUE(run());
  start(kOnPathX);
  h.stepSeconds(3);
  EXPECT_EQ(layer->getOffPathFrames(), 0);
  EXPECT_FALSE(layer->getIsOver());
  EXPECT_EQ(layer->getDot()->getColor(), kOwnColours);
}

TEST_F(OrvikTest, FiveWhiteFramesAreAllowedTheSixthEndsTheRun) {
  ASSERT_TRUE(run());
  start(kOnPathX);
  h.stepSeconds(0.5);
  placeDot(kOffPathX);
  stepOffPath(h, layer, 5);
  EXPECT_FALSE(layer->getIsOver());
  EXPECT_EQ(layer->getDot()->getColor(), kOwnColours);
  h.step();
  EXPECT_EQ(layer->getOffPathFrames(), 6);
  EXPECT_TRUE(layer->getIsOver());
  EXPECT_EQ(layer->getDot()->getColor(), kRed);
  h.step(3);
  EXPECT_EQ(layer->getDot()->getColor(), kRed);

  // Back on the path: the count starts again and the dot shows its own
  // colours; off again, it turns red on the sixth frame once more.
  placeDot(kOnPathX);
  h.step(2);
  EXPECT_EQ(layer->getOffPathFrames(), 0);
  EXPECT_EQ(layer->getDot()->getColor(), kOwnColours);
  placeDot(kOffPathX);
  stepOffPath(h, layer, 5);
  EXPECT_EQ(layer->getDot()->getColor(), kOwnColours);
  h.step();
  EXPECT_EQ(layer->getDot()->getColor(), kRed);
}

TEST_F(OrvikTest, WhiteBeforeTheStartEndsTheRunAtZero) {
  ASSERT_TRUE(run());
  placeDot(kOffPathX);
  stepOffPath(h, layer, 6);
  EXPECT_TRUE(layer->getIsOver());
  EXPECT_FALSE(layer->getIsStarted());
  EXPECT_EQ(layer->getScore(), 0);
  // A score equal to the best (0, absent) is not stored.
  EXPECT_FALSE(kite::Settings::shared().hasKey(OrvikMain::kBestKey));

  // A later start scrolls the pieces; the score stays frozen at 0.
  start(kOnPathX);
  const kite::Sprite* first = layer->getPaths()->at(0);
  const float y = first->getPosition().y;
  h.stepSeconds(1);
  EXPECT_LT(first->getPosition().y, y - 250);
  EXPECT_TRUE(layer->getIsStarted());
  EXPECT_EQ(layer->getScore(), 0);
  EXPECT_EQ(layer->getScoreLabel()->getString(), "0");
}

struct BestCase {
  int storedBest;
  bool higher;
};

TEST_F(OrvikTest, AHigherScoreIsStoredOnceAtTheEnd) {
  const BestCase cases[] = {{0, true}, {3, true}, {1000, false}};
  for (const BestCase& c : cases) {
    SCOPED_TRACE(c.storedBest);
    kite::Settings::shared().setIntegerForKey(OrvikMain::kBestKey, c.storedBest);
    ASSERT_TRUE(run());
    start(kOnPathX);
    h.stepSeconds(1);
    EXPECT_EQ(kite::Settings::shared().getIntegerForKey(OrvikMain::kBestKey), c.storedBest);
    placeDot(kOffPathX);
    stepOffPath(h, layer, 6);
    ASSERT_TRUE(layer->getIsOver());
    const int score = layer->getScore();
    EXPECT_GE(score, 9);
    EXPECT_EQ(kite::Settings::shared().getIntegerForKey(OrvikMain::kBestKey),
              c.higher ? score : c.storedBest);

    // Later white frames neither count the score on nor store again.
    kite::Settings::shared().setIntegerForKey(OrvikMain::kBestKey, 1);
    placeDot(kOnPathX);
    h.step(2);
    placeDot(kOffPathX);
    stepOffPath(h, layer, 6);
    h.stepSeconds(0.5);
    EXPECT_EQ(layer->getScore(), score);
    EXPECT_EQ(kite::Settings::shared().getIntegerForKey(OrvikMain::kBestKey), 1);
    kite::Settings::shared().removeKey(OrvikMain::kBestKey);
  }
}

struct SampleCase {
  const char* what;
  float x, y;
  Color4B expected;
};

TEST_F(OrvikTest, SamplesMapUnitsThroughTheViewScaleAndClampToTheFrame) {
  // A white view with three 12-unit squares: at the origin, at (300, 300)
  // (pixels 400 to 416) and in the top right corner.
  kite::Scene* scene = kite::Scene::create();
  scene->addChild(kite::LayerColor::create(Color4B(255, 255, 255, 255)));
  const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255);
  const struct {
    float x, y;
    Color4B color;
  } squares[] = {{0, 0, red}, {300, 300, blue}, {468, 840, green}};
  for (const auto& s : squares) {
    kite::LayerColor* square = kite::LayerColor::create(s.color, 12, 12);
    square->setPosition(s.x, s.y);
    scene->addChild(square);
  }
  h.runScene(scene);
  h.step();
  const SampleCase cases[] = {
      {"inside the mapped square", 305, 305, blue},
      {"the unmapped pixel of that point is white", 228, 228, Color4B(255, 255, 255, 255)},
      {"truncated towards 0", 311.9f, 311.9f, blue},
      {"below and left clamp to pixel (0, 0)", -40, -3, red},
      {"above and right clamp to the last pixel", 900, 2000, green},
      {"the top unit row lies inside the frame", 240, 851.9f, Color4B(255, 255, 255, 255)},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OrvikMain::readPixelAt(c.x, c.y), c.expected);
  }
}

TEST(OrvikWhite, WhiteMeansEachOfRedGreenBlueAbove200) {
  const struct {
    Color4B pixel;
    bool white;
  } cases[] = {
      {Color4B(201, 201, 201, 255), true},  {Color4B(200, 255, 255, 255), false},
      {Color4B(255, 200, 255, 255), false}, {Color4B(255, 255, 200, 255), false},
      {Color4B(255, 255, 255, 0), true},    {Color4B(0, 0, 0, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(OrvikMain::isWhite(c.pixel), c.white);
}

}  // namespace
