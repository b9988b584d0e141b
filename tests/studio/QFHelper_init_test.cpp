// QFHelper's initialisation: the random seed, the translations, the level
// list, the current level, the in-tutorial flag; and the reads built on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kite/Clock.h"
#include "kite/PlatformChannel.h"
#include "kite/Random.h"
#include "kite/Settings.h"
#include "studio_fixture.h"

namespace {

using namespace studio_test;
using kite::Settings;

// Stored data and the package's files keep these names across versions.
TEST(QFHelperTest, StoredNamesAndFilesKeepTheirNames) {
  // The expected side holds literal text, so a constant whose value changes fails here. Spellings
  // such as "ratins:" and "online_param" are part of the stored format and have to stay as they
  // are.
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {QFHelper::kCurrentLevelKey, "currentLevel"},
      {QFHelper::kTutWontShowKey, "tutWontShow"},
      {QFHelper::kOnlineParamKey, "online_param"},
      {QFHelper::kHasRatedKey, "hasRated"},
      {QFHelper::kLastPopRateDayKey, "lastPopRateDayNum"},
      {QFHelper::kPopRateCountKey, "popRateNum"},
      {QFHelper::kMissionMarkerPrefix, "mission:"},
      {QFHelper::kMissionCompletedEvent, "missionCompleted"},
      {QFHelper::kFirstEnterMission, "First Enter"},
      {QFHelper::kLevelUnlockPrefix, "latestLevelIndex:"},
      {QFHelper::kRatingsPrefix, "ratins:"},
      {QFHelper::kBridgeGroup, "QFHelperSelectors"},
      {QFHelper::kStringsFile, "Strings.plist"},
      {QFHelper::kLevelsFile, "lv.plist"},
      {QFHelper::kLevelNamePrefix, "level_"},
      {QFHelper::kRateButtonImage, "wisp_window_button.png"},
      {QFHelper::kRateFont, "kk.ttf"},
  };
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char pointers would compare their
  // addresses.
  for (const auto& c : cases) EXPECT_STREQ(c.name, c.expected);
  EXPECT_EQ(QFHelper::kAnyTag, -100);
}

// These are the values straight after the first getInstance(), before a setter has run or a ship
// list has been written. A new default in QFHelper has to be matched here.
TEST(QFHelperTest, GetInstanceMakesOneObject) {
  StudioEnv env;
  QFHelper* helper = QFHelper::getInstance();
  EXPECT_EQ(QFHelper::getInstance(), helper);
  EXPECT_FALSE(helper->getQuillfenVersion());
  EXPECT_TRUE(helper->getShowTSLLogoStart());
  EXPECT_FALSE(helper->getShowPromoAtStart());
  EXPECT_FALSE(helper->getSkipLevelOpen());
  EXPECT_FALSE(helper->getIsPopToRate());
  EXPECT_EQ(helper->getPopToRateTime(), 0);
  EXPECT_FLOAT_EQ(helper->getMaxSoundEffectVolume(), 1.5f);
  EXPECT_FLOAT_EQ(helper->getMaxBackgroundVolume(), 0.1f);
  // Null means that no reply has come yet; a reply without parameters gives an empty dictionary
  // instead.
  EXPECT_EQ(helper->getonlineParams(), nullptr);
  EXPECT_TRUE(helper->getAllShipInfos().empty());
  EXPECT_TRUE(helper->getRec().empty());
}

struct SeedCase {
  int64_t seconds, microseconds;
  // Example: 1767225600 s and 123456 us give 1767225600123 ms. Taking away 411 * 2^32 leaves
  // 1994041467. For 1700000000 s and 999999 us the remainder is 3487919079, which as a signed
  // 32-bit number is -807048217.
  long expectedSeed;  // seconds * 1000 + microseconds / 1000, wrapped to 32 bits
};

TEST(QFHelperTest, InitialisationSeedsTheGeneratorWithWrappedWallClockMilliseconds) {
  // The cases cover microseconds cut to whole milliseconds (123456 gives 123), a negative seed, a
  // sum small enough not to wrap (2147 s and 483999 us give 2147483) and zero.
  const SeedCase cases[] = {
      {1767225600, 123456, 1994041467}, {1767225600, 0, 1994041344},
      {1700000000, 999999, -807048217},  // the low 32 bits have the sign bit set
      {2147, 483999, 2147483},          {0, 0, 0},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.seconds);
    StudioEnv env;
    // The instant has to be set before getInstance(), because the seed is taken from the clock
    // during initialisation.
    kite::Clock::shared().setStartInstant(c.seconds, c.microseconds);
    QFHelper::getInstance();
    ::srand48(c.expectedSeed);
    // The seed is checked through its draws: lrand48 runs on the C library's own state, so four
    // equal values show both generators in step. It also shows that initialisation takes no draw
    // after seeding.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kite::random::next31(), ::lrand48()) << i;
  }
}

