// OrvikMain: its layout, the path pieces, the pad's touches, the score
// timer and the test button's bridge round trip.
#include "OrvikMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/Label.h"
#include "kite/Menu.h"
#include "kite/MenuItem.h"
#include "kite/Settings.h"
#include "orvik_fixture.h"

namespace {

using namespace orvik_test;
using kite::Color3B;
using kite::Vec2;

// The layer's colour layer at a depth (the layers of the table are the
// only ones at their depths).
kite::LayerColor* colourLayerAt(const kite::Node* parent, int depth) {
  // Only direct children are looked at, and the type test comes before the depth test because the
  // pad and the dot, both sprites, share depth 5 with the top bar.
  for (kite::Node* child : parent->getChildren())
    if (auto* layer = dynamic_cast<kite::LayerColor*>(child))
      if (layer->getLocalZOrder() == depth) return layer;
  // Callers meet null when no colour layer stands at that depth.
  return nullptr;
}

std::vector<kite::Label*> labelsOf(const kite::Node* parent) {
  std::vector<kite::Label*> out;
  // The labels keep the order of getChildren(), which the tests index by: score first, best
  // second.
  for (kite::Node* child : parent->getChildren())
    if (auto* label = dynamic_cast<kite::Label*>(child)) out.push_back(label);
  return out;
}

TEST_F(OrvikTest, LayoutOfThePadDotBarsAndButton) {
  // Stored before run(), since the best label is read straight after the layer has been set up.
  kite::Settings::shared().setIntegerForKey(OrvikMain::kBestKey, 7);
  ASSERT_TRUE(run());
  // The pad is 400 x 60 and the dot 24 across.
  kite::Sprite* pad = layer->getTouchPad();
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->getPosition(), Vec2(240, 130));
  EXPECT_EQ(pad->getLocalZOrder(), 5);
  kite::Sprite* dot = layer->getDot();
  ASSERT_TRUE(dot);
  EXPECT_EQ(dot->getPosition(), Vec2(240, 360));
  EXPECT_EQ(dot->getLocalZOrder(), 5);
  EXPECT_FLOAT_EQ(dot->getBoundingBox().size.width, 24);

  struct LayerCase {
    int depth;
    Vec2 position;
    float width, height;
    Color3B color;
    int opacity;
  };
  // The view is 480 x 852, so the bar from 752, 100 high, ends at its top edge. The black layer at
  // depth 4 covers the path pieces (depth 1) up to y = 280, below the dot at 360.
  const LayerCase layers[] = {
      {-1, Vec2(0, 0), 480, 852, Color3B(255, 255, 255), 255},
      {4, Vec2(0, 0), 480, 280, Color3B(0, 0, 0), 255},
      {5, Vec2(0, 752), 480, 100, Color3B(0, 0, 0), 150},
  };
  for (const LayerCase& c : layers) {
    SCOPED_TRACE(c.depth);
    kite::LayerColor* l = colourLayerAt(layer, c.depth);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getPosition(), c.position);
    EXPECT_FLOAT_EQ(l->getContentSize().width, c.width);
    EXPECT_FLOAT_EQ(l->getContentSize().height, c.height);
    EXPECT_EQ(l->getColor(), c.color);
    EXPECT_EQ(l->getOpacity(), c.opacity);
  }

  kite::LayerColor* bar = colourLayerAt(layer, 5);
  ASSERT_TRUE(bar);
  const std::vector<kite::Label*> labels = labelsOf(bar);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0], layer->getScoreLabel());
  struct LabelCase {
    std::string text;
    Vec2 position;
    float size;
  };
  const LabelCase texts[] = {{"0", Vec2(240, 50), 60}, {"BEST:7", Vec2(240, 10), 30}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(texts[i].text);
    EXPECT_EQ(labels[i]->getString(), texts[i].text);
    EXPECT_EQ(labels[i]->getPosition(), texts[i].position);
    EXPECT_TRUE(labels[i]->isSystemFont());
    EXPECT_FLOAT_EQ(labels[i]->getFontSize(), texts[i].size);
    EXPECT_EQ(labels[i]->getTextColor(), kite::Color4B(255, 255, 255, 200));
    EXPECT_EQ(labels[i]->getLocalZOrder(), 6);
  }

  kite::MenuItem* button = layer->getTestButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->getPosition(), Vec2(50, 50));
  kite::Node* menu = button->getParent();
  ASSERT_TRUE(dynamic_cast<kite::Menu*>(menu));
  EXPECT_EQ(menu->getParent(), layer);
  EXPECT_EQ(menu->getLocalZOrder(), 99);
  // This is the centre of the view, 480 / 2 and 852 / 2; the button's own (50, 50) is relative to
  // the menu.
  EXPECT_EQ(menu->getPosition(), Vec2(240, 426));
}

