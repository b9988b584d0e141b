// The host's start options on the real launch step: --scene runs a class of
// the system's scene table first (every class the table lists, and the
// refusal of a name it does not), --level enters an Emberway level once the
// launch step has run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "kite/Settings.h"

namespace {

using testing_support::demoLevelCount;
using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

constexpr const char* kKnownScenes = "known scenes: ";

// The entries of the demo level list, which levels are appended to.
// The names a refused --scene lists, in the order given.
std::vector<std::string> knownScenes(const std::string& output) {
  std::vector<std::string> names;
  const size_t at = output.find(kKnownScenes);
  if (at == std::string::npos) return names;
  std::string list = output.substr(at + std::string(kKnownScenes).size());
  list = list.substr(0, list.find('\n'));
  for (size_t start = 0; start <= list.size();) {
    size_t comma = list.find(", ", start);
    if (comma == std::string::npos) comma = list.size();
    names.push_back(list.substr(start, comma - start));
    start = comma + 2;
  }
  return names;
}

class HostStartOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-start-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  std::string writable() const { return dir + "/w"; }
  // A small frame keeps the drawing cheap; it selects the same art.
  std::string args(const std::string& extra, double seconds) const {
    return "--start-time 2026-03-01T08:00:00Z --utc-offset 0 --log-frames --audio-log --frame "
           "480x320 --resources " +
           std::string(KITE_DEMO_RESOURCES) + " --writable " + writable() + " --seconds " +
           std::to_string(seconds) + " " + extra;
  }
  HostRun run(const std::string& extra, double seconds) const {
    return runHost(args(extra, seconds));
  }
  void storeCurrentLevel(int level) const {
    ::mkdir(writable().c_str(), 0700);
    kite::Settings& s = kite::Settings::shared();
    s.open(testing_support::storeFileIn(writable()));
    s.setIntegerForKey("currentLevel", level);
    s.close();
  }
  std::string dir;
};

