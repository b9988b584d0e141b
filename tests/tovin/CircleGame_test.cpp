// The Tovin layer's build, screen layout, entry, start screen, first tap,
// start step, launch and about button.
#include <gtest/gtest.h>

#include <cmath>

#include "CircleType5.h"
#include "QFButton.h"
#include "circle_game_fixture.h"
#include "kite/Label.h"
#include "kite/Sprite.h"
#include "kite/TextureCache.h"

namespace {

using circle_game_test::centreOf;
using circle_game_test::chunk;
using circle_game_test::circle;
using circle_game_test::TovinEnv;

// Checks the game layer as the build leaves it, then follows it through entry, the first tap, the
// start step and the launch of the dot. The build tests read places, colours, depths and pictures
// for a screen of 480 x 320; the later ones send touches, step time and compare the state in
// between. The first tap begins an animation of 1.5 s during which taps are refused, then the
// start step lets play begin, and from there a tap launches the dot. enter() stops before that
// first tap and play() shortly after the start step, so each test picks its stage with one of
// them.
const std::string kOneCircle = chunk(300, {circle("CircleType1", 240, 40)});

// Allows a difference of 1e-3. A failed ASSERT_NE leaves only this helper and not the calling
// test, so a caller that goes on to use the node has to assert it itself.
void expectAt(const kite::Node* node, float x, float y) {
  ASSERT_NE(node, nullptr);
  EXPECT_NEAR(node->getPositionX(), x, 1e-3);
  EXPECT_NEAR(node->getPositionY(), y, 1e-3);
}

void expectColor(const kite::Node* node, int r, int g, int b) {
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getColor().r, r);
  EXPECT_EQ(node->getColor().g, g);
  EXPECT_EQ(node->getColor().b, b);
}

// Compares texture pointers: the sprite must hold the very object that the shared cache returns
// for this file name. A null node, or one that is not a sprite, gives false, because the
// dynamic_cast then yields null.
bool shows(const kite::Node* node, const std::string& image) {
  const kite::Sprite* sprite = dynamic_cast<const kite::Sprite*>(node);
  return sprite && sprite->getTexture() &&
         sprite->getTexture() == kite::TextureCache::shared().addImage(image);
}

// The child of parent showing this picture.
kite::Node* childShowing(const kite::Node* parent, const std::string& image) {
  // Looks at direct children only, and the first match in child order wins. Without a match the
  // result is null, so callers assert it or pass it to expectAt, which does. The parent itself
  // must not be null.
  for (kite::Node* child : parent->getChildren())
    if (shows(child, image)) return child;
  return nullptr;
}

