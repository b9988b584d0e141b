// Stored counters: plain on Android, scrambled elsewhere; missions and the
// "missionCompleted" event; triggerOnce; the always-scrambled level helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EncrytionUtil.h"
#include "kite/Config.h"
#include "kite/EventDispatcher.h"
#include "kite/SceneManager.h"
#include "kite/Settings.h"
#include "studio_fixture.h"

namespace {

using namespace studio_test;
using kite::Settings;

// Any counter of the games.
const char* const kCounter = "coins";

// Encryt changes its argument in place, so the text is taken by value and the changed copy
// returned. The same helper gives the expected form of both keys and stored values; the default
// key has to equal the built-in one.
std::string scrambled(std::string text, const std::string& key = "qfStudioKey") {
  EncrytionUtil::Encryt(text, key);
  return text;
}

// Each target is checked for the form it uses and for the absence of the other form's key, so a
// counter written in both forms would fail.
TEST(CountersTest, AndroidKeepsPlainIntegersOtherTargetsScrambledText) {
  for (int os : {kAndroid, kLinux}) {
    SCOPED_TRACE(os);
    StudioEnv env(onTarget(os));
    QFHelper* helper = QFHelper::getInstance();
    EXPECT_EQ(helper->getCountOfThings("coins"), 0);
    helper->setCountOfThings("coins", 42);
    env.h.restartSettings();
    EXPECT_EQ(helper->getCountOfThings("coins"), 42);
    if (os == kAndroid) {
      EXPECT_EQ(Settings::shared().getIntegerForKey("coins"), 42);
      EXPECT_FALSE(Settings::shared().hasKey(scrambled("coins")));
    } else {
      EXPECT_FALSE(Settings::shared().hasKey("coins"));
      EXPECT_EQ(Settings::shared().getStringForKey(scrambled("coins")), scrambled("42"));
      // A plain integer under the same key is never read.
      Settings::shared().setIntegerForKey("coins", 7);
      EXPECT_EQ(helper->getCountOfThings("coins"), 42);
    }
  }
}

TEST(CountersTest, AndroidCountersAreKeptByTheEndOfFrameSaveWithoutAFlush) {
  StudioEnv env(onTarget(kAndroid));
  QFHelper::getInstance()->setCountOfThings(kCounter, 3);
  // This one frame carries the value to the file. Without the step, the reset below would discard
  // a counter that had not been saved.
  env.h.step(1);
  // A crash after the frame: the store forgets without saving.
  Settings::shared().reset();
  Settings::shared().open(env.h.writableDir() + kite::Settings::kStoreFile);
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(kCounter), 3);
}

TEST(CountersTest, ScrambledCountersAreFlushedAtOnce) {
  StudioEnv env(onTarget(kLinux));
  // No frame is stepped between this write and the reset, so the 3 read back can only come from a
  // save made by the setter itself.
  QFHelper::getInstance()->setCountOfThings(kCounter, 3);
  Settings::shared().reset();  // a crash within the same frame
  Settings::shared().open(env.h.writableDir() + kite::Settings::kStoreFile);
  EXPECT_EQ(QFHelper::getInstance()->getCountOfThings(kCounter), 3);
}

TEST(CountersTest, TheScramblingKeyComesFromTheConfiguration) {
  StudioEnv env(onTarget(kLinux));
  ASSERT_TRUE(kite::Config::shared().loadFromString(R"({"studio":{"scrambleKey":"abcdefghijk"}})"));
  QFHelper::getInstance()->setCountOfThings("coins", 5);
  EXPECT_EQ(Settings::shared().getStringForKey(scrambled("coins", "abcdefghijk")),
            scrambled("5", "abcdefghijk"));
  // Nothing may appear under the key scrambled with the built-in text. It follows that changing
  // the configured key makes counters stored under the former one unreachable.
  EXPECT_FALSE(Settings::shared().hasKey(scrambled("coins")));

  // An empty key would store counters in clear: the built-in one is used.
  ASSERT_TRUE(kite::Config::shared().loadFromString(R"({"studio":{"scrambleKey":""}})"));
  // The helper already exists when this second configuration is loaded, so the scrambling key has
  // to be looked up anew and not kept from the first use.
  EXPECT_EQ(QFHelper::scrambleKey(), "qfStudioKey");
  EXPECT_TRUE(env.h.log().contains("studio.scrambleKey"));
}