TEST_F(HostStartOptionsTest, UnknownSceneListsTheKnownOnesAndExits2) {
  const HostRun r = run("--scene NoSuchScene", 1);
  EXPECT_EQ(r.exitCode(), 2) << r.output;
  EXPECT_NE(r.output.find("unknown --scene 'NoSuchScene'"), std::string::npos) << r.output;
  const std::vector<std::string> names = knownScenes(r.output);
  for (const char* expected : {"EWGame", "QFLogoScene", "EWLogoScene", "EWOpenAnimationLayer",
                               "EWOverAnimationLayer", "QFAboutUs", "NomGameScene"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  // Refused before the library starts.
  EXPECT_EQ(r.output.find("kite_application_create"), std::string::npos) << r.output;
}

// Every class the table lists is built by the launch step in place of the
// logo scene: after QFHelper exists ("getting N levels"), before the rest
// of the launch step, and the run goes on.
TEST_F(HostStartOptionsTest, EveryKnownSceneRunsFirstWithinTheLaunchStep) {
  const std::vector<std::string> names = knownScenes(run("--scene ?", 1).output);
  ASSERT_GE(names.size(), 7u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    testing_support::removeTree(writable());
    const HostRun r = run("--scene " + name, 1);
    ASSERT_EQ(r.exitCode(), 0) << r.output;
    const std::vector<Line> lines = framedLines(r.output);
    const std::vector<Line> first = matching(lines, "I/host: first scene " + name);
    ASSERT_EQ(first.size(), 1u) << r.output;
    EXPECT_EQ(first[0].frame, 0);
    const size_t levels = r.output.find("getting " + std::to_string(demoLevelCount()) + " levels");
    const size_t scene = r.output.find("I/host: first scene");
    const size_t ads = r.output.find("QFAdManager: games document");
    EXPECT_LT(levels, scene);
    EXPECT_LT(scene, ads);
    EXPECT_NE(r.output.find("I/host: ran 60 frames"), std::string::npos) << r.output;
  }
}

// A game with resources of its own reads "<root>-<game>" when entered by
// --scene without --resources; --resources always wins.
TEST_F(HostStartOptionsTest, GameSceneReadsItsOwnRootUnlessResourcesIsGiven) {
  const std::string ownRoot = std::string(KITE_DEMO_RESOURCES) + "-nomvale";
  struct stat st {};
  ASSERT_EQ(::stat(ownRoot.c_str(), &st), 0) << ownRoot << " is not generated";
  const std::string common =
      "--start-time 2026-03-01T08:00:00Z --log-frames --frame 480x320 "
      "--seconds 0.5 --scene NomGameScene --writable " +
      writable();
  // Without that root where it is looked for, the host says so and stops.
  const HostRun none = runHost(common, dir);
  EXPECT_EQ(none.exitCode(), 2) << none.output;
  EXPECT_NE(none.output.find("host: resource root 'resources-nomvale' is not a directory"),
            std::string::npos)
      << none.output;

  ASSERT_EQ(::symlink(ownRoot.c_str(), (dir + "/resources-nomvale").c_str()), 0);
  const HostRun own = runHost(common, dir);
  ASSERT_EQ(own.exitCode(), 0) << own.output;
  EXPECT_NE(own.output.find("I/host: --scene NomGameScene reads the nomvale resources in "
                            "resources-nomvale"),
            std::string::npos)
      << own.output;

  const HostRun given = runHost(common + " --resources " + KITE_DEMO_RESOURCES, dir);
  ASSERT_EQ(given.exitCode(), 0) << given.output;
  EXPECT_EQ(given.output.find("reads the nomvale resources"), std::string::npos) << given.output;

  // A scene of the common root never switches.
  const HostRun title = runHost(args("--scene EWLogoScene", 0.5));
  EXPECT_EQ(title.output.find("reads the"), std::string::npos) << title.output;
}

TEST_F(HostStartOptionsTest, PlaySceneFirstStartsTheCurrentLevelAtOnce) {
  const HostRun r = run("--scene EWGame", 3);
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);
  const std::vector<Line> report = matching(lines, R"("reportScore")");
  const std::vector<Line> read = matching(lines, R"(D/EWGame: level file "level_1" read)");
  ASSERT_EQ(report.size(), 1u) << r.output;
  ASSERT_EQ(read.size(), 1u) << r.output;
  // It enters in the first frame; its level title shows for 1.8 s.
  EXPECT_EQ(report[0].frame, 1);
  EXPECT_EQ(read[0].frame, 1 + 108);
}

// A tap at 7.5 s: the title run first accepts it (its intro ends 7.1 s after
// it enters) and enters the stored level; after the logo the title has
// entered only at 2.3 s and is still locked.
TEST_F(HostStartOptionsTest, TitleFirstTakesATapTheLogoWouldStillHold) {
  std::ofstream(dir + "/tap.txt") << "7.5 tap 240 160\n";
  struct Case {
    const char* scene;
    bool levelEntered;
  };
  for (const Case& c : {Case{"EWLogoScene", true}, Case{"QFLogoScene", false}}) {
    SCOPED_TRACE(c.scene);
    testing_support::removeTree(writable());
    storeCurrentLevel(2);
    const HostRun r = run(std::string("--scene ") + c.scene + " --input " + dir + "/tap.txt", 12);
    ASSERT_EQ(r.exitCode(), 0) << r.output;
    const std::vector<Line> read =
        matching(framedLines(r.output), R"(D/EWGame: level file "level_3" read)");
    EXPECT_EQ(read.size(), c.levelEntered ? 1u : 0u) << r.output;
  }
}

TEST_F(HostStartOptionsTest, OpeningStoryFirstEntersTheFirstLevelAfterItsLength) {
  const HostRun r = run("--scene EWOpenAnimationLayer", 33);
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);
  const std::vector<Line> report = matching(lines, R"("reportScore")");
  ASSERT_EQ(report.size(), 1u) << r.output;
  // 28 s of story, then the loading overlay before the play scene.
  EXPECT_GT(report[0].frame, 1 + 28 * 60);
  EXPECT_EQ(matching(lines, R"(level file "level_1" read)").size(), 1u) << r.output;
}

TEST_F(HostStartOptionsTest, LevelEntersThatLevelAfterTheLaunchStep) {
  const HostRun r = run("--level 3", 4);
  ASSERT_EQ(r.exitCode(), 0) << r.output;
  const std::vector<Line> lines = framedLines(r.output);
  const std::vector<Line> entering = matching(lines, "I/host: entering level 3");
  ASSERT_EQ(entering.size(), 1u) << r.output;
  EXPECT_EQ(entering[0].frame, 0);
  EXPECT_LT(r.output.find("QFAdManager: games document"), r.output.find("entering level 3"));
  EXPECT_EQ(
      matching(lines, R"("logInUmeng","calling_method_params":{"event":"playLevel","sub":"4"})")
          .size(),
      1u)
      << r.output;
  EXPECT_EQ(matching(lines, R"(D/EWGame: level file "level_4" read)").size(), 1u) << r.output;
}

TEST_F(HostStartOptionsTest, LevelOutsideTheListExits2) {
  struct Case {
    const char* option;
    const char* says;
  };
  const std::string n = std::to_string(demoLevelCount());
  const std::string last = std::to_string(demoLevelCount() - 1);
  const std::string past = "--level " + n;
  const std::string pastSays =
      past + " is outside the level list (" + n + " levels, 0 to " + last + ")";
  for (const Case& c :
       {Case{past.c_str(), pastSays.c_str()},
        Case{"--level 1000", "--level 1000 is outside the level list"},
        Case{"--level -1", "bad --level '-1'"}, Case{"--level two", "bad --level 'two'"}}) {
    SCOPED_TRACE(c.option);
    const HostRun r = run(c.option, 1);
    EXPECT_EQ(r.exitCode(), 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("level file"), std::string::npos) << r.output;
  }
  // The last level is inside.
  EXPECT_EQ(run("--level " + last, 0.1).exitCode(), 0);
}

}  // namespace