TEST(CircleGameBuild, SceneTreeHoldsTheBackdropWorldEdgesAndBase) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  ASSERT_NE(game, nullptr);

  ASSERT_NE(game->getBackgroundLayer(), nullptr);
  EXPECT_EQ(game->getBackgroundLayer()->getParent(), game);
  EXPECT_EQ(game->getBackgroundLayer()->getLocalZOrder(), 1);
  expectColor(game->getBackgroundLayer(), 20, 29, 54);
  EXPECT_EQ(game->getBackgroundLayer()->getOpacity(), 255);
  struct Inner {
    kite::LayerColor* layer;
    int r, g, b, depth;
    uint8_t opacity;
    bool visible;
  };
  // These layers hang in the backdrop, not directly in the game. The first is visible but almost
  // clear, at opacity 1 of 255, while the other two are opaque but hidden, so opacity and
  // visibility have to be checked separately.
  for (const Inner& c : {Inner{game->getAbsorbFlashLayer(), 11, 91, 131, 0, 1, true},
                         Inner{game->getLightBackground(), 234, 228, 201, 0, 255, false},
                         Inner{game->getInverseFlashLayer(), 23, 49, 61, 3, 255, false}}) {
    ASSERT_NE(c.layer, nullptr);
    EXPECT_EQ(c.layer->getParent(), game->getBackgroundLayer());
    expectColor(c.layer, c.r, c.g, c.b);
    EXPECT_EQ(c.layer->getLocalZOrder(), c.depth);
    EXPECT_EQ(c.layer->getOpacity(), c.opacity);
    EXPECT_EQ(c.layer->isVisible(), c.visible);
  }

  ASSERT_NE(game->getWorldNode(), nullptr);
  EXPECT_EQ(game->getWorldNode()->getLocalZOrder(), 2);
  // At (0, 0) from the build; the view has begun to rise since.
  EXPECT_EQ(game->getWorldNode()->getPositionX(), 0);
  // The world only ever moves down from 0, so an upper bound holds however many frames entry has
  // stepped.
  EXPECT_LE(game->getWorldNode()->getPositionY(), 0);
  ASSERT_NE(game->getDot(), nullptr);
  EXPECT_EQ(game->getDot()->getParent(), game->getWorldNode());
  EXPECT_EQ(game->getDot()->getLocalZOrder(), 50);

  ASSERT_NE(game->getBaseSprite(), nullptr);
  EXPECT_EQ(game->getBaseSprite()->getLocalZOrder(), 5);
  EXPECT_TRUE(shows(game->getBaseSprite(), "circles_base_black.png"));
  expectAt(game->getBaseSprite(), 240, game->getBaseSprite()->getContentSize().height / 2);

  struct Edge {
    kite::Sprite* sprite;
    const char* image;
    int depth;
    bool top;
  };
  for (const Edge& e : {Edge{game->getBlueEdgeTop(), "circles_base_blue.png", 51, true},
                        Edge{game->getBlueEdgeBottom(), "circles_base_blue.png", 51, false},
                        Edge{game->getRedEdgeTop(), "circles_base_red.png", 52, true},
                        Edge{game->getRedEdgeBottom(), "circles_base_red.png", 52, false}}) {
    ASSERT_NE(e.sprite, nullptr);
    EXPECT_TRUE(shows(e.sprite, e.image));
    EXPECT_EQ(e.sprite->getLocalZOrder(), e.depth);
    EXPECT_EQ(e.sprite->getOpacity(), 0);
    // Half the height puts the sprite's outer border on the screen's border: one that is 40 high
    // belongs at y 300 at the top and y 20 at the bottom. Top and bottom use the same picture,
    // turned over at the top by a y scale of -1.
    const float h = e.sprite->getContentSize().height;
    expectAt(e.sprite, 240, e.top ? 320 - h / 2 : h / 2);
    EXPECT_FLOAT_EQ(e.sprite->getScaleX(), 1);
    EXPECT_FLOAT_EQ(e.sprite->getScaleY(), e.top ? -1 : 1);
  }
  EXPECT_EQ(game->getLevels().size(), 9u);
  EXPECT_FALSE(game->getIsStarted());
}

TEST(CircleGameBuild, HudShowsScoreLevelAndPauseButtons) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  ASSERT_NE(game->getHud(), nullptr);
  EXPECT_EQ(game->getHud()->getLocalZOrder(), 70);
  EXPECT_FALSE(game->getHud()->isVisible());

  kite::Node* base = childShowing(game->getHud(), "circles_score_base.png");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->getLocalZOrder(), 0);
  // Half its own size away from the corner at (0, 320), so the picture fills the upper left corner
  // whatever its size.
  expectAt(base, base->getContentSize().width / 2, 320 - base->getContentSize().height / 2);

  EXPECT_TRUE(shows(game->getScoreIcon(), "circles_score.png"));
  EXPECT_EQ(game->getScoreIcon()->getLocalZOrder(), 1);
  expectAt(game->getScoreIcon(), 40, 300);

  ASSERT_NE(game->getScoreLabel(), nullptr);
  EXPECT_EQ(game->getScoreLabel()->getParent(), game->getHud());
  EXPECT_EQ(game->getScoreLabel()->getLocalZOrder(), 1);
  EXPECT_EQ(game->getScoreLabel()->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(game->getScoreLabel()->getFontSize(), 15);
  expectAt(game->getScoreLabel(), 54, 295);
  EXPECT_EQ(game->getScoreLabel()->getString(), "0");

  // Both buttons stand on the same point and carry one handler each; a second handler would make
  // one press act twice.
  for (kite::ControlButton* b : {game->getPauseButton(), game->getPauseButtonDark()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getParent(), game->getHud());
    EXPECT_EQ(b->getLocalZOrder(), 0);
    expectAt(b, 460, 300);
    EXPECT_EQ(b->getHandlerCount(kite::Control::EventType::TouchUpInside), 1u);
  }
  // The HUD is still hidden here, yet this button counts as visible, so isVisible answers for the
  // node's own flag and not for its parents. Of the two buttons in this place just one shows.
  EXPECT_TRUE(game->getPauseButton()->isVisible());
  EXPECT_FALSE(game->getPauseButtonDark()->isVisible());

  kite::Node* level = childShowing(game->getHud(), "circles_level.png");
  expectAt(level, 260, 300);
  ASSERT_NE(game->getLevelLabel(), nullptr);
  EXPECT_EQ(game->getLevelLabel()->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(game->getLevelLabel()->getFontSize(), 18);
  EXPECT_EQ(game->getLevelLabel()->getString(), "LEVEL 01");
  expectAt(game->getLevelLabel(), 260, 300);
}

TEST(CircleGameBuild, StartScreenHoldsDimLogoTapToPlayAndAbout) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  ASSERT_NE(game->getStartNode(), nullptr);
  EXPECT_EQ(game->getStartNode()->getLocalZOrder(), 90);
  const auto& children = game->getStartNode()->getChildren();
  // Asserted because the indexes below depend on it: dim layer, logo, tap-to-play picture and
  // about button, in the order of the child list.
  ASSERT_EQ(children.size(), 4u);
  const kite::LayerColor* dim = dynamic_cast<kite::LayerColor*>(children.at(0));
  ASSERT_NE(dim, nullptr);
  expectColor(dim, 0, 0, 0);
  EXPECT_EQ(dim->getOpacity(), 200);
  EXPECT_EQ(dim->getContentSize().width, 480);
  EXPECT_EQ(dim->getContentSize().height, 320);
  expectAt(children.at(1), 240, 210);  // "c_logo"
  EXPECT_EQ(children.at(1)->getLocalZOrder(), 1);
  EXPECT_TRUE(shows(children.at(2), "circles_taptoplay.png"));
  expectAt(children.at(2), 245, 110);
  EXPECT_EQ(children.at(2)->getLocalZOrder(), 2);
  const QFButton* about = dynamic_cast<QFButton*>(children.at(3));
  ASSERT_NE(about, nullptr);
  expectAt(about, 240, 60);
  EXPECT_FALSE(about->getZoomOnTouchDown());
  EXPECT_EQ(about->getHandlerCount(kite::Control::EventType::TouchUpInside), 1u);
}

