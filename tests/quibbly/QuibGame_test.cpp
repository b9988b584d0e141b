// The Quibbly play layer: the level table and the seed, the build before
// the start tap, the start, the vegetables' flights and draws, the answers
// with their marks and level rows, and the answer timer.
#include "QuibGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/Object.h"
#include "kite/ProgressTimer.h"
#include "kite/Random.h"
#include "kite/Sprite.h"
#include "kite/Texture2D.h"
#include "kite/TextureCache.h"
#include "quib_fixture.h"

namespace {

using kite::Vec2;
using quib_test::PlayEnv;

constexpr kite::Control::EventType kUp = kite::Control::EventType::TouchUpInside;

// PlayEnv is a second base, so the test bodies reach game and audio by their bare names. gtest
// builds a new object for each TEST_F, so no test sees the score, state or sounds of another.
struct QuibGameTest : ::testing::Test, PlayEnv {};

// Compares texture pointers, which works because the cache hands back the same texture for the
// same file name. A null sprite or one without a texture is refused first, so two missing textures
// can't pass as equal.
bool showsImage(const kite::Sprite* sprite, const char* file) {
  return sprite && sprite->getTexture() &&
         sprite->getTexture() == kite::TextureCache::shared().addImage(file);
}

// Looks through direct children and returns the first hit, so a sprite inside the HUD must be
// asked for with the HUD as parent. Children of other types become null in the cast, and
// showsImage refuses null.
kite::Sprite* spriteOf(kite::Node* parent, const char* file) {
  for (kite::Node* child : parent->getChildren()) {
    kite::Sprite* sprite = dynamic_cast<kite::Sprite*>(child);
    if (showsImage(sprite, file)) return sprite;
  }
  return nullptr;
}

// Each axis may be off by a hundredth of a point, which absorbs the float rounding of scaled
// layouts and finished moves.
void expectNear(const Vec2& actual, const Vec2& expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f);
  EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

// A child that isn't in the list gives the list's length, not an error, so callers should know
// beforehand that the node is a child.
size_t indexOf(kite::Node* parent, kite::Node* child) {
  size_t i = 0;
  for (kite::Node* c : parent->getChildren()) {
    if (c == child) return i;
    ++i;
  }
  return i;
}

// Finds a label by its exact text among the direct children. Null means that no label has that
// text at this moment, so callers assert on the result before using it.
kite::Label* labelWithText(kite::Node* parent, const std::string& text) {
  for (kite::Node* child : parent->getChildren())
    if (kite::Label* label = dynamic_cast<kite::Label*>(child))
      if (label->getString() == text) return label;
  return nullptr;
}

// Pins the tuning data value by value. Each row holds the score that ends it, the flight time and
// the answer time in seconds; a change to the game's balance has to be repeated here.
TEST(QuibGameTableTest, LevelRowsAndVegetablesAreFixed) {
  const struct {
    int scoreReq;
    float flyingDur;
    float timeLimit;
  } rows[] = {{1, 0.6f, 3.0f},  {3, 0.55f, 2.7f},  {5, 0.5f, 2.5f},
              {7, 0.45f, 2.2f}, {9, 0.4f, 2.0f},   {12, 0.35f, 1.5f},
              {15, 0.3f, 1.3f}, {20, 0.25f, 1.2f}, {25, 0.2f, 1.0f}};
  const std::vector<LevelInfo> table = QuibGame::levelTable();
  // An assertion and not an expectation, because the loop indexes rows by the table's size and a
  // longer table would read past the nine rows.
  ASSERT_EQ(table.size(), 9u);
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].scoreReq, rows[i].scoreReq) << i;
    EXPECT_FLOAT_EQ(table[i].flyingDur, rows[i].flyingDur) << i;
    EXPECT_FLOAT_EQ(table[i].timeLimit, rows[i].timeLimit) << i;
  }
  const char* images[] = {"qb_carrots.png", "qb_potato.png",   "qb_tomato.png",  "qb_broccoli.png",
                          "qb_onions.png",  "qb_cucumber.png", "qb_cabbage.png", "qb_eggplant.png",
                          "qb_peppers.png", "qb_pumpkin.png"};
  // The order matters as much as the names: a random draw is an index into this array, and the
  // sprite's tag carries the same index. Swapping two files would change which picture a given
  // seed shows.
  for (int i = 0; i < QuibGame::kVegetableCount; ++i)
    EXPECT_STREQ(QuibGame::kVegetableImages[i], images[i]) << i;
}

