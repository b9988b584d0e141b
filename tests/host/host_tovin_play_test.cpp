// Tovin in host runs entered with --scene CircleGame, on a resource root of
// the Tovin files whose chunk files are the test's own
// (tests/host/scripts/tovin/): a column of circles climbed by scripted taps
// for 40 s (launches, a landing circle, two launchers, the ring, the
// inverted phase, level-ups and a death by a deadly circle, then the panel
// with a new best and replay), and a single circle a chunk from which the
// dot is shot into the side wall, off the bottom, and into the wall with the
// pause menu opened in flight.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Harness.h"
#include "HostProcess.h"
#include "PauseMenu.h"
#include "kite/Image.h"
#include "kite/Object.h"
#include "kite/Settings.h"

namespace {

using testing_support::framedLines;
using testing_support::HostRun;
using testing_support::Line;
using testing_support::matching;
using testing_support::runHost;

const char* const kChunkNames[] = {"l1",  "l2",  "l3",  "l4",  "l5",  "l6",  "l7",
                                   "l8",  "l9",  "l10", "l11", "l12", "l13", "l14",
                                   "l15", "l16", "l18", "l19", "l20"};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool isChunkFile(const std::string& name) {
  if (name.size() < 8 || name[0] != 'l' || name.compare(name.size() - 6, 6, ".scene") != 0)
    return false;
  for (size_t i = 1; i + 6 < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// Links every file of from into to, recursively, except the chunk files.
void linkTree(const std::string& from, const std::string& to) {
  ::mkdir(to.c_str(), 0700);
  DIR* dir = ::opendir(from.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || isChunkFile(name)) continue;
    const std::string source = from + "/" + name;
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      linkTree(source, to + "/" + name);
    } else if (::symlink(source.c_str(), (to + "/" + name).c_str()) != 0) {
      ADD_FAILURE() << "could not link " << source;
    }
  }
  ::closedir(dir);
}

struct Pixel {
  int r, g, b;
};

Pixel pixelAt(const std::string& png, int x, int yFromTop) {
  kite::RefPtr<kite::Image> image = kite::create<kite::Image>();
  if (!image->initWithFile(png) || x >= image->getWidth() || yFromTop >= image->getHeight())
    return {-1, -1, -1};
  const unsigned char* p = image->getData() + (yFromTop * image->getWidth() + x) * 4;
  return {p[0], p[1], p[2]};
}

class HostTovinPlayTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = testing_support::makeTempDir("kite-tovin-"); }
  void TearDown() override { testing_support::removeTree(dir); }

  // The Tovin root with every chunk file holding chunk, and l19 ring when
  // one is given.
  void useChunks(const std::string& chunk, const std::string& l19 = "") const {
    linkTree(std::string(KITE_DEMO_RESOURCES) + "-tovin", root());
    const std::string scripts = std::string(HOST_SCRIPTS_DIR) + "/tovin/";
    for (const char* name : kChunkNames) {
      const std::string file = (std::string(name) == "l19" && !l19.empty()) ? l19 : chunk;
      std::ofstream(root() + "/publish/" + name + ".scene") << readFile(scripts + file);
    }
  }
  std::string root() const { return dir + "/res"; }

  std::vector<Line> play(const std::string& script, double seconds, const std::string& shots) {
    const HostRun r = runHost(
        "--scene CircleGame --start-time 2026-03-01T08:00:00Z --utc-offset 0 "
        "--audio-log --log-frames --frame 480x320 --resources " +
        root() + " --writable " + dir + "/w --input " + HOST_SCRIPTS_DIR + "/" + script +
        " --seconds " + std::to_string(seconds) + " --screenshots " + dir +
        "/shots --screenshot-at " + shots);
    EXPECT_EQ(r.exitCode(), 0) << r.output;
    output = r.output;
    return framedLines(r.output);
  }
  std::string shot(long frame) const {
    char name[64];
    std::snprintf(name, sizeof name, "/shots/frame-%05ld.png", frame);
    return dir + name;
  }

  std::string dir;
  std::string output;
};