TEST(CircleGameBuild, EntryPutsTheDotOnTheFirstCircleAndPlaysTheHomeMusic) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  GameCircle* first = circle_game_test::circleAt(game, 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(game->getDot()->getOnCircle(), first);
  // The landing point on the line from (90, 0) through the centre (240, 200)
  // nearer to the dot: 73 units back along (0.6, 0.8); the circle has turned
  // one frame since.
  const kite::Vec2 centre = centreOf(game, first);
  // From (90, 0) to the centre is (150, 200), 250 long, so the landing point was (240 - 43.8, 200
  // - 58.4) = (196.2, 141.6). The turn since then has moved the dot along the rim, so only its
  // distance from the centre can be compared.
  EXPECT_NEAR(game->getDot()->getPosition().distance(centre), 73, 0.01);
  EXPECT_EQ(env.lastMusic(), "home_and_gameover.mp3");
  EXPECT_TRUE(env.audio->callsNamed("playMusic").back().loop);
}

TEST(CircleGameStart, FirstCircleDoesNotFadeBeforeTheFirstTap) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  // Once its fade is set off a circle is gone after 5 s, so 12 s would reveal one that had begun
  // before the tap.
  env.h.stepSeconds(12);
  GameCircle* first = circle_game_test::circleAt(game, 0, 0);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->getOpacity(), 255);
  EXPECT_FALSE(game->getIsGameOver());
}

TEST(CircleGameStart, FirstTapShowsTheGuideAndStartsPlayAfterOneAndAHalfSeconds) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.enter();
  const size_t before = game->getChildrenCount();
  env.h.tap(kite::Vec2(100, 100));
  EXPECT_FALSE(game->getAcceptsTaps());
  EXPECT_EQ(env.lastMusic(), "bgm.mp3");
  // One more child, not an exchange: the guide is added at once, while the start screen leaves
  // only after it has faded.
  ASSERT_EQ(game->getChildrenCount(), before + 1);
  kite::Node* guide = game->getChildren().back();
  EXPECT_TRUE(shows(guide, "circles_guide.png"));
  EXPECT_EQ(guide->getLocalZOrder(), 50);
  expectAt(guide, 240, 160);
  EXPECT_FLOAT_EQ(guide->getScale(), 1.5f);  // max(320 / 480, 480 / 320)

  // Taps during the start animation do nothing.
  const kite::Vec2 v = game->getDot()->getNonRotateSpeed();
  // A launch would show as a new speed and as no circle under the dot, so both are compared.
  env.h.tap(kite::Vec2(100, 100));
  EXPECT_EQ(game->getDot()->getNonRotateSpeed(), v);
  EXPECT_NE(game->getDot()->getOnCircle(), nullptr);

  env.h.stepSeconds(0.3);  // the start screen has faded out and gone
  EXPECT_EQ(game->getStartNode(), nullptr);
  EXPECT_FALSE(game->getIsStarted());
  // Stops 0.05 s short of the 1.5 s, with the 0.3 s above and two more frames taken off. The next
  // 0.1 s ends 0.05 s beyond it, which pins the start step to that short window.
  env.h.stepSeconds(1.5 - 0.3 - 2.0 / 60 - 0.05);
  EXPECT_FALSE(game->getIsStarted());
  env.h.stepSeconds(0.1);
  EXPECT_TRUE(game->getIsStarted());
  EXPECT_TRUE(game->getAcceptsTaps());
  EXPECT_TRUE(game->getHud()->isVisible());
  // The guide fades to nothing but is not removed, so it goes on counting among the game's
  // children.
  EXPECT_EQ(guide->getOpacity(), 0);
  EXPECT_EQ(guide->getParent(), game);
}