// The cases sit around the points where the low 32 bits change sign or start again. 2147483648
// sets just the top bit and becomes INT32_MIN, while 4294967296 + 5 has gone round once and leaves
// 5. 1767225600000 goes round 411 times and leaves 1994041344, so that seed is positive.
TEST(QuibGameTableTest, SeedIsTheLowThirtyTwoBitsOfTheMillisecondsAsSigned) {
  const struct {
    int64_t millis;
    int32_t seed;
  } cases[] = {
      {0, 0},
      {2147483647, 2147483647},
      {2147483648LL, INT32_MIN},
      {4294967296LL + 5, 5},
      {1767225600000LL, static_cast<int32_t>(1767225600000LL % 4294967296LL - 4294967296LL)},
      {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(QuibGame::seedFromMillis(c.millis), c.seed) << c.millis;
}

// Repeats the game's draw with a generator of its own. The two agree only if the game seeds from
// the clock as expected and takes no other draw before the first vegetable.
TEST_F(QuibGameTest, FirstVegetableIsTheFirstDrawOfTheClockSeed) {
  // The harness clock starts at 2026-01-01T00:00:00Z: far past 2^31 ms.
  kite::Random48 expected(QuibGame::seedFromMillis(int64_t{1767225600} * 1000));
  // Maps a 31-bit draw to 0 to 9 by dividing by 2^31 and cutting off the fraction: 1073741824
  // gives 0.5 * 10 = 5. The largest draw, 2147483647, stays just below 10 and gives 9, so the
  // index can't run off the image table.
  const int index = static_cast<int>(static_cast<double>(expected.next31()) / 2147483648.0 * 10);
  kite::Sprite* first = game->getCurrentVegetable();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getTag(), index);
  EXPECT_TRUE(showsImage(first, QuibGame::kVegetableImages[index]));
  EXPECT_TRUE(h.log().contains("vegetable 1 is index " + std::to_string(index)));
}

// Checks the built scene before any tap. The order of the checks counts, as time is stepped in the
// middle: the prompt's label is read at the start, the first vegetable and the HUD after the
// fade-in has run.
TEST_F(QuibGameTest, BeforeTheStartTapTheFirstVegetableAndThePromptShow) {
  EXPECT_EQ(game->getState(), QuibGame::kStateWaiting);
  EXPECT_EQ(game->getScore(), 0);
  EXPECT_EQ(game->getCurrentLevelIndex(), 0);
  EXPECT_EQ(game->getPreviousVegetable(), nullptr);

  // Backgrounds at depth 0, each scaled to the 480 x 320 view.
  kite::Sprite* back = spriteOf(game, "qb_playing_02.png");
  kite::Sprite* front = spriteOf(game, "qb_playing_01.png");
  ASSERT_TRUE(back && front);
  expectNear(back->getPosition(), Vec2(240, 160));
  expectNear(front->getPosition(), Vec2(240, 140));
  for (kite::Sprite* s : {back, front}) {
    EXPECT_EQ(s->getLocalZOrder(), 0);
    // Content size is unscaled, so it is multiplied by the scale of its own axis. The two axes are
    // checked apart because the image may be stretched unevenly to fill the view.
    EXPECT_NEAR(s->getContentSize().width * s->getScaleX(), 480, 0.01f);
    EXPECT_NEAR(s->getContentSize().height * s->getScaleY(), 320, 0.01f);
  }
  // Both share depth 0, so their order among the children decides which is drawn on top.
  EXPECT_LT(indexOf(game, back), indexOf(game, front)) << "the front drawn over the back";

  kite::Label* prompt = game->getPromptLabel();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->getString(), "REMEMBER THIS VEGETABLE");
  EXPECT_EQ(prompt->getTTFConfig().fontFilePath, "ws.ttf");
  EXPECT_FLOAT_EQ(prompt->getTTFConfig().fontSize, 20);
  EXPECT_EQ(prompt->getLocalZOrder(), 5);
  expectNear(prompt->getPosition(), Vec2(240, 115));
  EXPECT_EQ(prompt->getTextColor(), kite::Color4B(0, 0, 0, 255));
  EXPECT_FLOAT_EQ(prompt->getDimensions().width, 432);
  EXPECT_FLOAT_EQ(prompt->getDimensions().height, 120);
  EXPECT_EQ(prompt->getHorizontalAlignment(), kite::TextHAlignment::Center);

  kite::Label* tap = game->getTapToStartLabel();
  ASSERT_TRUE(tap);
  EXPECT_EQ(tap->getString(), "TAP TO START");
  EXPECT_FLOAT_EQ(tap->getTTFConfig().fontSize, 18);
  expectNear(tap->getPosition(), Vec2(240, 120));
  EXPECT_EQ(tap->getTextColor(), kite::Color4B(0, 0, 0, 255));
  EXPECT_EQ(tap->getOpacity(), 0);
  // The two steps add up to 0.95 s, so the label must be clear at 0.6 s and fully opaque by 0.95
  // s.
  h.stepSeconds(0.6);
  EXPECT_EQ(tap->getOpacity(), 0) << "fades in only after 0.7 s";
  h.stepSeconds(0.35);
  EXPECT_EQ(tap->getOpacity(), 255);

  // The first vegetable: at (centre x, centre y + 20), depth 1, from scale
  // 2 and transparent to scale 1, opaque.
  kite::Sprite* veg = game->getCurrentVegetable();
  ASSERT_TRUE(veg);
  // Read after the 0.95 s stepped above, when the shrink from scale 2 and the fade-in have ended.
  // Moving these lines before the steps would catch the sprite in the middle of its entrance.
  expectNear(veg->getPosition(), Vec2(240, 180));
  EXPECT_EQ(veg->getLocalZOrder(), 1);
  EXPECT_FLOAT_EQ(veg->getScale(), 1.0f);
  EXPECT_EQ(veg->getOpacity(), 255);

  // The controls are there but invisible, the buttons hidden.
  kite::Node* hud = game->getHudNode();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->getLocalZOrder(), 5);
  // With cascading on, the HUD's opacity of 0 hides its children too, whatever their own opacity.
  // That is why the clock, the circle and the score can already be in place here, and why raising
  // one value later brings them in.
  EXPECT_EQ(hud->getOpacity(), 0);
  EXPECT_TRUE(hud->isCascadeOpacityEnabled());
  ASSERT_TRUE(game->getYesButton() && game->getNoButton());
  EXPECT_FALSE(game->getYesButton()->isVisible());
  EXPECT_FALSE(game->getNoButton()->isVisible());
  expectNear(game->getYesButton()->getPosition(), Vec2(400, 80));
  expectNear(game->getNoButton()->getPosition(), Vec2(80, 80));
  EXPECT_EQ(game->getYesButton()->getParent(), hud);

  kite::ProgressTimer* bar = game->getTimeBar();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isVisible());
  expectNear(bar->getPosition(), Vec2(53, 247));
  EXPECT_EQ(bar->getType(), kite::ProgressTimer::Type::Radial);
  EXPECT_TRUE(bar->isReverseDirection());
  EXPECT_TRUE(showsImage(bar->getSprite(), "qb_time_01.png"));
  kite::Sprite* clock = spriteOf(hud, "qb_time.png");
  ASSERT_TRUE(clock);
  expectNear(clock->getPosition(), Vec2(50, 250));
  kite::Sprite* circle = spriteOf(hud, "qb_number_circles.png");
  ASSERT_TRUE(circle);
  expectNear(circle->getPosition(), Vec2(420, 250));
  kite::Label* score = game->getScoreLabel();
  ASSERT_TRUE(score);
  EXPECT_EQ(score->getString(), "0");
  EXPECT_FLOAT_EQ(score->getTTFConfig().fontSize, 30);
  expectNear(score->getPosition(), Vec2(420, 250));
  EXPECT_EQ(score->getTextColor(), kite::Color4B(40, 194, 188, 255));

  // A tap where the yes button would be only starts the game.
  h.tap(worldOf(game->getYesButton()));
  // A score of 0 together with the flying state shows that the touch was taken as the start tap
  // and not also as an answer.
  EXPECT_EQ(game->getScore(), 0);
  EXPECT_EQ(game->getState(), QuibGame::kStateFlying);
}

