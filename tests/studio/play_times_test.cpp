// QFHelper's play times (a regenerating allowance of 5 plays, one every
// 600 s), the music switch by type and the note-timing level records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserEncrytionUtil.h"
#include "kite/Audio.h"
#include "kite/Clock.h"
#include "kite/Settings.h"
#include "studio_fixture.h"

namespace {

using studio_test::StudioEnv;

// The tests compare stored times with this to the second, so the clock must not be stepped between
// a helper call and its check.
int64_t now() { return kite::Clock::shared().now().seconds; }

// Reads the settings directly instead of through QFHelper, so a check sees the raw count before
// any clamping or regeneration: a stored -2 comes back as -2 here, while timesRemainToPlay() gives
// 0.
int storedPlays() {
  return UserEncrytionUtil::getIntegerForKey(&kite::Settings::shared(), QFHelper::kPlayNumRemainKey,
                                             QFHelper::scrambleKey());
}

// Must use the same name and scramble key as storedPlays() and QFHelper, since the key scrambles
// the setting's name as well as its value; with another key the count would land under a name
// nobody reads.
void storePlays(int n) {
  UserEncrytionUtil::setIntegerForKey(&kite::Settings::shared(), QFHelper::kPlayNumRemainKey, n,
                                      QFHelper::scrambleKey());
}

TEST(PlayTimesTest, NamesAndConstants) {
  // The key names belong to persisted settings: after a rename, counts and times already saved
  // would no longer be found.
  EXPECT_STREQ(QFHelper::kPlayNumRemainKey, "playNumRemain");
  EXPECT_STREQ(QFHelper::kNextHeartTimeKey, "nextTimeToGenerateHeart");
  EXPECT_STREQ(QFHelper::kBgmType0, "BGM_02.mp3");
  EXPECT_STREQ(QFHelper::kBgmType1, "BGM_01.mp3");
  StudioEnv env;
  QFHelper* helper = QFHelper::getInstance();
  EXPECT_EQ(helper->getRegenInterval(), 600);
  EXPECT_FLOAT_EQ(helper->getMaxPlayTimes(), 5.0f);
  // -1 is neither track type, so the first changeBgmToType(1) counts as a change and starts the
  // music.
  EXPECT_EQ(helper->getMusicType(), -1);
}

// One regeneration check from a stored state.
struct CheckCase {
  const char* what;
  // When false, the next time is left unset, which differs from storing a time equal to now.
  bool storeNext;
  int64_t nextFromNow;  // stored next time, relative to now
  bool storePlaysFirst;
  int plays;
  // Seconds the check returns: 0 in the cases where a play was due, otherwise the wait that is
  // left.
  int expectedReturn;
  int expectedPlays;
  int64_t expectedNextFromNow;
};

// The due cases fit a gain of (seconds late / 600) + 1 in whole numbers, capped at 5. 1300 s late
// gives 2 + 1 = 3, so 1 play becomes 4; exactly due gives 0 + 1 = 1. The next time then becomes
// now + 600, and the 100 s left over from 1300 are not credited. A next time 600 s or more ahead
// is set back to now + 600 without a grant.
TEST(PlayTimesTest, RegenerationCheckGrantsDuePlaysUpToTheMaximum) {
  const CheckCase cases[] = {
      // Next time 0: a huge gain, capped at the maximum.
      {"nothing stored", false, 0, false, 0, 0, 5, 600},
      {"1300 s late with 2 left gains 3", true, -1300, true, 2, 0, 5, 600},
      {"10 s late with 3 left gains 1", true, -10, true, 3, 0, 4, 600},
      {"1300 s late with 1 left gains 3", true, -1300, true, 1, 0, 4, 600},
      {"above the maximum comes down", true, -1, true, 7, 0, 5, 600},
      {"not due yet", true, 200, true, 3, 200, 3, 200},
      {"due exactly now gains 1", true, 0, true, 3, 0, 4, 600},
      // The clock went back: wait one interval, grant and take nothing.
      {"next time far ahead", true, 5000, true, 3, 600, 3, 600},
      {"next time one interval ahead", true, 600, true, 3, 600, 3, 600},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case opens new settings in an empty temporary directory and resets QFHelper, so a case
    // that stores nothing really starts with nothing stored.
    StudioEnv env;
    QFHelper* helper = QFHelper::getInstance();
    // The time is narrowed to int: the harness's default start of 1767225600 plus at most 5000 s
    // stays below 2147483647.
    if (c.storeNext)
      helper->setCountOfThings(QFHelper::kNextHeartTimeKey,
                               static_cast<int>(now() + c.nextFromNow));
    if (c.storePlaysFirst) storePlays(c.plays);
    // This call does the granting and rewrites the next time, so it has to come before the two
    // checks of stored state.
    EXPECT_EQ(helper->secondsRemainToGenerateNewPlayTime(), c.expectedReturn);
    EXPECT_EQ(storedPlays(), c.expectedPlays);
    EXPECT_EQ(helper->getCountOfThings(QFHelper::kNextHeartTimeKey), now() + c.expectedNextFromNow);
  }
}

// Leaving the full count of 5 sets the next time to now + 600. A further spend below the maximum
// must keep that time, or a player who keeps playing would push the next play further and further
// away.
TEST(PlayTimesTest, SpendingFromAFullAllowanceStartsTheClockOnce) {
  StudioEnv env;
  QFHelper* helper = QFHelper::getInstance();
  storePlays(5);
  helper->changeTimesRemainToPlayByValue(-1);
  EXPECT_EQ(helper->timesRemainToPlay(), 4);
  const int64_t first = now() + 600;
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kNextHeartTimeKey), first);

  // Two seconds must pass here: if the second spend restarted the wait, the next time would be 2 s
  // later than first, and without the step the two could not be told apart.
  env.h.stepSeconds(2);
  helper->changeTimesRemainToPlayByValue(-1);
  EXPECT_EQ(helper->timesRemainToPlay(), 3);
  EXPECT_EQ(helper->getCountOfThings(QFHelper::kNextHeartTimeKey), first);

  // Nothing clamps the stored value; reading clamps a negative one.
  helper->changeTimesRemainToPlayByValue(-5);
  // 3 plays minus 5 are stored as -2, so later grants count up from the negative number.
  EXPECT_EQ(storedPlays(), -2);
  EXPECT_EQ(helper->timesRemainToPlay(), 0);
}

