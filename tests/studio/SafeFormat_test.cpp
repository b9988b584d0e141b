// Filling translated texts: placeholders in order, every other "%" as it
// stands, nothing read past the values given.
#include "SafeFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/Log.h"

namespace {

// One number and two texts, with "#" characters beside a "%s", so a fill has to keep the
// surrounding characters exactly.
const char* const kShare = "I get %d pts in #%s# Download NOW:%s";
const char* const kStore = "https://play.example/store?id=nomvale";

TEST(SafeFormatTest, FillsThePlaceholdersInOrder) {
  struct Case {
    std::string pattern;
    std::string expected;
  };
  // Numbers and texts are drawn from separate sequences, so a translation may reorder them across
  // kinds. "#%s# %s: %d" still gets 12 for its "%d", though 12 is the first value given. Two texts
  // keep their given order: the first "%s" is the name, the second the address.
  const Case cases[] = {
      {kShare, std::string("I get 12 pts in #Nomvale# Download NOW:") + kStore},
      // A translation that moves the number last, or drops the address.
      {"#%s# %s: %d", std::string("#Nomvale# ") + kStore + ": 12"},
      {"%d pts #%s#", "12 pts #Nomvale#"},
      {"%i", "12"},
      {"no placeholder", "no placeholder"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SafeFormat::format(c.pattern, {12, "Nomvale", kStore}), c.expected) << c.pattern;
}

TEST(SafeFormatTest, PrintsEveryOtherPercentAsItStands) {
  struct Case {
    std::string pattern;
    std::string expected;
  };
  // The only value is the number 7. Widths, positions and length modifiers are not understood, so
  // "%5d" and "%ld" stay whole and consume nothing. "%%" is taken as a pair and gives one "%", so
  // the "d" left in "%%d" is plain text.
  const Case cases[] = {
      {"100% %d", "100% 7"},
      {"50%% of %d", "50% of 7"},
      {"%n%x%p%f%c%5d%1$s%ld", "%n%x%p%f%c%5d%1$s%ld"},
      {"%s", "%s"},  // no text was given
      {"%d %d %s %s", "7 %d %s %s"},
      {"ends with %", "ends with %"},
      {"%%d", "%d"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SafeFormat::format(c.pattern, {7}), c.expected) << c.pattern;
}

TEST(SafeFormatTest, ValuesPrintInDecimalAndAsGiven) {
  EXPECT_EQ(SafeFormat::format("%d|%d|%d", {0, -45, 2147483647}), "0|-45|2147483647");
  // The smallest 64-bit value is written as a subtraction because 9223372036854775808 alone does
  // not fit a long long.
  EXPECT_EQ(SafeFormat::format("%d", {-9223372036854775807LL - 1}), "-9223372036854775808");
  // A text value is never read as a pattern itself.
  EXPECT_EQ(SafeFormat::format("[%s]", {"%s%d%n%%"}), "[%s%d%n%%]");
  // A null text still fills its placeholder, with nothing, whereas a missing text leaves "%s"
  // standing.
  EXPECT_EQ(SafeFormat::format("[%s]", {static_cast<const char*>(nullptr)}), "[]");
  // The explicit lengths carry the zero byte into both strings; without them construction from the
  // literal would stop at "a".
  EXPECT_EQ(SafeFormat::format("[%s]", {std::string("a\0b", 3)}), std::string("[a\0b]", 5));
}

TEST(SafeFormatTest, LogsOnceWhenTheTextAndTheValuesDoNotMatch) {
  kite::LogCapture log;
  SafeFormat::format(kShare, {12, "Nomvale", kStore});
  SafeFormat::format("100%% %d", {1});
  EXPECT_TRUE(log.lines().empty());

  // A mismatch counts in both directions: here a number is missing, in the next call the number 1
  // is left over. Each call logs one line that quotes its pattern.
  SafeFormat::format("%d %d", {1});
  SafeFormat::format("#%s#", {1, "x"});
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].text.find("\"%d %d\""), std::string::npos) << log.lines()[0].text;
  EXPECT_NE(log.lines()[1].text.find("\"#%s#\""), std::string::npos) << log.lines()[1].text;
}

}  // namespace