// Follows the count-in along its time line: the sound and the START label come with the tap, play
// opens 1.8 s later, and the HUD and the labels finish fading after that.
TEST_F(QuibGameTest, StartTapCountsInAndOpensTheFirstComparison) {
  h.tap(Vec2(240, 250));
  EXPECT_EQ(game->getState(), QuibGame::kStateFlying);
  EXPECT_EQ(timesPlayed("ready.mp3"), 1);
  kite::Label* start = labelWithText(game, "START");
  ASSERT_TRUE(start);
  EXPECT_FLOAT_EQ(start->getTTFConfig().fontSize, 26);
  EXPECT_TRUE(start->isOutlineEnabled());
  EXPECT_FLOAT_EQ(start->getOutlineSize(), 3);
  EXPECT_EQ(start->getTextColor(), kite::Color4B(0, 0, 0, 255));
  expectNear(start->getPosition(), Vec2(240, 160));
  EXPECT_EQ(start->getLocalZOrder(), 5);

  // A second tap while starting does nothing.
  h.tap(Vec2(240, 250));
  EXPECT_EQ(timesPlayed("ready.mp3"), 1);

  // 1.65 s and the 0.15 s that follows make up the 1.8 s, so the looping clock has to start inside
  // the second step.
  h.stepSeconds(1.65);
  EXPECT_EQ(timesPlayed("clock.mp3"), 0) << "play starts 1.8 s after the tap";
  h.stepSeconds(0.15);
  EXPECT_EQ(game->getState(), QuibGame::kStateAnswering);
  const std::vector<kite::AudioCall> plays = audio->callsNamed("playEffect");
  ASSERT_FALSE(plays.empty());
  bool clockLoops = false;
  // Searches for the name inside the path, so a folder in front of it does no harm. If the clock
  // were started more than once, the flag of the last call would win.
  for (const kite::AudioCall& c : plays)
    if (c.file.find("clock.mp3") != std::string::npos) clockLoops = c.loop;
  EXPECT_TRUE(clockLoops);
  EXPECT_EQ(timesPlayed("switch.mp3"), 1);
  EXPECT_TRUE(game->getTimeBar()->isVisible());
  EXPECT_TRUE(game->getYesButton()->isVisible());
  EXPECT_TRUE(game->getNoButton()->isVisible());
  EXPECT_EQ(game->getPromptLabel()->getString(), "DOES THIS VEGETABLE MATCH THE PREVIOUS ONE?");
  // This was null before the start. Opening play has moved the remembered vegetable into this
  // place and drawn a new current one, which gives the player a pair to compare.
  ASSERT_TRUE(game->getPreviousVegetable());
  h.stepSeconds(0.15);
  EXPECT_EQ(game->getHudNode()->getOpacity(), 255);
  EXPECT_EQ(game->getTapToStartLabel()->getOpacity(), 0);
  EXPECT_EQ(start->getParent(), game) << "the START label stays a child";
  h.stepSeconds(0.6);
  EXPECT_EQ(start->getOpacity(), 0);
}