// The frame of the first line holding part, or -1.
long frameOf(const std::vector<Line>& lines, const std::string& part) {
  const std::vector<Line> found = matching(lines, part);
  return found.empty() ? -1 : found.front().frame;
}

TEST_F(HostTovinPlayTest, ClimbThroughLaunchersAndTheRingIntoTheInvertedPhaseEndsOnADeadlyCircle) {
  useChunks("column.scene", "column_ring.scene");
  const std::vector<Line> lines = play("tovin_run1.txt", 44, "f60,f2300");

  // Start screen: the dot on the first circle, the home music; play 1.5 s
  // after the first tap, with the play music.
  EXPECT_EQ(frameOf(lines, "D/CircleGame: land on CircleType1 at (196.2, 141.6)"), 1) << output;
  EXPECT_EQ(frameOf(lines, "audio> music home_and_gameover.mp3 loop"), 1);
  EXPECT_EQ(frameOf(lines, "audio> music bgm.mp3 loop"), 10);
  EXPECT_EQ(frameOf(lines, "D/CircleGame: play starts"), 100);

  // Every landing, in order: launchers between the landing circles, through
  // the ring's gap and out of it again.
  std::vector<std::string> kinds;
  for (const Line& l : lines) {
    if (l.text.find("D/CircleGame: replay") != std::string::npos) break;
    const size_t at = l.text.find("D/CircleGame: land on ");
    const size_t held = l.text.find("D/CircleGame: held by ");
    if (at != std::string::npos)
      kinds.push_back(l.text.substr(at + 22, l.text.find(' ', at + 22) - at - 22));
    else if (held != std::string::npos)
      kinds.push_back(l.text.substr(held + 22, l.text.find(' ', held + 22) - held - 22));
  }
  const std::vector<std::string> expected = {
      "CircleType1", "CircleType5", "CircleType5",  "CircleType7",  "CircleType1", "CircleType5",
      "CircleType5", "CircleType4", "CircleType10", "CircleType12", "CircleType1", "CircleType5",
      "CircleType5", "CircleType7", "CircleType1",  "CircleType5",  "CircleType5", "CircleType7",
      "CircleType1", "CircleType5", "CircleType5",  "CircleType7",  "CircleType1", "CircleType5",
      "CircleType5", "CircleType7"};
  EXPECT_EQ(kinds, expected);
  // Each tap launched at 380 units a second: one launch line per tap after
  // the start, and one per launcher.
  EXPECT_EQ(matching(lines, "D/CircleGame: launch from CircleType5").size(), 12u);
  EXPECT_EQ(matching(lines, "D/CircleGame: launch from CircleType4").size(), 1u);
  EXPECT_EQ(matching(lines, "roation is ").size(), 26u);

  // Pickups: each sweep and each point pickup sounds "hit.mp3"; the levels
  // rise with them.
  EXPECT_EQ(matching(lines, "audio> effect hit.mp3 gain 0.50").size(), 11u);
  EXPECT_EQ(matching(lines, "D/CircleGame: absorb pickup").size(), 6u);
  EXPECT_EQ(frameOf(lines, "D/CircleGame: level up to 2, speed bonus 0.0"), 601);
  EXPECT_EQ(frameOf(lines, "D/CircleGame: level up to 3, speed bonus 5.0"), 658);
  EXPECT_GT(frameOf(lines, "D/CircleGame: level up to 4, speed bonus 5.0"), 658);
  EXPECT_GT(frameOf(lines, "D/CircleGame: level up to 5, speed bonus 10.0"), 658);

  // The inverted phase: its timer passes 35 s (it already held the build's
  // first 0.1 s step) and the flash switches 0.3 s later; the bonus of
  // level 5 halved, less 100.
  const long inverse = frameOf(lines, "D/CircleGame: inverse on, speed bonus -95.0");
  EXPECT_EQ(inverse, 100 + (35 * 60 - 6) + 18) << output;

  // The death on the deadly circle, during the phase, with its sound.
  const long death = frameOf(lines, "D/CircleGame: dies by a deadly circle");
  EXPECT_GT(death, inverse);
  EXPECT_EQ(frameOf(lines, "D/CircleGame: touches deadly CircleType2"), death);
  EXPECT_EQ(frameOf(lines, "audio> effect end.mp3 gain 1.00"), death);
  EXPECT_EQ(matching(lines, "D/CircleGame: dies by").size(), 1u);

  // The dark backdrop at the start, the light one in the phase.
  const Pixel dark = pixelAt(shot(60), 2, 160);
  const Pixel light = pixelAt(shot(2300), 2, 160);
  EXPECT_NEAR(dark.r, 20, 1);
  EXPECT_NEAR(dark.g, 29, 1);
  EXPECT_NEAR(dark.b, 54, 1);
  EXPECT_NEAR(light.r, 234, 1);
  EXPECT_NEAR(light.g, 228, 1);
  EXPECT_NEAR(light.b, 201, 1);

  // The shared panel 0.5 s after the death: a new best, stored under the
  // best key, with its particles and the advertisement message carrying it.
  const long over = frameOf(lines, "D/CircleGame: game over: score 188, best 188 (new best)");
  EXPECT_EQ(over, death + 30);
  EXPECT_EQ(frameOf(lines, "D/GameOverPanel: new best particles \"bestscore.plist\""), over);
  std::vector<std::string> musicThen;
  for (const Line& l : matching(lines, "audio> music "))
    if (l.frame == over) musicThen.push_back(l.text);
  EXPECT_EQ(musicThen, std::vector<std::string>{"audio> music home_and_gameover.mp3"});
  std::vector<std::string> sent;
  std::ifstream in(dir + "/w/bridge-transcript.jsonl");
  for (std::string line; std::getline(in, line);) sent.push_back(line);
  EXPECT_EQ(sent, std::vector<std::string>{R"({"calling_method_name":"showFullScreenAds",)"
                                           R"("calling_method_params":{"best":"188"}})"});
  kite::Settings& settings = kite::Settings::shared();
  settings.open(testing_support::storeFileIn(dir + "/w"));
  EXPECT_EQ(settings.getIntegerForKey(PauseMenu::kBestKey, 0), 188);
  settings.reset();

  // Replay, tapped a second after the panel: a new scene, built at once,
  // whose start screen puts the dot back on its first circle.
  const std::vector<Line> replay = matching(lines, "D/CircleGame: replay");
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_EQ(replay[0].frame, 2581);
  const std::vector<Line> starts =
      matching(lines, "D/CircleGame: land on CircleType1 at (196.2, 141.6)");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].frame, replay[0].frame);
  EXPECT_EQ(matching(lines, "D/CircleGame: dies by").size(), 1u);
}