TEST(CircleGameStart, StartStepFadesTheFirstCircleAndTheDotDiesWhenItIsGone) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.play();
  GameCircle* first = circle_game_test::circleAt(game, 0, 0);
  // play() leaves 0.1 s after the start step; the fade starts 0.5 s after it.
  env.h.stepSeconds(0.35);
  EXPECT_EQ(first->getOpacity(), 255);
  // Brings the time since the start step to 0.1 + 0.35 + 4.45 = 4.9 s: the circle is faint but
  // still carries the dot. The 0.15 s further down makes 5.05 s, past the end of the fade at 5 s,
  // and the dot dies as soon as its circle is hidden.
  env.h.stepSeconds(4.45);
  EXPECT_TRUE(first->isVisible());
  EXPECT_GT(first->getOpacity(), 0);
  EXPECT_FALSE(game->getIsGameOver());
  env.h.stepSeconds(0.15);
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(game->getIsGameOver());
  EXPECT_FALSE(game->getDot()->isVisible());
  EXPECT_EQ(env.effects("end.mp3"), 1u);
}

TEST(CircleGameLaunch, TapShootsTheDotOutwardAt380) {
  TovinEnv env;
  env.useChunk(kOneCircle);
  CircleGame* game = env.play();
  GameCircle* first = circle_game_test::circleAt(game, 0, 0);
  // Both places are read before the touch, because the launch takes the dot off its circle and
  // sets it moving.
  const kite::Vec2 from = game->getDot()->getPosition();
  const kite::Vec2 centre = centreOf(game, first);
  // Pressing is enough to launch, as the finger is lifted only further down. The touched point has
  // no part in the direction, which is checked against the line from the centre to the dot.
  env.h.touchDown(0, kite::Vec2(300, 100));
  env.h.step();
  const kite::Vec2 v = game->getDot()->getNonRotateSpeed();
  EXPECT_NEAR(v.length(), 380, 1e-3);
  // The direction has to come from the dot's place before the circle turns again. One frame at 80
  // degrees per second is 1.33 degrees and would shift the result by about 0.02, far more than the
  // 1e-4 allowed.
  const kite::Vec2 out = (from - centre).normalized();
  EXPECT_NEAR(v.x / 380, out.x, 1e-4);
  EXPECT_NEAR(v.y / 380, out.y, 1e-4);
  EXPECT_EQ(game->getDot()->getOnCircle(), nullptr);
  EXPECT_EQ(game->getDot()->getLastOnCircle(), first);
  EXPECT_FLOAT_EQ(game->getDot()->getScale(), 1.4f);
  env.h.step();  // scaling back over 0.3 s
  // 0.3 s are 18 frames, so the first one takes off 0.4 / 18 = 0.022 and leaves 1.378.
  EXPECT_NEAR(game->getDot()->getScale(), 1.4f - 0.4f / 18, 1e-4);
  EXPECT_TRUE(env.h.log().contains("roation is "));
  // In flight, taps do nothing.
  env.h.touchUp(0, kite::Vec2(300, 100));
  // Finger 0 was still down from the launch; it is lifted first so that this tap is a new press.
  env.h.tap(kite::Vec2(300, 100));
  EXPECT_EQ(game->getDot()->getNonRotateSpeed(), v);
  env.h.stepSeconds(0.3);
  EXPECT_FLOAT_EQ(game->getDot()->getScale(), 1.0f);
}

