// The rate prompt: the gate over the three stored counters and the day of
// the month, the counting when it shows, and its two buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "QFAlertView.h"
#include "kite/Clock.h"
#include "kite/PlatformChannel.h"
#include "overlay_fixture.h"

namespace {

using kite::Vec2;
using overlay_test::OverlayEnv;

constexpr int64_t kJan1 = 1767225600;  // 2026-01-01T00:00:00Z, a Thursday
constexpr int64_t kDay = 86400;
constexpr int64_t kJan5 = kJan1 + 4 * kDay;
constexpr int64_t kFeb5 = kJan1 + 35 * kDay;

const Vec2 kOkButton(240, 120);
const Vec2 kNoButton(240, 80);

testing_support::HarnessOptions at(int64_t seconds, long utcOffset = 0, int targetOs = 1) {
  testing_support::HarnessOptions options;
  options.startSeconds = seconds;
  options.utcOffset = utcOffset;
  options.targetOs = targetOs;
  return options;
}

size_t alertsIn(const kite::Node* parent) {
  return static_cast<size_t>(std::count_if(
      parent->getChildren().begin(), parent->getChildren().end(),
      [](kite::Node* child) { return dynamic_cast<QFAlertView*>(child) != nullptr; }));
}

size_t sentCount(const std::string& text) {
  const auto& sent = kite::PlatformChannel::shared().sent();
  return static_cast<size_t>(std::count(sent.begin(), sent.end(), text));
}

struct GateCase {
  const char* name;
  int64_t now;
  long utcOffset;
  int hasRated, lastDay, shown;
  bool allowed;
};

TEST(RatePromptTest, GateTable) {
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
    OverlayEnv env(at(c.now, c.utcOffset));
    QFHelper* helper = QFHelper::getInstance();
    if (c.hasRated) helper->setCountOfThings("hasRated", c.hasRated);
    if (c.lastDay) helper->setCountOfThings("lastPopRateDayNum", c.lastDay);
    if (c.shown) helper->setCountOfThings("popRateNum", c.shown);
    EXPECT_EQ(helper->canIPopRate(), c.allowed);
  }
}

TEST(RatePromptTest, ShowsOncePerDayAndTwiceAtMost) {
  OverlayEnv env(at(kJan5));
  QFHelper* helper = QFHelper::getInstance();
  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 1u);
  EXPECT_EQ(helper->getCountOfThings("popRateNum"), 1);
  EXPECT_EQ(helper->getCountOfThings("lastPopRateDayNum"), 5);
  QFAlertView* first = helper->getRateAlert();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getParent(), env.parent);

  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 1u) << "not twice on one day";
  EXPECT_EQ(helper->getCountOfThings("popRateNum"), 1);

  kite::Clock::shared().setStartInstant(kJan5 + kDay, 0);
  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 2u);
  EXPECT_EQ(helper->getCountOfThings("popRateNum"), 2);
  EXPECT_EQ(helper->getCountOfThings("lastPopRateDayNum"), 6);

  kite::Clock::shared().setStartInstant(kJan5 + 9 * kDay, 0);
  helper->showRatePage(env.parent);
  EXPECT_EQ(alertsIn(env.parent), 2u) << "never a third time";
}

TEST(RatePromptTest, PromptLayout) {
  OverlayEnv env(at(kJan5));
  QFHelper* helper = QFHelper::getInstance();
  helper->showRatePage(env.parent);
  QFAlertView* alert = helper->getRateAlert();
  ASSERT_TRUE(alert);
  kite::Sprite* window = alert->getBgWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->getParent(), alert);
  EXPECT_FLOAT_EQ(window->getScaleX(), 1) << "the natural-size window replaces the scaled one";
  EXPECT_EQ(std::count_if(alert->getChildren().begin(), alert->getChildren().end(),
                          [](kite::Node* n) { return dynamic_cast<kite::Sprite*>(n); }),
            1);
  env.h.stepSeconds(0.5);
  std::vector<Vec2> buttons;
  for (kite::Node* child : alert->getChildren())
    if (dynamic_cast<kite::ControlButton*>(child)) buttons.push_back(child->getPosition());
  EXPECT_EQ(buttons, (std::vector<Vec2>{Vec2(0, -40), Vec2(0, -80)}));
}

TEST(RatePromptTest, OkAsksForTheRatingPageAndNeverAsksAgain) {
  OverlayEnv env(at(kJan5));
  QFHelper* helper = QFHelper::getInstance();
  helper->showRatePage(env.parent);
  env.h.stepSeconds(0.5);
  env.h.tap(kOkButton);
  EXPECT_EQ(sentCount(overlay_test::bridgeText("popRate")), 1u);
  EXPECT_EQ(helper->getCountOfThings("hasRated"), 1);
  EXPECT_EQ(helper->getRateAlert()->getState(), QFAlertView::kCancelled);
  env.h.stepSeconds(0.3);
  EXPECT_EQ(alertsIn(env.parent), 0u);

  kite::Clock::shared().setStartInstant(kJan5 + kDay, 0);
  EXPECT_EQ(helper->getCountOfThings("popRateNum"), 1);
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
  EXPECT_EQ(helper->getCountOfThings("hasRated"), 0);
  EXPECT_EQ(helper->getCountOfThings("popRateNum"), 1);
  EXPECT_EQ(helper->getCountOfThings("lastPopRateDayNum"), 5);
}

TEST(RatePromptTest, ButtonTitlesFollowTheDeviceLanguage) {
  const struct {
    int language;
    const char* ok;
    const char* no;
  } cases[] = {{0, "OK", "NO"}, {1, "好的", "不了"}, {2, "OK", "NO"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    testing_support::HarnessOptions options = at(kJan5);
    options.language = c.language;
    OverlayEnv env(options);
    QFHelper::getInstance()->showRatePage(env.parent);
    std::vector<std::string> titles;
    for (kite::Node* child : QFHelper::getInstance()->getRateAlert()->getChildren())
      if (auto* b = dynamic_cast<kite::ControlButton*>(child))
        titles.push_back(b->getTitleForState(kite::Control::State::Normal));
    EXPECT_EQ(titles, (std::vector<std::string>{c.ok, c.no}));
  }
}

}  // namespace
