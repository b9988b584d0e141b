// The rate prompt: the gate over the three stored counters and the day of
// the month, the counting when it shows, and its two buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "QFAlertView.h"
#include "kite/Clock.h"
#include "kite/ControlButton.h"
#include "kite/Label.h"
#include "kite/NineSliceSprite.h"
#include "kite/Platform.h"
#include "kite/PlatformChannel.h"
#include "kite/TextureCache.h"
#include "overlay_fixture.h"

namespace {

using kite::Vec2;
using overlay_test::OverlayEnv;

constexpr int64_t kJan1 = 1767225600;  // 2026-01-01T00:00:00Z, a Thursday
constexpr int64_t kDay = 86400;
// Four days after the 1st is the 5th, so the stored day in the tests below reads 5.
constexpr int64_t kJan5 = kJan1 + 4 * kDay;
// January has 31 days, so 35 days after 1 January is 5 February. The prompt stores a day number
// without its month, so this instant looks like the same day as kJan5.
constexpr int64_t kFeb5 = kJan1 + 35 * kDay;

// Tap points in scene coordinates. PromptLayout finds the buttons at (0, -40) and (0, -80) inside
// the alert, which puts the alert's origin at (240, 160): 160 - 40 = 120 and 160 - 80 = 80. Moving
// the buttons means changing both places.
const Vec2 kOkButton(240, 120);
const Vec2 kNoButton(240, 80);

// The options have to be complete before OverlayEnv is built, because its constructor hands them
// straight to the harness. The offset is in seconds, so UTC+10 is 36000.
testing_support::HarnessOptions at(int64_t seconds, long utcOffset = 0, int targetOs = 1) {
  testing_support::HarnessOptions options;
  options.startSeconds = seconds;
  options.utcOffset = utcOffset;
  options.targetOs = targetOs;
  return options;
}

// Looks at direct children alone. An alert that is still closing remains a child and is counted,
// which is why the button tests step 0.3 s before they expect zero.
size_t alertsIn(const kite::Node* parent) {
  return static_cast<size_t>(std::count_if(
      parent->getChildren().begin(), parent->getChildren().end(),
      [](kite::Node* child) { return dynamic_cast<QFAlertView*>(child) != nullptr; }));
}

// Matches the whole message text, so the same message with parameters added would not count.
// OverlayEnv clears this shared record when it is built, so the count covers one test.
size_t sentCount(const std::string& text) {
  const auto& sent = kite::PlatformChannel::shared().sent();
  return static_cast<size_t>(std::count(sent.begin(), sent.end(), text));
}

// One stored state and the answer expected from the gate. A zero in hasRated, lastDay or shown
// means that counter is left unwritten.
struct GateCase {
  const char* name;
  int64_t now;
  long utcOffset;
  int hasRated, lastDay, shown;
  bool allowed;
};

TEST(RatePromptTest, GateTable) {
  // The two local-day rows cross midnight in opposite directions. 15:00 UTC on the 5th plus 10
  // hours is 01:00 on the 6th, so a last day of 5 no longer blocks. 05:00 UTC on the 5th minus 10
  // hours is 19:00 on the 4th, so a last day of 4 still does.
  const GateCase cases[] = {
      {"fresh installation", kJan1, 0, 0, 0, 0, true},
      {"rated", kJan5, 0, 1, 0, 0, false},
      {"rated, shown below twice", kJan5, 0, 1, 1, 1, false},
      {"shown today", kJan5, 0, 0, 5, 1, false},
      {"shown on another day", kJan5, 0, 0, 4, 1, true},
      {"same day of a later month", kFeb5, 0, 0, 5, 1, false},
      {"shown twice", kJan5, 0, 0, 1, 2, false},
      {"the day is local: UTC+10 is already the 6th", kJan5 + 15 * 3600, 36000, 0, 5, 1, true},
      {"the day is local: UTC-10 is still the 4th", kJan5 + 5 * 3600, -36000, 0, 4, 1, false},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new environment for each row keeps counters from carrying over. If the rated flag of an
    // earlier row survived, "shown on another day" would be refused.
    OverlayEnv env(at(c.now, c.utcOffset));
    QFHelper* helper = QFHelper::getInstance();
    // Zeros are skipped rather than stored, so these rows also cover reading a counter that was
    // not set in the test.
    if (c.hasRated) helper->setCountOfThings(QFHelper::kHasRatedKey, c.hasRated);
    if (c.lastDay) helper->setCountOfThings(QFHelper::kLastPopRateDayKey, c.lastDay);
    if (c.shown) helper->setCountOfThings(QFHelper::kPopRateCountKey, c.shown);
    EXPECT_EQ(helper->canIPopRate(), c.allowed);
  }
}

TEST(RatePromptTest, ShowsOncePerDayAndTwiceAtMost) {
  OverlayEnv env(at(kJan5));
  QFHelper* helper = QFHelper::getInstance();
  // Both counters are written when the alert is shown, not when a button is pressed: nobody has
  // answered yet and they already read 1 and 5.
  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 1u);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kPopRateCountKey), 1);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kLastPopRateDayKey), 5);
  QFAlertView* first = helper->getRateAlert();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getParent(), env.parent);

  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 1u) << "not twice on one day";
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kPopRateCountKey), 1);

  // Moves the clock inside the same environment, so the stored counters stay. The first alert was
  // not closed, so a second showing makes two alerts on the layer.
  kite::Clock::shared().setStartInstant(kJan5 + kDay, 0);
  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 2u);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kPopRateCountKey), 2);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kLastPopRateDayKey), 6);

  // Nine days on is the 14th, a day that differs from the stored 6, so the refusal here comes from
  // the count of 2 and not from the day.
  kite::Clock::shared().setStartInstant(kJan5 + 9 * kDay, 0);
  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 2u) << "never a third time";
}