TEST(CircleGameLaunch, LauncherTakesNoTapAndShootsTowardItsAimAfterHalfASecond) {
  TovinEnv env;
  // The launcher aims straight left of its centre.
  env.useChunk(chunk(
      300, {circle("CircleType1", 240, 40), circle_game_test::launcher(240, 260, -60, 0, 120)}));
  CircleGame* game = env.play();
  CircleType5* launcher = circle_game_test::circleAt<CircleType5>(game, 0, 1);
  ASSERT_NE(launcher, nullptr);
  const kite::Vec2 centre = centreOf(game, launcher);
  circle_game_test::fly(game, centre - kite::Vec2(0, 100), kite::Vec2(0, 380));
  // From 100 below the centre to the radius of 60 is 40 units, about 7 frames. Twelve are stepped,
  // so the dot has landed while the half second before the shot is still running.
  env.h.stepSeconds(0.2);
  ASSERT_EQ(game->getDot()->getOnCircle(), launcher);
  EXPECT_TRUE(game->getDot()->getIgnorePositioning());
  // The launcher's speed is 2999 while it holds the dot and must return to the 120 of its tag. The
  // fast spin does not disturb the aim, since this kind turns only its inner circle.
  EXPECT_FLOAT_EQ(launcher->getRotatingSpeed(), 2999);
  env.h.tap(kite::Vec2(100, 100));
  EXPECT_EQ(game->getDot()->getOnCircle(), launcher);
  // Pulled to the centre, then shot left, with the speed put back.
  env.h.stepSeconds(0.25);
  EXPECT_NEAR(game->getDot()->getPositionX(), centre.x, 0.5);
  EXPECT_NEAR(game->getDot()->getPositionY(), centre.y, 0.5);
  // The dot has been held for about 0.35 s, and these 0.3 s take it past the half second. Only the
  // direction of the aim's offset (-60, 0) counts, not its length: the velocity becomes (-380, 0).
  env.h.stepSeconds(0.3);
  EXPECT_EQ(game->getDot()->getOnCircle(), nullptr);
  EXPECT_FALSE(game->getDot()->getIgnorePositioning());
  EXPECT_NEAR(game->getDot()->getNonRotateSpeed().x, -380, 1e-3);
  EXPECT_NEAR(game->getDot()->getNonRotateSpeed().y, 0, 1e-3);
  EXPECT_FLOAT_EQ(launcher->getRotatingSpeed(), 120);
  EXPECT_EQ(game->getDot()->getLastOnCircle(), launcher);
  // It fades like any landing circle.
  env.h.stepSeconds(5);
  EXPECT_FALSE(launcher->isVisible());
}

TEST(CircleGameLaunch, LauncherCallBackAfterGameOverShootsNothing) {
  TovinEnv env;
  env.useChunk(
      chunk(300, {circle("CircleType1", 240, 40), circle_game_test::launcher(240, 260, -60, 0)}));
  CircleGame* game = env.play();
  CircleType5* launcher = circle_game_test::circleAt<CircleType5>(game, 0, 1);
  const kite::Vec2 centre = centreOf(game, launcher);
  circle_game_test::fly(game, centre - kite::Vec2(0, 100), kite::Vec2(0, 380));
  env.h.stepSeconds(0.2);
  ASSERT_EQ(game->getDot()->getOnCircle(), launcher);
  // The launch was already scheduled at landing, so it now comes due in a finished game. With the
  // started flag off as well, the call could be mistaken for a first tap, which is the second
  // thing this test rules out.
  CircleGameProbe::isGameOver(game) = true;
  CircleGameProbe::isStarted(game) = false;  // as the game-over panel leaves it
  const size_t children = game->getChildrenCount();
  env.h.stepSeconds(0.6);
  // Neither a launch nor the first-tap start: the dot stays held.
  EXPECT_EQ(game->getDot()->getNonRotateSpeed(), kite::Vec2(0, 380));
  // The speed above is still the one fly() set, since a launcher does not clear it on landing as a
  // plain circle does. A launch would have turned it left, freed the dot, recorded the launcher as
  // last circle and restored its speed.
  EXPECT_EQ(game->getDot()->getOnCircle(), launcher);
  EXPECT_EQ(game->getDot()->getLastOnCircle(), nullptr);
  EXPECT_FLOAT_EQ(launcher->getRotatingSpeed(), 2999);
  // A first-tap start would add the guide as a child and refuse further taps.
  EXPECT_EQ(game->getChildrenCount(), children);
  EXPECT_TRUE(game->getAcceptsTaps());
}

}  // namespace