TEST(PlayTimesTest, MusicTypePlaysOnlyOnAChange) {
  StudioEnv env;
  // Installed after StudioEnv, because the harness constructor resets Audio and would drop a
  // backend set earlier.
  kite::RecordingAudioBackend& audio = kite::Audio::shared().useRecordingBackend();
  env.h.writeResource(std::string("publish/") + QFHelper::kBgmType0, "music 0");
  env.h.writeResource(std::string("publish/") + QFHelper::kBgmType1, "music 1");
  QFHelper* helper = QFHelper::getInstance();

  // Asks the backend again at each use, so the counts below include the calls made since the last
  // check.
  auto plays = [&] { return audio.callsNamed("playMusic"); };
  helper->changeBgmToType(1);
  helper->changeBgmToType(1);
  ASSERT_EQ(plays().size(), 1u);
  // The numbers cross over: type 1 plays BGM_01 and type 0 plays BGM_02. The search accepts a
  // recorded name with a folder in front.
  EXPECT_NE(plays()[0].file.find("BGM_01.mp3"), std::string::npos) << plays()[0].file;
  EXPECT_TRUE(plays()[0].loop);

  // An unknown type plays and stops nothing but is remembered.
  helper->changeBgmToType(2);
  EXPECT_EQ(plays().size(), 1u);
  EXPECT_TRUE(audio.callsNamed("stopMusic").empty());
  EXPECT_EQ(helper->getMusicType(), 2);

  // Type 2 replaced the remembered 1, so going back to 1 is a change and starts BGM_01 a second
  // time, although no other track played in between. Type 0 then makes the third call.
  helper->changeBgmToType(1);
  helper->changeBgmToType(0);
  ASSERT_EQ(plays().size(), 3u);
  EXPECT_NE(plays()[1].file.find("BGM_01.mp3"), std::string::npos);
  EXPECT_NE(plays()[2].file.find("BGM_02.mp3"), std::string::npos);
  EXPECT_TRUE(plays()[2].loop);
}

// Leaves column1 and column4 at RecordItem's defaults; the timing cases vary just the time and the
// speed type.
RecordItem item(float time, int speedType) {
  RecordItem r;
  r.time = time;
  r.speedType = speedType;
  return r;
}

// The four values lie on 2.5 - 0.3 * type: type 5 gives 2.5 - 1.5 = 1.0. Nothing clamps the
// result, so type 10 gives a negative length of -0.5.
TEST(NoteTimingTest, SpeedTypeGivesTheBeatLength) {
  EXPECT_FLOAT_EQ(QFHelper::convertSpeedTypeToSpeed(0), 2.5f);
  EXPECT_FLOAT_EQ(QFHelper::convertSpeedTypeToSpeed(5), 1.0f);
  EXPECT_FLOAT_EQ(QFHelper::convertSpeedTypeToSpeed(1), 2.2f);
  EXPECT_FLOAT_EQ(QFHelper::convertSpeedTypeToSpeed(10), -0.5f);
}