TEST_F(QuibGameTest, VegetablesFlyOutLeftAndInFromTheRight) {
  startPlay();
  // These references keep both sprites alive past their removal from the scene. Without them the
  // parent check on the outgoing sprite, after the next change, could read a freed object.
  kite::RefPtr<kite::Sprite> out(game->getPreviousVegetable());
  kite::RefPtr<kite::Sprite> in(game->getCurrentVegetable());
  ASSERT_TRUE(out && in);
  EXPECT_NE(out.get(), in.get());
  EXPECT_EQ(in->getLocalZOrder(), 1);
  // First flight of row 0: 0.6 s.
  h.stepSeconds(0.65);
  // The target is one full width left of the edge. With a centred anchor, a sprite at scale 1.5
  // reaches 0.75 of its width from its centre, so at this point none of it is left in view.
  expectNear(out->getPosition(), Vec2(-out->getContentSize().width, 180));
  EXPECT_FLOAT_EQ(out->getScale(), 1.5f);
  expectNear(in->getPosition(), Vec2(240, 180));
  EXPECT_FLOAT_EQ(in->getScale(), 1.0f);

  // The next change removes the vegetable that flew out.
  makeMatch(true);
  // The handler is called directly, with no sender. makeMatch has settled what the comparison
  // yields, so this yes is right whatever was drawn, and a right answer brings on the next change.
  game->trueButtonTapped(nullptr, kUp);
  EXPECT_EQ(out->getParent(), nullptr);
  EXPECT_EQ(game->getPreviousVegetable(), in.get());
  kite::Sprite* next = game->getCurrentVegetable();
  // No frame has run since the answer, so the new vegetable still stands at its starting point,
  // one width beyond the right edge at 480.
  EXPECT_NEAR(next->getPositionX(), 480 + next->getContentSize().width, 1.0f);
  EXPECT_FLOAT_EQ(next->getScale(), 1.5f);
}