// Changes add to the stored count without a lower bound: 0 + 1 = 1, then 1 + 5 - 10 = -4.
// triggerOnce works on the same counters: it returns true and stores 1 unless the count is 1
// already, so repeated calls leave it at 1.
TEST(CountersTest, ChangeAndTriggerOnce) {
  for (int os : {kAndroid, kLinux}) {
    SCOPED_TRACE(os);
    StudioEnv env(onTarget(os));
    QFHelper* helper = QFHelper::getInstance();
    helper->changeCountOfThings("atps", 1);
    EXPECT_EQ(helper->getCountOfThings("atps"), 1);
    helper->changeCountOfThings("atps", 5);
    helper->changeCountOfThings("atps", -10);
    EXPECT_EQ(helper->getCountOfThings("atps"), -4);

    EXPECT_TRUE(helper->triggerOnce("shared"));
    EXPECT_FALSE(helper->triggerOnce("shared"));
    EXPECT_FALSE(helper->triggerOnce("shared"));
    EXPECT_EQ(helper->getCountOfThings("shared"), 1);
    // Only the value 1 counts as triggered.
    helper->setCountOfThings("rated", 2);
    // The earlier 2 is overwritten with 1, not raised to 3, so a name used with triggerOnce should
    // not also serve as an ordinary count.
    EXPECT_TRUE(helper->triggerOnce("rated"));
    EXPECT_EQ(helper->getCountOfThings("rated"), 1);
  }
}

// What a listener saw at the moment of the event. The mission's fields are copied, so the tests
// can compare them after the dispatch without relying on the event's pointer.
struct Completion {
  std::string name, description;
  int target;
  int counterDuringDispatch;
};

// Records every "missionCompleted" while it lives.
struct MissionRecorder {
  // The listener holds this object's address, so a recorder must stay where it was built, and the
  // destructor has to unregister it. Removal goes by event name and takes every listener of that
  // event, so two recorders must not overlap.
  MissionRecorder() {
    kite::SceneManager::shared().getEventDispatcher().addCustomListener(
        QFHelper::kMissionCompletedEvent,
        [this](kite::EventCustom* event) {
          // The user data is untyped; the cast holds only while the sender passes a Mission.
          const auto* mission = static_cast<const Mission*>(event->getUserData());
          seen.push_back({mission->name, mission->description, mission->target,
                          QFHelper::getInstance()->getCountOfThings(mission->name)});
        },
        nullptr);
  }
  ~MissionRecorder() {
    kite::SceneManager::shared().getEventDispatcher().removeCustomListeners(
        QFHelper::kMissionCompletedEvent);
  }
  std::vector<Completion> seen;
};

// The two lists run in parallel and need equal lengths. The event numbers are running totals, so
// {0, 1, 1} means that the second write completed the mission and the third added nothing.
struct MissionCase {
  const char* what;
  Mission mission;
  std::vector<int> writes;
  std::vector<size_t> eventsAfter;  // events seen after each write
};

TEST(MissionsTest, AMissionCompletesOnceByItsTest) {
  // The two flags choose the test: the first asks for equality, the second for more than the
  // target, and both false for less. With target 10 and equality, the writes 11, 9, 10 give totals
  // 0, 0, 1, since passing the target is not reaching it.
  const MissionCase cases[] = {
      {"equal: 10 completes, 10 again does not", {"coins", "d", 10, true, false}, {10, 10}, {1, 1}},
      {"equal: 11 completes nothing", {"coins", "d", 10, true, false}, {11, 9, 10}, {0, 0, 1}},
      {"more: 10 does not, 11 does", {"coins", "d", 10, false, true}, {10, 11, 12}, {0, 1, 1}},
      {"less: 10 does not, 9 does", {"coins", "d", 10, false, false}, {10, 9, 8}, {0, 1, 1}},
      {"another key", {"gems", "d", 10, true, false}, {10}, {0}},
  };
  for (int os : {kAndroid, kLinux})
    for (const MissionCase& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(os);
      // Every case gets its own environment, because a marker left by one completed "coins"
      // mission would keep the next from completing.
      StudioEnv env(onTarget(os));
      QFHelper* helper = QFHelper::getInstance();
      helper->addMission(c.mission);
      MissionRecorder recorder;
      for (size_t i = 0; i < c.writes.size(); ++i) {
        helper->setCountOfThings("coins", c.writes[i]);
        EXPECT_EQ(recorder.seen.size(), c.eventsAfter[i]) << "after write " << i;
        EXPECT_EQ(helper->getCountOfThings("coins"), c.writes[i]);
      }
      const bool completed = !recorder.seen.empty();
      // Completion is itself a counter, stored under the prefix and the mission's name. It reads 0
      // when no write met the test, as for "gems", whose own counter is never written.
      EXPECT_EQ(helper->getCountOfThings(QFHelper::kMissionMarkerPrefix + c.mission.name),
                completed ? 1 : 0);
    }
}