// The cached texture of a picture of the package (it must exist).
kite::Texture2D* texture(const std::string& file) {
  // The cache is asked for the same file the prompt used, so the tests can compare texture
  // pointers. EXPECT is used because a gtest ASSERT cannot return from a function that yields a
  // value.
  kite::Texture2D* t = kite::TextureCache::shared().addImage(file);
  EXPECT_NE(t, nullptr) << file;
  return t;
}

// Collects direct children in child order, including classes derived from T. PromptLayout relies
// on that order to tell OK (index 0) from NO (index 1), and sprites nested inside the buttons are
// left out.
template <typename T>
std::vector<T*> childrenOf(const kite::Node* node) {
  std::vector<T*> out;
  for (kite::Node* child : node->getChildren())
    if (auto* typed = dynamic_cast<T*>(child)) out.push_back(typed);
  return out;
}

// The window at its natural size in place of the scaled one, the OK and NO
// buttons and the message label, once the show animation has settled.
TEST(RatePromptTest, PromptLayout) {
  OverlayEnv env(at(kJan5));
  QFHelper* helper = QFHelper::getInstance();
  helper->showRatePage(env.parent);
  QFAlertView* alert = helper->getRateAlert();
  ASSERT_TRUE(alert);
  env.h.stepSeconds(0.5);

  kite::Sprite* window = alert->getBgWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->getParent(), alert);
  EXPECT_EQ(window->getTexture(), texture(QFAlertView::kEmptyWindowImage));
  EXPECT_FLOAT_EQ(window->getScaleX(), 1) << "the natural-size window replaces the scaled one";
  EXPECT_FLOAT_EQ(window->getScaleY(), 1);
  EXPECT_EQ(window->getPosition(), Vec2(0, 0));
  EXPECT_EQ(childrenOf<kite::Sprite>(alert).size(), 1u) << "the scaled window is gone";

  const std::vector<kite::ControlButton*> buttons = childrenOf<kite::ControlButton>(alert);
  // The loop below indexes two buttons, so any other count has to end the test here.
  ASSERT_EQ(buttons.size(), 2u);
  const Vec2 places[] = {Vec2(0, -40), Vec2(0, -80)};  // OK, then NO
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    kite::ControlButton* b = buttons[i];
    EXPECT_EQ(b->getPosition(), places[i]);
    EXPECT_EQ(b->getLocalZOrder(), 2);
    ASSERT_TRUE(b->getBackgroundSprite());
    EXPECT_EQ(b->getBackgroundSprite()->getTexture(), texture(QFHelper::kRateButtonImage));
    EXPECT_EQ(b->getTitleTTFForState(kite::Control::State::Normal), QFHelper::kRateFont);
    EXPECT_FLOAT_EQ(b->getTitleTTFSizeForState(kite::Control::State::Normal), 14);
    EXPECT_EQ(b->getTitleColorForState(kite::Control::State::Normal), kite::Color3B::white());
  }

  const std::vector<kite::Label*> labels = childrenOf<kite::Label>(alert);
  ASSERT_EQ(labels.size(), 1u);
  const kite::Label* label = labels[0];
  EXPECT_EQ(label->getTTFConfig().fontFilePath, QFHelper::kRateFont);
  EXPECT_FLOAT_EQ(label->getFontSize(), 15);
  EXPECT_EQ(label->getTextColor(), kite::Color4B(255, 255, 255, 255));
  EXPECT_EQ(label->getHorizontalAlignment(), kite::TextHAlignment::Center);
  EXPECT_EQ(label->getVerticalAlignment(), kite::TextVAlignment::Center);
  // 0.6 x 0.9 x the visible width 480 is 259.2, truncated.
  EXPECT_EQ(label->getDimensions(), kite::Size(259, 140));
  EXPECT_EQ(label->getPosition(), Vec2(0, 35));
  EXPECT_EQ(label->getLocalZOrder(), 2);
}