TEST_F(OrvikTest, BestLabelReadsZeroWithoutAStoredBest) {
  ASSERT_TRUE(run());
  const std::vector<kite::Label*> labels = labelsOf(colourLayerAt(layer, 5));
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[1]->getString(), "BEST:0");
}

TEST_F(OrvikTest, PathPiecesStackUpOneAFrameToFive) {
  // Built by hand instead of through run(), so that getPaths() can be read before the layer's
  // first step, while it is still null.
  kite::Scene* scene = OrvikMain::createScene();
  ASSERT_TRUE(scene);
  layer = dynamic_cast<OrvikMain*>(scene->getChildren().at(0));
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->getPaths(), nullptr);
  // Entered in this frame, the layer has its first step in the next.
  h.runScene(scene);
  EXPECT_EQ(layer->getPaths(), nullptr);
  // The first step makes the list, the first piece and one more.
  h.step();
  ASSERT_TRUE(layer->getPaths());
  const kite::RefVector<kite::Sprite>& paths = *layer->getPaths();
  ASSERT_EQ(paths.size(), 2u);
  // The upper edge of the pad: its centre at 130 plus half its height of 60.
  const float padTop = 160;
  EXPECT_FLOAT_EQ(paths.at(0)->getBoundingBox().getMinY(), padTop);
  for (size_t n = 3; n <= 5; ++n) {
    h.step();
    EXPECT_EQ(paths.size(), n);
  }
  // Ten further frames must add nothing, which shows that five is a limit and not just the count
  // reached so far.
  h.step(10);
  EXPECT_EQ(paths.size(), 5u);
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(paths.at(i)->getParent(), layer);
    EXPECT_EQ(paths.at(i)->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(paths.at(i)->getPosition().x, 240);
    // Each piece starts exactly where the one below it ends. A gap would let the white layer at
    // depth -1 show through, and the white test would count it as off the path.
    if (i > 0) {
      EXPECT_FLOAT_EQ(paths.at(i)->getBoundingBox().getMinY(),
                      paths.at(i - 1)->getBoundingBox().getMaxY());
    }
  }
  // Waiting: nothing scrolls.
  EXPECT_FLOAT_EQ(paths.at(0)->getBoundingBox().getMinY(), padTop);
}

TEST_F(OrvikTest, StartedPiecesScrollAndLeaveTheSceneBelowTheView) {
  ASSERT_TRUE(run());
  start(kOnPathX);
  const kite::RefVector<kite::Sprite>& paths = *layer->getPaths();
  // Held by a reference of its own, because the piece is still examined after the list and the
  // scene have let it go.
  kite::RefPtr<kite::Sprite> first(paths.at(0));
  const float y = first->getPosition().y;
  // One frame is a sixtieth of a second, so the piece moves 300 / 60 = 5 units.
  h.step();
  // 300 units a second.
  EXPECT_NEAR(first->getPosition().y, y - 5, 1e-3);
  // Its upper edge, 460, passes 0 after about 92 more frames.
  h.step(90);
  // After 91 frames the piece has moved 455 units and its upper edge is still about 5 above the
  // view's bottom; four more frames take it to about -15.
  EXPECT_EQ(paths.at(0), first.get());
  h.step(4);
  EXPECT_NE(paths.at(0), first.get());
  EXPECT_LT(first->getBoundingBox().getMaxY(), 0);
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_LE(paths.size(), 5u);
  h.step(200);
  EXPECT_LE(paths.size(), 5u);
  // A piece may stay listed only while some part of it reaches y = 0 or higher.
  for (const kite::Sprite* piece : paths) EXPECT_GE(piece->getBoundingBox().getMaxY(), 0);
}

struct TouchCase {
  const char* what;
  Vec2 down;
  Vec2 move;
  float dotXAfterDown;
  float dotXAfterMove;
  bool started;
};