TEST(QFHelperTest, RandomMatchesTheDrawsOfTheSeededGenerator) {
  StudioEnv env;
  kite::Clock::shared().setStartInstant(1767225600, 123456);
  QFHelper::getInstance();
  // srand48(1994041467) draws 449564829, 1513012730, 1997049222; the values
  // are min + draw / 2^31 * (max - min) in single precision.
  EXPECT_EQ(QFHelper::random(-50, 150), -8.131011962890625f);
  // 1513012730 / 2^31 is about 0.70455; times 200 and less 50 this gives 90.910. The comparison is
  // exact, so a change in the order of the float operations can fail it.
  EXPECT_EQ(QFHelper::random(-50, 150), 90.91029357910156f);
  EXPECT_EQ(QFHelper::random(-50, 150), 135.9897003173828f);

  ::srand48(-807048217);
  // Both generators get the same negative seed again, since the three draws above moved only one
  // of them on.
  kite::random::seed(-807048217);
  for (int i = 0; i < 100; ++i) {
    // The draw becomes a float before the division, and the division comes before the
    // multiplication by 2, the width of the range -1 to 1. Another order could round differently
    // and break the exact comparison.
    const float expected = -1 + static_cast<float>(::lrand48()) / 2147483648.0f * 2;
    EXPECT_EQ(QFHelper::random(-1, 1), expected) << i;
  }
}

TEST(QFHelperTest, RandomStaysInItsRangeAndReachesMaxOnlyByRounding) {
  StudioEnv env;
  // With an empty range the width is 0, so whatever is drawn the result is min.
  EXPECT_EQ(QFHelper::random(5, 5), 5.0f);
  kite::random::seed(7);
  for (int i = 0; i < 1000; ++i) {
    const float r = QFHelper::random(0, 1);
    EXPECT_GE(r, 0.0f);
    // The bound is inclusive because a draw close to 2^31 can round up to it. A caller that turns
    // the result into an index has to allow for max itself.
    EXPECT_LE(r, 1.0f);
  }
  // A state whose next draw is 2^31 - 1, which converts to 2^31 in floats.
  kite::Random48::shared().setState(0x817bb27b1744ULL);
  // A float has 24 significant bits and 2^31 - 1 needs 31, so the draw rounds up to 2^31 and the
  // quotient is exactly 1.
  EXPECT_EQ(QFHelper::random(0, 1), 1.0f);
}

// One device language with the text expected for three keys. An expected text equal to its key
// means that the lookup fell back.
struct LanguageCase {
  Language language;
  const char* play;     // translation of "PLAY"
  const char* emptyFr;  // an entry whose French text is empty
  const char* noJa;     // an entry without Japanese
};