// An answer is right when yes or no agrees with whether the two vegetables match. The four cases
// are the whole truth table, so neither button can be right by habit.
TEST_F(QuibGameTest, AnswersAreRightWhenTheButtonMatchesTheComparison) {
  const struct {
    bool yes;
    bool match;
    bool right;
  } cases[] = {
      {true, true, true}, {true, false, false}, {false, false, true}, {false, true, false}};
  for (const auto& c : cases) {
    // A wrong answer ends the run, so each case plays in an environment of its own. The fixture
    // has a game too: without the env prefix a line here would quietly look at that other,
    // unstarted run.
    PlayEnv env;
    env.startPlay();
    env.makeMatch(c.match);
    kite::ControlButton* button = c.yes ? env.game->getYesButton() : env.game->getNoButton();
    if (c.yes)
      env.game->trueButtonTapped(nullptr, kUp);
    else
      env.game->falseButtonTapped(nullptr, kUp);
    SCOPED_TRACE(std::string(c.yes ? "yes" : "no") + (c.match ? " on a match" : " on a change"));
    EXPECT_EQ(env.game->getScore(), c.right ? 1 : 0);
    EXPECT_EQ(env.timesPlayed(c.right ? "button_yes.mp3" : "button_no.mp3"), 1);
    EXPECT_EQ(env.game->getState(), c.right ? QuibGame::kStateFlying : QuibGame::kStateOver);
    // The mark is a child of the tapped button and is found by its tag, so its position is in the
    // button's coordinates and half the button's size means its centre.
    kite::Sprite* mark = dynamic_cast<kite::Sprite*>(button->getChildByTag(QuibGame::kMarkTag));
    ASSERT_TRUE(mark);
    EXPECT_TRUE(showsImage(mark, c.right ? "qb_yes.png" : "qb_no.png"));
    expectNear(mark->getPosition(),
               Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
    // Long enough for the mark of a right answer to be taken away. After this step the old mark
    // pointer is only compared and never followed, as the sprite may be gone.
    env.h.stepSeconds(0.35);
    if (c.right)
      EXPECT_EQ(button->getChildByTag(QuibGame::kMarkTag), nullptr);
    else
      EXPECT_EQ(button->getChildByTag(QuibGame::kMarkTag), mark) << "a wrong mark stays";
  }
}

TEST_F(QuibGameTest, TappedButtonsAnswer) {
  startPlay();
  // Gives the HUD time to fade in, which is complete 0.15 s after play opens. Unlike the direct
  // handler calls elsewhere, this touch goes through the button itself and so covers the wiring
  // between the two.
  h.stepSeconds(0.2);
  makeMatch(false);
  h.tap(worldOf(game->getNoButton()));
  EXPECT_EQ(game->getScore(), 1);
}

// The opening comparison can be answered while its vegetable is still flying; from the second one
// on, answers count only after landing.
TEST_F(QuibGameTest, LaterComparisonsOpenOnlyOnArrival) {
  startPlay();
  makeMatch(true);
  game->trueButtonTapped(nullptr, kUp);  // during the first flight: accepted
  EXPECT_EQ(game->getScore(), 1);
  EXPECT_EQ(game->getState(), QuibGame::kStateFlying);
  // Row 1 from the vegetable that follows: 0.55 s flights, 2.7 s to answer.
  EXPECT_EQ(game->getCurrentLevelIndex(), 1);
  EXPECT_FLOAT_EQ(game->getTimeLimit(), 2.7f);
  EXPECT_TRUE(h.log().contains("flying dur is 0.550000,timeLimit is 2.700000"));
  // 0.3 s is inside the 0.55 s flight of row 1, so this answer must be dropped. The later 0.35 s
  // brings the total to 0.65 s, past the landing, and the same call then scores.
  h.stepSeconds(0.3);
  makeMatch(true);
  game->trueButtonTapped(nullptr, kUp);
  EXPECT_EQ(game->getScore(), 1) << "ignored while the vegetable flies";
  EXPECT_FLOAT_EQ(game->getElapsed(), 0) << "time stands still in flight";
  h.stepSeconds(0.35);
  EXPECT_EQ(game->getState(), QuibGame::kStateAnswering);
  game->trueButtonTapped(nullptr, kUp);
  EXPECT_EQ(game->getScore(), 2);
}

// Calls winAtButton directly, which scores without waiting for flights, so thirty points can be
// reached without stepping any time.
TEST_F(QuibGameTest, EachScoringThresholdMovesOneRowOn) {
  startPlay();
  // A row is left when the score reaches that row's own scoreReq. A score of 3 meets row 1's 3 and
  // moves to row 2; 11 stays in row 5, which asks for 12. Past the last row's 25 the index stays
  // at 8.
  const struct {
    int score;
    int row;
  } steps[] = {{1, 1},  {2, 1},  {3, 2},  {5, 3},  {7, 4},  {9, 5}, {11, 5},
               {12, 6}, {15, 7}, {19, 7}, {20, 8}, {25, 8}, {30, 8}};
  int score = 0;
  for (const auto& s : steps) {
    while (score < s.score) {
      game->winAtButton(true, game->getYesButton());
      ++score;
    }
    EXPECT_EQ(game->getScore(), s.score);
    EXPECT_EQ(game->getCurrentLevelIndex(), s.row) << "score " << s.score;
  }
  // The last row: 0.2 s flights and 1.0 s to answer.
  EXPECT_FLOAT_EQ(game->getTimeLimit(), 1.0f);
  // The whole line is matched, with its six decimals and the flight time appearing twice, so any
  // change to the log format shows up here.
  EXPECT_TRUE(h.log().contains(
      "flying dur is 0.200000,timeLimit is 1.000000,flying dur is 0.200000,currentLevelIndex 8,"
      "score req 25"));
}

TEST_F(QuibGameTest, TimeOutWhenElapsedReachesTheLimit) {
  startPlay();
  ASSERT_EQ(game->getState(), QuibGame::kStateAnswering);
  // update is called by hand with a chosen time step, so the total is set precisely instead of
  // being built from frames. Whatever ran since play opened must be under 0.1 s for this to stay
  // below the limit of 3.
  game->update(2.9f);
  EXPECT_EQ(game->getState(), QuibGame::kStateAnswering);
  EXPECT_NEAR(game->getTimeBar()->getPercentage(), (1 - game->getElapsed() / 3.0f) * 100, 0.01f);
  // Adds just what is missing. Both floats lie close together, so the difference is exact and the
  // sum lands on 3.0 itself, which tells a check for "at least" from one for "more than".
  game->update(3.0f - game->getElapsed());
  EXPECT_EQ(game->getState(), QuibGame::kStateTimedOut) << "elapsed equal to the limit counts";
  EXPECT_EQ(timesPlayed("timeup.mp3"), 1);
  kite::Label* label = labelWithText(game, "TIME OUT");
  ASSERT_TRUE(label);
  EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 30);
  EXPECT_FLOAT_EQ(label->getOutlineSize(), 3);
  EXPECT_EQ(label->getTextColor(), kite::Color4B(0, 0, 0, 255));
  expectNear(label->getPosition(), Vec2(240, 160));
  // No frame has run since the time-out, so the label still has its starting scale.
  EXPECT_FLOAT_EQ(label->getScale(), 0);

  // Answers in between do nothing; the run ends 0.8 s later.
  makeMatch(true);
  game->trueButtonTapped(nullptr, kUp);
  EXPECT_EQ(game->getScore(), 0);
  // 0.75 s and 0.1 s fall on either side of the 0.8 s delay, so an end that comes too early or too
  // late is caught.
  h.stepSeconds(0.75);
  EXPECT_EQ(timesPlayed("gameover.mp3"), 0);
  h.stepSeconds(0.1);
  EXPECT_EQ(game->getState(), QuibGame::kStateOver);
  EXPECT_EQ(timesPlayed("gameover.mp3"), 1);
}