// An item's beats fall at its time plus one, two and three beat lengths, and any beat of one item
// may match any beat of the other. The comparison is strict: times 1 and 1.5 at the same speed
// have beats exactly 0.5 apart, which does not match under a tolerance of 0.5.
TEST(NoteTimingTest, SameTimeWhenSomeBeatsAreCloserThanTheTolerance) {
  struct Case {
    const char* what;
    RecordItem a, b;
    float tolerance;
    bool same;
  };
  const Case cases[] = {
      {"equal items", item(1, 0), item(1, 0), 0.04f, true},
      // a beats 3.5, 6, 8.5; b (speed 1.0) beats 4.5, 5.5, 6.5: none near.
      {"no beat near", item(1, 0), item(3.5f, 5), 0.04f, false},
      // a's second beat 6.0 and b's first beat 6.0 (b at 3.5, speed 2.5).
      {"second beat on first beat", item(1, 0), item(3.5f, 0), 0.04f, true},
      {"0.03 apart", item(1, 0), item(1.03f, 0), 0.04f, true},
      {"0.05 apart", item(1, 0), item(1.05f, 0), 0.04f, false},
      {"strictly less than the tolerance", item(1, 0), item(1.5f, 0), 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QFHelper::checkIsSameTime(c.a, c.b, c.tolerance), c.same);
    // Swapping the items must not change the answer.
    EXPECT_EQ(QFHelper::checkIsSameTime(c.b, c.a, c.tolerance), c.same);
  }
}

TEST(NoteTimingTest, FilterKeepsTheFirstOfItemsThatCoincide) {
  StudioEnv env;
  const std::vector<RecordItem> items = {item(1, 0), item(1, 0), item(1.2f, 0), item(3.5f, 0),
                                         item(1.21f, 0)};
  // The second 1 repeats the first. 1.2 is 0.2 away and stays. 3.5 has its first beat at 6.0, the
  // second beat of the item at 1, so it goes although 1.2 lies between them in the list: comparing
  // neighbours alone would miss it. 1.21 is 0.01 from 1.2 and goes too.
  const std::vector<RecordItem> kept = QFHelper::getInstance()->filterItems(items);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_FLOAT_EQ(kept[0].time, 1);
  EXPECT_FLOAT_EQ(kept[1].time, 1.2f);
}

TEST(NoteTimingTest, LevelRecordsAreReadOnceFromTheLevelList) {
  StudioEnv env;
  env.h.writeResource(studio_test::kLevelsPath,
                      studio_test::levelsPlist({"{1,0.5,2,0},{3,1.25,1,7.5}", "{1,2,3},{4,5,6,7,8}",
                                                "1", "{9,4.5,0,1}"}));
  QFHelper* helper = QFHelper::getInstance();
  const std::vector<std::vector<RecordItem>> levels = helper->allMoxleLevels();
  // An entry without valid items still yields an empty level, so a level's index matches its place
  // in the list.
  ASSERT_EQ(levels.size(), 4u);
  ASSERT_EQ(levels[0].size(), 2u);
  // The four fields are read in the order column1, time, speedType, column4.
  EXPECT_EQ(levels[0][0].column1, 1);
  EXPECT_FLOAT_EQ(levels[0][0].time, 0.5f);
  EXPECT_EQ(levels[0][0].speedType, 2);
  EXPECT_FLOAT_EQ(levels[0][0].column4, 0);
  EXPECT_EQ(levels[0][1].column1, 3);
  EXPECT_FLOAT_EQ(levels[0][1].time, 1.25f);
  EXPECT_EQ(levels[0][1].speedType, 1);
  EXPECT_FLOAT_EQ(levels[0][1].column4, 7.5f);
  // Pieces of 3 and 5 fields, and a level-name suffix, give no items.
  EXPECT_TRUE(levels[1].empty());
  EXPECT_TRUE(levels[2].empty());
  ASSERT_EQ(levels[3].size(), 1u);
  EXPECT_FLOAT_EQ(levels[3][0].time, 4.5f);
  EXPECT_TRUE(env.h.log().contains("{1,0.5,2,0},{3,1.25,1,7.5}"));

  // Kept for the process: a changed file is not read again.
  env.h.writeResource(studio_test::kLevelsPath, studio_test::levelsPlist({"{1,1,1,1}"}));
  // The new list has one entry, so reading it again would give 1 here instead of 4.
  EXPECT_EQ(helper->allMoxleLevels().size(), 4u);
}

TEST(NoteTimingTest, MissingLevelListIsReadAgainNextTime) {
  StudioEnv env;
  QFHelper* helper = QFHelper::getInstance();
  // The empty result must not be kept as if it were the list, or the file written next would go
  // unread.
  EXPECT_TRUE(helper->allMoxleLevels().empty());
  env.h.writeResource(studio_test::kLevelsPath, studio_test::levelsPlist({"{1,1,1,1}"}));
  const auto levels = helper->allMoxleLevels();
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].size(), 1u);
}

}  // namespace