TEST_F(OrvikTest, PadTouchesMoveTheDotSideways) {
  // The pad spans x 40 to 440 and y 100 to 160. A move counts only if the touch went down on the
  // pad and the new point is on it too: (300, 300) leaves the dot at 200, and the last two rows
  // end on the pad without effect.
  const TouchCase cases[] = {
      {"down and move on the pad", Vec2(200, 130), Vec2(260, 150), 200, 260, true},
      {"moved off the pad", Vec2(200, 130), Vec2(300, 300), 200, 200, true},
      {"down beside the pad, moved over it", Vec2(240, 300), Vec2(300, 130), 240, 240, false},
      {"down left of the pad", Vec2(20, 130), Vec2(100, 130), 240, 240, false},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new run for each case puts the dot back at x = 240 and clears the started state left by
    // the case before.
    ASSERT_TRUE(run());
    h.touchDown(1, c.down);
    h.step();
    EXPECT_FLOAT_EQ(layer->getDot()->getPosition().x, c.dotXAfterDown);
    EXPECT_FLOAT_EQ(layer->getDot()->getPosition().y, 360);
    EXPECT_EQ(layer->getIsStarted(), c.started);
    h.touchMove(1, c.move);
    h.step();
    EXPECT_FLOAT_EQ(layer->getDot()->getPosition().x, c.dotXAfterMove);
    h.touchUp(1, c.move);
    h.step();
    EXPECT_FLOAT_EQ(layer->getDot()->getPosition().x, c.dotXAfterMove);
  }
}

TEST_F(OrvikTest, ScoreCountsTenthsOfASecondFromTheStart) {
  ASSERT_TRUE(run());
  // A full second of waiting must not count, as the score runs from the start and not from the
  // layer's creation.
  h.stepSeconds(1);
  EXPECT_EQ(layer->getScore(), 0);
  EXPECT_EQ(layer->getScoreLabel()->getString(), "0");
  start(kOnPathX);
  // Starting may already let one tenth pass, so the later check measures the difference from here.
  const int atStart = layer->getScore();
  EXPECT_LE(atStart, 1);
  h.stepSeconds(2);
  // Two seconds hold 20 tenths; one more or less is allowed for a tick at either end of the span.
  EXPECT_NEAR(layer->getScore() - atStart, 20, 1);
  EXPECT_EQ(layer->getScoreLabel()->getString(), std::to_string(layer->getScore()));
  EXPECT_FALSE(layer->getIsOver());
}

TEST_F(OrvikTest, TestButtonSendsPopWindowAndEachReplyGrowsIt) {
  ASSERT_TRUE(run());
  kite::MenuItem* button = layer->getTestButton();
  // The tap needs world coordinates; the button's raw position would land at (50, 50), away from
  // the button.
  const Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
  // Emptied first, so that the "hey" found below was logged by the tap.
  h.log().clear();
  h.tap(at);
  // Comparing the whole list also proves that the tap sent one message and no other.
  EXPECT_EQ(kite::PlatformChannel::shared().sent(),
            std::vector<std::string>{"{\"calling_method_name\":\"popWindow\"}"});
  EXPECT_TRUE(h.log().contains("hey"));
  EXPECT_FALSE(layer->getIsStarted());

  const std::string reply = "{\"calling_method_name\":\"callBackFromNative\"}";
  // Growth multiplies the current scale: 1.4 after the first reply, 1.4 x 1.4 = 1.96 after the
  // second.
  for (float scale : {1.4f, 1.96f}) {
    SCOPED_TRACE(scale);
    kite::PlatformChannel::shared().deliverReply(reply);
    // Long enough for the growth to reach its final scale before it is read and before the next
    // reply arrives.
    h.stepSeconds(0.6);
    EXPECT_NEAR(button->getScaleX(), scale, 1e-4);
    EXPECT_NEAR(button->getScaleY(), scale, 1e-4);
  }
}

TEST_F(OrvikTest, DestroyingTheLayerRemovesItsReplyHandlers) {
  {
    // The layer is never put in a scene: creating it is enough to register the handler, and held
    // gives up its reference at the end of the block.
    kite::RefPtr<OrvikMain> held(OrvikMain::create());
    ASSERT_TRUE(held);
    EXPECT_TRUE(PlatformBridge::shared().hasHandler(OrvikMain::kReplyMessage));
  }
  h.step(2);
  // The bridge is shared and outlives the layer, so a handler left behind could be called for a
  // layer that no longer exists.
  EXPECT_FALSE(PlatformBridge::shared().hasHandler(OrvikMain::kReplyMessage));
}

}  // namespace