TEST(QFHelperTest, LocalizedStringUsesTheDeviceLanguageAndFallsBackToTheKey) {
  // The codes are those of the strings file, which has "kr" for Korean and "sp" for Spanish; a
  // lookup under other codes would find nothing. "DUP" stands twice to settle which entry counts.
  const std::vector<Translation> entries = {
      {"PLAY",
       {{"zh-Hans", "zh-play"},
        {"ja", "ja-play"},
        {"kr", "kr-play"},
        {"fr", "fr-play"},
        {"sp", "sp-play"},
        {"en", "en-play"}}},
      {"EMPTY_FR", {{"fr", ""}, {"zh-Hans", "zh-empty"}}},
      {"NO_JA", {{"zh-Hans", "zh-noja"}, {"fr", "fr-noja"}}},
      {"", {{"zh-Hans", "no key"}}},
      {"DUP", {{"zh-Hans", "first"}}},
      {"DUP", {{"zh-Hans", "second"}}},
  };
  // Falling back goes straight to the key and not to another language: "NO_JA" has Chinese and
  // French texts, yet Japanese gets "NO_JA". The "en" text is not used either, so English gets
  // "PLAY" and not "en-play".
  const LanguageCase cases[] = {
      {Language::English, "PLAY", "EMPTY_FR", "NO_JA"},  // keys are the texts
      {Language::Chinese, "zh-play", "zh-empty", "zh-noja"},
      {Language::French, "fr-play", "EMPTY_FR", "fr-noja"},  // an empty text is its key
      {Language::Italian, "PLAY", "EMPTY_FR", "NO_JA"},      // no code
      {Language::Spanish, "sp-play", "EMPTY_FR", "NO_JA"},
      {Language::Korean, "kr-play", "EMPTY_FR", "NO_JA"},
      {Language::Japanese, "ja-play", "EMPTY_FR", "NO_JA"},
      {Language::Portuguese, "PLAY", "EMPTY_FR", "NO_JA"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    // Each language gets its own environment, because the translations are read for the device
    // language when QFHelper is initialised.
    StudioEnv env(onTarget(kAndroid, c.language));
    // The file has to be in place before getInstance(), which reads it once.
    env.h.writeResource(kStringsPath, stringsPlist(entries));
    QFHelper* helper = QFHelper::getInstance();
    EXPECT_EQ(helper->localizedString("PLAY"), c.play);
    EXPECT_EQ(helper->localizedString("EMPTY_FR"), c.emptyFr);
    EXPECT_EQ(helper->localizedString("NO_JA"), c.noJa);
    EXPECT_EQ(helper->localizedString("UNKNOWN"), "UNKNOWN");
    // The later of two entries with one key wins. Both have Chinese text alone, so in the other
    // languages the key comes back.
    EXPECT_EQ(helper->localizedString("DUP"), c.language == Language::Chinese ? "second" : "DUP");
  }
}

TEST(QFHelperTest, WrongTypedTranslationEntriesAreDroppedWithOneLogLineEach) {
  StudioEnv env(onTarget(kAndroid, Language::French));
  // Entries 0 to 2 lack a usable key, entry 3 has an array for its translations, entry 4 mixes
  // wrong and right types, and entry 5 is good. It stands last to show that reading goes on after
  // the bad ones.
  env.h.writeResource(
      kStringsPath,
      plist("<dict><key>translations</key><array>"
            "<string>PLAY</string>"
            "<dict><key>key</key><integer>7</integer></dict>"
            "<dict><key>translations</key><dict><key>fr</key><string>x</string></dict></dict>"
            "<dict><key>key</key><string>TABLE</string><key>translations</key>"
            "<array><string>fr-table</string></array></dict>"
            "<dict><key>key</key><string>TEXT</string><key>translations</key>"
            "<dict><key>fr</key><integer>3</integer><key>ja</key><true/>"
            "<key>sp</key><string>sp-text</string></dict></dict>"
            "<dict><key>key</key><string>GOOD</string><key>translations</key>"
            "<dict><key>fr</key><string>fr-good</string></dict></dict>"
            "</array></dict>"));
  QFHelper* helper = QFHelper::getInstance();
  EXPECT_EQ(helper->localizedString("GOOD"), "fr-good");
  EXPECT_EQ(helper->localizedString("TABLE"), "TABLE");
  // The French text of "TEXT" is the integer 3. It is dropped rather than turned into "3", so the
  // key is returned.
  EXPECT_EQ(helper->localizedString("TEXT"), "TEXT");
  EXPECT_EQ(helper->localizedString("7"), "7");
  const char* const logged[] = {
      "Strings.plist: translations entry 0 is not a dict; dropped",
      "Strings.plist: translations entry 1 has no string \"key\"; dropped",
      "Strings.plist: translations entry 2 has no string \"key\"; dropped",
      "Strings.plist: the translations of \"TABLE\" are not a dict; dropped",
      "Strings.plist: the \"fr\" text of \"TEXT\" is not a string; dropped",
      "Strings.plist: the \"ja\" text of \"TEXT\" is not a string; dropped",
  };
  // A count of exactly one catches repeated logging as well as none. The "ja" line appears on a
  // French device, so texts are checked for other languages than the one in use.
  for (const char* line : logged) EXPECT_EQ(env.h.log().count(line), 1u) << line;
  // The "sp" text is a string inside the same dict as two bad ones: a wrong text costs itself and
  // not its neighbours.
  EXPECT_FALSE(env.h.log().contains("\"sp\" text"));
  EXPECT_FALSE(env.h.log().contains("GOOD"));
}

TEST(QFHelperTest, WithoutTranslationsTheInitialisationEndsEarly) {
  // Two ways to have no translations: no strings file at all, and a file whose dict lacks the
  // "translations" key.
  for (bool fileExists : {false, true}) {
    SCOPED_TRACE(fileExists);
    StudioEnv env(onTarget(kAndroid, Language::Chinese));
    if (fileExists)
      env.h.writeResource(kStringsPath, plist("<dict><key>other</key><string>x</string></dict>"));
    // Two levels and a stored current level of 1 are put in place so that the zeros below mean
    // something: a full initialisation would give 2 levels and current level 1.
    env.h.writeResource(kLevelsPath, levelsPlist({"1", "2"}));
    Settings::shared().setIntegerForKey(QFHelper::kCurrentLevelKey, 1);
    QFHelper* helper = QFHelper::getInstance();
    EXPECT_EQ(helper->localizedString("PLAY"), "PLAY");
    EXPECT_EQ(helper->levelCount(), 0);
    EXPECT_EQ(helper->getCurrentLevel(), 0);
    EXPECT_TRUE(helper->getMissions().empty());
    // The flag keeps its initial false. With translations present and no tutorial counter stored
    // it would be true.
    EXPECT_FALSE(helper->getIsInTut());
    // Reading the level list logs a "getting N levels" line even for an empty list, so its absence
    // shows that this step was not reached.
    EXPECT_FALSE(env.h.log().contains("getting"));
  }
}

TEST(QFHelperTest, LevelListSkipsEmptyEntries) {
  StudioEnv env;
  // An empty translation list still counts as translations and lets the initialisation go on to
  // the levels. Without this file the level list would stay empty.
  env.h.writeResource(kStringsPath, stringsPlist({}));
  env.h.writeResource(kLevelsPath,
                      plist("<array><string>1</string><string></string><string>7</string>"
                            "<integer>3</integer></array>"));
  QFHelper* helper = QFHelper::getInstance();
  // The empty entry leaves no gap, so "7" moves to index 1. The integer 3 is accepted and gives
  // the same kind of name as a string.
  const std::vector<std::string> expected = {"level_1", "level_7", "level_3"};
  EXPECT_EQ(helper->getLevels(), expected);
  EXPECT_EQ(helper->levelCount(), 3);
  // The number logged is the count after skipping, 3 of the 4 entries in the file.
  EXPECT_EQ(env.h.log().count("getting 3 levels"), 1u);

  // Copies: changing one changes nothing else.
  std::vector<std::string> copy = helper->getLevels();
  copy.clear();
  EXPECT_EQ(helper->getLevels(), expected);
}

TEST(QFHelperTest, MissingLevelListIsEmpty) {
  StudioEnv env;
  env.h.writeResource(kStringsPath, stringsPlist({}));
  EXPECT_EQ(QFHelper::getInstance()->levelCount(), 0);
  // A missing list is logged as 0 levels, which tells it from an initialisation that ended before
  // this step.
  EXPECT_EQ(env.h.log().count("getting 0 levels"), 1u);
}

TEST(QFHelperTest, StoredCurrentLevelOutsideTheListStartsAtZero) {
  // A stored level is kept when 0 <= stored < levels. With 3 levels, 2 stays and 3, one past the
  // end, becomes 0; -1 becomes 0 too. With no levels the result is 0, which then is no valid
  // index.
  const struct {
    int stored;
    int levels;
    int expected;
  } cases[] = {{5, 3, 0}, {5, 10, 5}, {-1, 10, 0}, {3, 3, 0}, {2, 3, 2}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Both numbers are traced because a stored level of 5 occurs with 3 levels and with 10.
    SCOPED_TRACE(c.levels);
    StudioEnv env;
    env.h.writeResource(kStringsPath, stringsPlist({}));
    std::vector<std::string> names;
    for (int i = 0; i < c.levels; ++i) names.push_back(std::to_string(i + 1));
    env.h.writeResource(kLevelsPath, levelsPlist(names));
    // The setting has to be stored before getInstance(), as the current level is taken from it
    // during initialisation.
    Settings::shared().setIntegerForKey(QFHelper::kCurrentLevelKey, c.stored);
    EXPECT_EQ(QFHelper::getInstance()->getCurrentLevel(), c.expected);
  }
}

TEST(QFHelperTest, InTutorialUnlessTheTutorialCounterIsOne) {
  const struct {
    int os;
    // An absent counter and a counter of 2 both mean in the tutorial; the value 1 alone ends it,
    // on either platform.
    int stored;  // -1: absent
    bool inTut;
  } cases[] = {{kAndroid, -1, true},
               {kAndroid, 1, false},
               {kAndroid, 2, true},
               {kLinux, -1, true},
               {kLinux, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    SCOPED_TRACE(c.stored);
    StudioEnv env(onTarget(c.os));
    env.h.writeResource(kStringsPath, stringsPlist({}));
    if (c.stored >= 0) {
      // The counter is written through QFHelper itself, so that the test needs no knowledge of how
      // counters are stored. That creates an instance whose flag was set before the counter
      // existed.
      QFHelper::getInstance()->setCountOfThings(QFHelper::kTutWontShowKey, c.stored);
      // Without this reset the next getInstance() would return that same object with its old flag.
      QFHelper::resetForTesting();
    }
    EXPECT_EQ(QFHelper::getInstance()->getIsInTut(), c.inTut);
  }
}

TEST(QFHelperTest, LanguageTests) {
  const struct {
    Language language;
    // The two answers are not opposites: both are true for Spanish. Neither can be worked out from
    // the other.
    bool supported, english;
  } cases[] = {{Language::English, false, true},  {Language::Chinese, true, false},
               {Language::French, true, false},   {Language::Italian, false, true},
               {Language::Spanish, true, true},   {Language::Korean, true, false},
               {Language::Japanese, true, false}, {Language::Arabic, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.language));
    StudioEnv env(onTarget(kAndroid, c.language));
    EXPECT_EQ(QFHelper::isSupportedLanguageOtherThanEnglish(), c.supported);
    EXPECT_EQ(QFHelper::isEnglish(), c.english);
  }
  EXPECT_EQ(QFHelper::getTextLocalizedFont(), "ws.ttf");
}

TEST(QFHelperTest, GameParamsReadAStringMemberOfTheStoredDocument) {
  const struct {
    // The rule in the table: the document must be an object with an "id" of whatever type, and the
    // member asked for must be a string. Otherwise the result is an empty text, so a caller can't
    // tell an absent member from an empty one.
    const char* what;
    const char* stored;  // null: nothing stored
    const char* key;
    const char* expected;
    bool parseError;
  } cases[] = {
      {"string member", R"({"id":"a1b2c3d4","c_imgae_URL":"http://x/a.png"})", "c_imgae_URL",
       "http://x/a.png", false},
      {"id not compared", R"({"id":7,"k":"v"})", "k", "v", false},
      {"no id", R"({"k":"v"})", "k", "", false},
      {"number under key", R"({"id":"x","k":3})", "k", "", false},
      {"absent key", R"({"id":"x"})", "k", "", false},
      {"not an object", R"(["id","k"])", "k", "", false},
      {"nothing stored", nullptr, "k", "", true},
      {"not JSON", "{id", "k", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StudioEnv env;
    if (c.stored) Settings::shared().setStringForKey(QFHelper::kOnlineParamKey, c.stored);
    // Cleared after the setup, so that the check below sees what the read logged or what
    // initialisation on first use logged.
    env.h.log().clear();
    EXPECT_EQ(QFHelper::getInstance()->getGameParamsWithKey(c.key), c.expected);
    // The message is for text that does not parse, including nothing stored. Valid JSON of the
    // wrong shape, such as an array, gives the empty result silently.
    EXPECT_EQ(env.h.log().contains("GetParseError "), c.parseError);
  }
}

TEST(QFHelperTest, LogInUmengSendsTheEventAndASubValueWhenThereIsOne) {
  StudioEnv env;
  QFHelper::getInstance()->logInUmeng("playLevel", "3");
  // Without a second argument the "sub" member is left out of the message, not sent empty.
  QFHelper::getInstance()->logInUmeng("bestLevel");
  const std::vector<std::string> expected = {
      R"({"calling_method_name":"logInUmeng","calling_method_params":{"event":"playLevel","sub":"3"}})",
      R"({"calling_method_name":"logInUmeng","calling_method_params":{"event":"bestLevel"}})"};
  // The whole record is compared as text, so the order of the members and of the messages counts,
  // and creating QFHelper must send nothing of its own here.
  EXPECT_EQ(kite::PlatformChannel::shared().sent(), expected);
}

TEST(QFHelperTest, DemoResourcesHoldTranslationsAndLevels) {
  StudioEnv env(onTarget(kAndroid, Language::French));
  // This replaces the fixture's resources and has to come before getInstance(), which reads both
  // files.
  kite::FileUtils::shared().setResourceRoot(KITE_DEMO_RESOURCES);
  QFHelper* helper = QFHelper::getInstance();
  // A lower bound, so that the demo can gain levels without a change here.
  EXPECT_GE(helper->levelCount(), 3);
  EXPECT_EQ(helper->getLevels()[0], "level_1");
  // The expected text differs from the key, so a failed lookup could not pass by falling back.
  EXPECT_EQ(helper->localizedString("DREAM"),
            "R\xC3\x8A"
            "VE");
}

}  // namespace
