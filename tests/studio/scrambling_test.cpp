// EncrytionUtil's range XOR and UserEncrytionUtil's scrambled settings.
#include <gtest/gtest.h>

#include <string>

#include "EncrytionUtil.h"
#include "Harness.h"
#include "UserEncrytionUtil.h"
#include "kite/Settings.h"

namespace {

// One XORM call: the text before it, the range and key, then the return value and the text
// expected afterwards.
struct XormCase {
  const char* what;
  std::string text;
  // Both ends are inclusive zero-based positions, so 5, 5 in a six-character text is its last
  // character.
  int start, end;
  std::string key;
  // 0 when the range was scrambled, -1 when the arguments were refused and the text was left
  // untouched.
  int result;
  std::string expected;
};

TEST(EncrytionUtilTest, XormScramblesAnInclusiveRangeWithTheKeyRestartingThere) {
  // An end of -1 turns into a huge number when compared as unsigned with the length, so it is
  // refused like any end past the text; an empty text therefore has no valid range. The
  // middle-range result is split into two literals because "\x1C" followed directly by "ef" would
  // be read as one longer hex escape.
  const XormCase cases[] = {
      {"start after end", "abcdef", 3, 2, "xy", -1, "abcdef"},
      {"negative start", "abcdef", -1, 2, "xy", -1, "abcdef"},
      {"end at the length", "abcdef", 0, 6, "xy", -1, "abcdef"},
      {"end -1 fails as unsigned", "abcdef", 0, -1, "xy", -1, "abcdef"},
      {"empty key", "abcdef", 0, 5, "", -1, "abcdef"},
      {"empty text", "", 0, -1, "xy", -1, ""},
      // b^x = 0x1A, c^y = 0x1A, d^x = 0x1C: the key starts again at `start`.
      {"middle range", "abcdef", 1, 3, "xy", 0,
       "a\x1A\x1A\x1C"
       "ef"},
      {"one character", "abcdef", 5, 5, "xy", 0, "abcde\x1E"},
      // A byte equal to its key byte stays as it is instead of becoming NUL.
      {"key character unchanged", "aXa", 0, 2, "a", 0, "a9a"},
      {"key longer than the range", "AB", 0, 1, "abcdefghijk", 0, "\x20\x20"},
  };
  for (const XormCase& c : cases) {
    // XORM works in place, so each case scrambles a copy.
    std::string text = c.text;
    EXPECT_EQ(EncrytionUtil::XORM(text, c.start, c.end, c.key), c.result) << c.what;
    EXPECT_EQ(text, c.expected) << c.what;
  }
}

// XOR with the same key byte undoes itself, and a byte equal to its key byte is left alone by both
// passes. This holds for text without NUL bytes: a NUL would become the key byte and then stay so.
TEST(EncrytionUtilTest, ScramblingTwiceGivesTheTextBack) {
  const std::string key = "qfStudioKey";
  // The samples include bytes above 0x7F, and the key written twice, where each byte equals its
  // key byte and scrambling changes nothing.
  const std::string texts[] = {"x",
                               "bootTimes",
                               "mission:First Enter",
                               "-2147483648",
                               std::string("\x01\x7F\xFF q\xC3\xA9", 7),
                               "qfStudioKeyqfStudioKey"};
  for (const std::string& original : texts) {
    std::string text = original;
    ASSERT_EQ(EncrytionUtil::Encryt(text, key), 0);
    // A NUL inside the result would cut it short wherever it is handled as a C string.
    EXPECT_EQ(text.find('\0'), std::string::npos) << original;
    EXPECT_EQ(EncrytionUtil::Decrpt(text, key), 0);
    EXPECT_EQ(text, original);
    // The range forms are the same operation.
    EncrytionUtil::Encryt(text, 1, static_cast<int>(text.size()) - 1, key);
    // For "x" the range runs from 1 to 0 and is refused, so the results are not asserted; the text
    // must match either way.
    EncrytionUtil::Decrpt(text, 1, static_cast<int>(text.size()) - 1, key);
    EXPECT_EQ(text, original);
  }
}

TEST(UserEncrytionUtilTest, NamesAndValuesAreStoredScrambledAndSurviveARestart) {
  testing_support::Harness h;
  // Points at the shared object itself, so it stays usable while the settings are reset and opened
  // again below.
  kite::Settings* store = &kite::Settings::shared();
  const std::string key = "qfStudioKey";
  UserEncrytionUtil::setStringForKey(store, "name", "value", key);
  UserEncrytionUtil::setIntegerForKey(store, "count", -42, key);

  // "name" ^ "qfSt" and "value" ^ "qfStu": control characters in both.
  const std::string name("\x1F\x07\x3E\x11", 4);
  const std::string value("\x07\x07\x3F\x01\x10", 5);
  // The plain name must be absent, since names are scrambled with the same key as values.
  EXPECT_FALSE(store->hasKey("name"));
  EXPECT_EQ(store->getStringForKey(name), value);

  // Written with a flush: a crash right after keeps them.
  kite::Settings::shared().reset();
  // Reads the store back from its file alone, without an orderly close first; restartSettings()
  // below covers the close and reopen.
  kite::Settings::shared().open(h.writableDir() + kite::Settings::kStoreFile);
  EXPECT_EQ(UserEncrytionUtil::getStringForKey(store, "name", key), "value");
  EXPECT_EQ(UserEncrytionUtil::getIntegerForKey(store, "count", key), -42);
  h.restartSettings();
  EXPECT_EQ(UserEncrytionUtil::getStringForKey(store, "name", key), "value");
}

TEST(UserEncrytionUtilTest, IntegersReadTheLeadingNumberOrZero) {
  testing_support::Harness h;
  kite::Settings* store = &kite::Settings::shared();
  const std::string key = "qfStudioKey";
  // Leading spaces are skipped, reading stops at the first non-digit, and numbers beyond int stop
  // at its limits: 99999999999 gives 2147483647. The lowest int is written as -2147483647 - 1
  // because 2147483648 by itself does not fit an int.
  const struct {
    const char* stored;
    int expected;
  } cases[] = {{"12abc", 12},
               {"  7", 7},
               {"abc", 0},
               {"", 0},
               {"-3x", -3},
               {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  for (const auto& c : cases) {
    UserEncrytionUtil::setStringForKey(store, "n", c.stored, key);
    EXPECT_EQ(UserEncrytionUtil::getIntegerForKey(store, "n", key), c.expected) << c.stored;
  }
  // An absent name reads as 0, so a caller cannot tell it from a stored 0.
  EXPECT_EQ(UserEncrytionUtil::getIntegerForKey(store, "absent", key), 0);
}

// A null store must be tolerated by all four calls: the writes return quietly and the reads give
// an empty string and 0.
TEST(UserEncrytionUtilTest, WithoutAStoreWritesDoNothingAndReadsAreEmpty) {
  testing_support::Harness h;
  UserEncrytionUtil::setStringForKey(nullptr, "name", "value", "qfStudioKey");
  UserEncrytionUtil::setIntegerForKey(nullptr, "count", 3, "qfStudioKey");
  EXPECT_EQ(UserEncrytionUtil::getStringForKey(nullptr, "name", "qfStudioKey"), "");
  EXPECT_EQ(UserEncrytionUtil::getIntegerForKey(nullptr, "count", "qfStudioKey"), 0);
}

}  // namespace
