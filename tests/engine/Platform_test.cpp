// Platform queries: defaults, setters, and language codes.
#include "kite/Platform.h"

#include <gtest/gtest.h>

#include "kite/Log.h"

namespace kite {
namespace {

// Checks the process-wide platform settings: target platform, tablet flag and language. The
// setters take plain numbers and the getters return enum values, while separate functions map
// between languages and their codes. The settings are static, so the fixture resets them before
// and after each test.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { Platform::reset(); }
  void TearDown() override { Platform::reset(); }
};

TEST_F(PlatformTest, DefaultsToAnAndroidPhoneInEnglish) {
  EXPECT_EQ(TargetPlatform::Android, Platform::targetPlatform());
  // The number is pinned as well as the name, because setTargetPlatform takes raw numbers.
  EXPECT_EQ(3, static_cast<int>(Platform::targetPlatform()));
  EXPECT_FALSE(Platform::isTablet());
  EXPECT_EQ(LanguageType::English, Platform::currentLanguage());
}

TEST_F(PlatformTest, SettersTakeTheEnginesNumbers) {
  Platform::setTargetPlatform(4);
  EXPECT_EQ(TargetPlatform::IPhone, Platform::targetPlatform());
  Platform::setTablet(true);
  EXPECT_TRUE(Platform::isTablet());
  Platform::setCurrentLanguage(9);
  EXPECT_EQ(LanguageType::Japanese, Platform::currentLanguage());

  LogCapture capture;
  // Numbers outside the known range are logged and ignored, so the values set above must survive
  // all three calls. For languages, -1 and 13 lie just outside 0 to 12.
  Platform::setTargetPlatform(6);
  Platform::setCurrentLanguage(-1);
  Platform::setCurrentLanguage(13);
  EXPECT_EQ(TargetPlatform::IPhone, Platform::targetPlatform());
  EXPECT_EQ(LanguageType::Japanese, Platform::currentLanguage());
  EXPECT_EQ(3u, capture.lines().size());
}

TEST_F(PlatformTest, LanguageCodes) {
  // Case is ignored, and so is a region after "-" or "_". What comes before it must match a code
  // in full, so "english" gives -1 and is not taken for "en".
  const std::vector<std::pair<const char*, int>> cases = {
      {"en", 0},  {"zh", 1},  {"zh-TW", 1}, {"ZH_cn", 1},   {"fr", 2},
      {"it", 3},  {"de", 4},  {"es", 5},    {"es-419", 5},  {"nl", 6},
      {"ru", 7},  {"ko", 8},  {"ja", 9},    {"hu", 10},     {"pt_BR", 11},
      {"ar", 12}, {"sv", -1}, {"", -1},     {"english", -1}};
  for (const auto& c : cases) EXPECT_EQ(c.second, Platform::languageFromCode(c.first)) << c.first;
  // Every language's code must lead back to the same number; a language added after 12 needs this
  // bound raised.
  for (int i = 0; i <= 12; ++i)
    EXPECT_EQ(i, Platform::languageFromCode(Platform::languageCode(static_cast<LanguageType>(i))));
}

}  // namespace
}  // namespace kite