TEST_F(HostTovinPlayTest, SideWallAndBottomKill) {
  struct Case {
    const char* script;
    const char* death;
    long frame;
  };
  for (const Case& c : {Case{"tovin_wall.txt", "D/CircleGame: dies by the side wall", 0},
                        Case{"tovin_fall.txt", "D/CircleGame: dies by a fall", 0}}) {
    useChunks("lone.scene");
    const std::vector<Line> lines = play(c.script, 8, "f300");
    const long death = frameOf(lines, c.death);
    ASSERT_GT(death, 0) << c.script << "\n" << output;
    EXPECT_EQ(matching(lines, "D/CircleGame: dies by").size(), 1u) << c.script;
    EXPECT_EQ(frameOf(lines, "audio> effect end.mp3 gain 1.00"), death) << c.script;
    testing_support::removeTree(root());
  }
}

TEST_F(HostTovinPlayTest, NothingDiesWhilePausedInFlight) {
  useChunks("lone.scene");
  const std::vector<Line> lines = play("tovin_pause.txt", 8, "f300");
  EXPECT_GT(frameOf(lines, "D/CircleGame: launch from CircleType1"), 0) << output;
  // The tap after the pause button lands on the pause menu's dim layer.
  EXPECT_EQ(frameOf(lines, "touch menu"), 262) << output;
  EXPECT_EQ(frameOf(lines, "D/CircleGame: paused"), 246);
  EXPECT_TRUE(matching(lines, "D/CircleGame: dies by").empty()) << output;
}

}  // namespace