// The button titles follow the Chinese test; the message is the two
// translated lines with a blank line between them.
TEST(RatePromptTest, TextsFollowTheDeviceLanguage) {
  const struct {
    kite::LanguageType language;
    const char* ok;
    const char* no;
    const char* message;
  } cases[] = {
      {kite::LanguageType::English, "OK", "NO", "Do you like Emberway?\n\nPlease rate the game!"},
      {kite::LanguageType::Chinese, "好的", "不了", "喜欢Emberway吗？\n\n请给游戏评分吧！"},
      {kite::LanguageType::French, "OK", "NO", "Vous aimez Emberway ?\n\nNotez le jeu !"},
      {kite::LanguageType::Spanish, "OK", "NO", "¿Te gusta Emberway?\n\n¡Valora el juego!"},
      {kite::LanguageType::Korean, "OK", "NO",
       "Emberway가 마음에 드세요?\n\n게임을 평가해 주세요!"},
      {kite::LanguageType::Japanese, "OK", "NO",
       "Emberwayは好きですか？\n\nゲームを評価してください！"},
      // No translation code: the keys themselves.
      {kite::LanguageType::Italian, "OK", "NO", "Do you like Emberway?\n\nPlease rate the game!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    // The language goes into the options before the environment is built, as the start time does.
    // Each row then gets its own helper and alert.
    testing_support::HarnessOptions options = at(kJan5);
    options.language = static_cast<int>(c.language);
    OverlayEnv env(options);
    QFHelper::getInstance()->showRatePage(env.parent);
    QFAlertView* alert = QFHelper::getInstance()->getRateAlert();
    ASSERT_TRUE(alert);
    // Titles and message are read without stepping a frame, so they have to be set by showRatePage
    // itself and not by the show animation.
    std::vector<std::string> titles;
    for (kite::ControlButton* b : childrenOf<kite::ControlButton>(alert))
      titles.push_back(b->getTitleForState(kite::Control::State::Normal));
    EXPECT_EQ(titles, (std::vector<std::string>{c.ok, c.no}));
    const std::vector<kite::Label*> labels = childrenOf<kite::Label>(alert);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), c.message);
  }
}

TEST(RatePromptTest, OkAsksForTheRatingPageAndNeverAsksAgain) {
  OverlayEnv env(at(kJan5));
  QFHelper* helper = QFHelper::getInstance();
  helper->showRatePage(env.parent);
  // Lets the show animation settle first, so that the button is at the point being tapped.
  env.h.stepSeconds(0.5);
  env.h.tap(kOkButton);
  EXPECT_EQ(sentCount(overlay_test::bridgeText("popRate")), 1u);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kHasRatedKey), 1);
  // The state changes with the tap, while the alert leaves its parent later, within the 0.3 s
  // stepped next.
  EXPECT_EQ(helper->getRateAlert()->getState(), QFAlertView::kCancelled);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(alertsIn(env.parent), 0u);

  // On the 6th, with one showing stored, the day and the count would both allow another prompt.
  // The stored rating alone makes the next call do nothing.
  kite::Clock::shared().setStartInstant(kJan5 + kDay, 0);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kPopRateCountKey), 1);
  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 0u);
  EXPECT_FALSE(helper->getIsPopToRate());
}

TEST(RatePromptTest, NoClosesAndStoresNothingMore) {
  OverlayEnv env(at(kJan5));
  QFHelper* helper = QFHelper::getInstance();
  helper->showRatePage(env.parent);
  env.h.stepSeconds(0.5);
  env.h.tap(kNoButton);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(alertsIn(env.parent), 0u);
  EXPECT_EQ(sentCount(overlay_test::bridgeText("popRate")), 0u);
  // With no rating stored and one showing counted, a later day can still bring the second prompt.
  // The counter and the day are the values the showing itself wrote.
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kHasRatedKey), 0);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kPopRateCountKey), 1);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kLastPopRateDayKey), 5);
}

}  // namespace