TEST(MissionsTest, TheEventCarriesTheMissionBeforeTheValueIsStored) {
  StudioEnv env(onTarget(kAndroid));
  QFHelper* helper = QFHelper::getInstance();
  helper->setCountOfThings("coins", 3);
  helper->addMission({"coins", "collect ten", 10, true, false});
  MissionRecorder recorder;
  helper->setCountOfThings("coins", 10);
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].name, "coins");
  EXPECT_EQ(recorder.seen[0].description, "collect ten");
  EXPECT_EQ(recorder.seen[0].target, 10);
  // The write of 10 is still under way during the dispatch, so a listener that reads the counter
  // gets the former 3.
  EXPECT_EQ(recorder.seen[0].counterDuringDispatch, 3);
  // Completion is kept for good, also across a new instance.
  QFHelper::resetForTesting();
  // The mission is added again so that the absence of a second event is due to the stored marker
  // and not to an empty mission list.
  QFHelper::getInstance()->addMission({"coins", "collect ten", 10, true, false});
  QFHelper::getInstance()->setCountOfThings("coins", 10);
  EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST(MissionsTest, TwoMissionsOfOneNameShareOneMarker) {
  StudioEnv env(onTarget(kAndroid));
  QFHelper* helper = QFHelper::getInstance();
  helper->addMission({"coins", "first", 10, true, false});
  helper->addMission({"coins", "second", 5, false, true});
  MissionRecorder recorder;
  // This write meets both tests, 10 == 10 and 10 > 5. The mission added first completes and sets
  // the marker for "coins", which then holds back the second.
  helper->setCountOfThings("coins", 10);
  ASSERT_EQ(recorder.seen.size(), 1u);
  EXPECT_EQ(recorder.seen[0].description, "first");
}

TEST(MissionsTest, InitialisationAddsTheFirstEnterMissionWhichNothingCounts) {
  StudioEnv env;
  // The strings are put in place before the first getInstance call, since creating the helper adds
  // this mission with its description.
  env.h.writeResource(kStringsPath, stringsPlist({}));
  const std::vector<Mission> missions = QFHelper::getInstance()->getMissions();
  ASSERT_EQ(missions.size(), 1u);
  EXPECT_EQ(missions[0].name, QFHelper::kFirstEnterMission);
  EXPECT_EQ(missions[0].description, "Enter the first time");
  EXPECT_EQ(missions[0].target, 1);
  EXPECT_TRUE(missions[0].byEqual);
  EXPECT_FALSE(missions[0].byMore);
}

// A group keeps one number, its highest unlocked level, and a level is open when it is not above
// that number. Level 0 is open with nothing stored; after unlocking 3 and then 2 the number is
// still 3. Ratings are kept per group and level, and an unrated level gives 0.
TEST(LevelGroupsTest, UnlocksAndRatingsAreScrambledOnEveryTarget) {
  StudioEnv env(onTarget(kAndroid));
  QFHelper* helper = QFHelper::getInstance();
  EXPECT_TRUE(helper->hasLevelUnlocked(0, "forest"));
  EXPECT_FALSE(helper->hasLevelUnlocked(1, "forest"));
  helper->unlockLevel(3, "forest");
  helper->unlockLevel(2, "forest");  // never lowers
  EXPECT_TRUE(helper->hasLevelUnlocked(3, "forest"));
  EXPECT_FALSE(helper->hasLevelUnlocked(4, "forest"));
  EXPECT_FALSE(helper->hasLevelUnlocked(1, "cave"));
  helper->setLevelUnlockedTo(1, "forest");  // the setter does
  EXPECT_FALSE(helper->hasLevelUnlocked(2, "forest"));

  helper->setRatingsForLevel(4, "forest", 3);
  EXPECT_EQ(helper->getRatingsForLevel(4, "forest"), 3);
  EXPECT_EQ(helper->getRatingsForLevel(4, "cave"), 0);
  env.h.restartSettings();
  EXPECT_EQ(Settings::shared().getStringForKey(
                scrambled(std::string(QFHelper::kRatingsPrefix) + "forest-4")),
            scrambled("3"));
  EXPECT_FALSE(Settings::shared().hasKey(std::string(QFHelper::kRatingsPrefix) + "forest-4"));
  // The stored text is "1", the level last set directly, which replaced the 3 reached by
  // unlocking.
  EXPECT_EQ(Settings::shared().getStringForKey(
                scrambled(std::string(QFHelper::kLevelUnlockPrefix) + "forest")),
            scrambled("1"));
}

}  // namespace