TEST_F(QuibGameTest, RunningTimeShowsOnTheBarAndTheScoreEveryFrame) {
  startPlay();
  const float before = game->getElapsed();
  h.stepSeconds(1.0);
  // The difference is measured because some time may have passed since play opened. The tolerance
  // of 0.02 s is a little more than one frame at 60 per second.
  EXPECT_NEAR(game->getElapsed() - before, 1.0f, 0.02f);
  EXPECT_NEAR(game->getTimeBar()->getPercentage(), (1 - game->getElapsed() / 3.0f) * 100, 0.01f);
  makeMatch(true);
  game->trueButtonTapped(nullptr, kUp);
  // The label is read after one further frame, so the score may reach it through the frame update
  // and need not be written by the answer itself.
  h.step();
  EXPECT_EQ(game->getScoreLabel()->getString(), "1");
}

TEST_F(QuibGameTest, AFlightEndingAfterTheRunLeavesItOver) {
  // A wrong answer during the first flight ends the run; the second
  // vegetable's arrival must not open answers again.
  startPlay();
  makeMatch(false);
  game->trueButtonTapped(nullptr, kUp);
  ASSERT_EQ(game->getState(), QuibGame::kStateOver);
  // 0.7 s is longer than the 0.6 s flight, so the arrival has had its chance to reopen the answers
  // by the time the state is read.
  h.stepSeconds(0.7);
  EXPECT_EQ(game->getState(), QuibGame::kStateOver);
}

// Ten equally likely vegetables would match about 10 percent of the time, so 55 percent shows that
// matches are favoured on purpose. With 4000 draws the standard deviation is about 0.008, which
// makes the tolerance of 0.03 nearly four of them.
TEST_F(QuibGameTest, AboutFiftyFivePercentOfVegetablesMatch) {
  startPlay();
  int matches = 0;
  constexpr int kDraws = 4000;
  for (int i = 0; i < kDraws; ++i) {
    game->changeQuibs();
    // Tags hold the image index, so equal tags mean the same vegetable even though the sprites
    // differ. The comparison adds 1 or 0.
    matches += game->getCurrentVegetable()->getTag() == game->getPreviousVegetable()->getTag();
  }
  EXPECT_NEAR(static_cast<double>(matches) / kDraws, 0.55, 0.03);
}

}  // namespace
