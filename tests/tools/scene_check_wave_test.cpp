// scene-check --wave on small Nomvale wave layouts written here: each broken
// rule is an error naming the node path and fails the run, what the game
// ignores is a note (printed only with --verbose), and a sound layout prints
// nothing. The fixtures use the game's own tags (NomWaveLayout.h).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Harness.h"
#include "NomWaveLayout.h"
#include "scene_check_run.h"

namespace {

using testing_support::CheckRun;

// Writes small wave layouts as JSON text to a file, runs the checker on each and compares its exit
// code and output. The string helpers nest: corners makes one rock shape, group wraps shapes under
// a tag, marker and enemy make single nodes, and layout puts the joined result under the root. The
// helpers put no comma between siblings, so each case joins them itself, and the order of joining
// decides the index in paths such as node/node[5]. Broken layouts must exit with 1, sound ones
// with 0 with or without notes, and conflicting options with 2.
CheckRun sceneCheck(const std::string& args) {
  return testing_support::runSceneCheck(KITE_DEMO_RESOURCES, args);
}

// %g drops trailing zeros, so 98.5 becomes "98.5" and 20 becomes "20". The expected messages print
// numbers in the same short form; std::to_string would give 98.500000.
std::string num(float v) {
  char t[32];
  std::snprintf(t, sizeof t, "%g", static_cast<double>(v));
  return t;
}

// Length goes into position x and delay into position y. The default rotation of 0 makes a wave
// with rocks, which needs all four corner groups beside the marker; a rotation of 50 lifts that
// need.
std::string marker(float length, float delay, float rotation = 0) {
  return R"({"kind":"node","id":"marker","tag":)" + std::to_string(NomWaveLayout::kTagMarker) +
         R"(,"position":[)" + num(length) + "," + num(delay) + R"(],"rotation":)" + num(rotation) +
         "}";
}

// Splits the text at each ';' and copies every "x,y" piece unchanged into a position array, one
// child node per corner. An empty text would still give one child, with an empty position.
std::string corners(const std::string& points) {
  std::string out = R"({"kind":"node","children":[)";
  // The bound includes points.size() so that the last corner is closed without a trailing ';'. For
  // "0,0;10,10" the pieces end at i = 3 and i = 9.
  for (size_t i = 0, start = 0; i <= points.size(); ++i) {
    if (i < points.size() && points[i] != ';') continue;
    // start is 0 only for the first piece, so a comma goes before the second and later corners and
    // none leads the array.
    if (start > 0) out += ",";
    out += R"({"kind":"node","position":[)" + points.substr(start, i - start) + "]}";
    start = i + 1;
  }
  return out + "]}";
}

// A corner group of tag `tag`, id `id`, holding the shapes given.
std::string group(int tag, const char* id, const std::string& shapes = "") {
  return R"({"kind":"node","id":")" + std::string(id) + R"(","tag":)" + std::to_string(tag) +
         R"(,"children":[)" + shapes + "]}";
}

// Three corners off one line, a shape the checker accepts, so a case that uses it fails only for
// the rule it breaks itself.
const std::string kTriangle = corners("0,120;50,170;0,220");
// Four siblings with a rock in the left group only; the empty groups still count as present. After
// a leading marker they take child indices 1 to 4, so whatever is joined next is child 5.
const std::string kGroups = group(NomWaveLayout::kTagLeftRocks, "left", kTriangle) + "," +
                            group(NomWaveLayout::kTagRightRocks, "right") + "," +
                            group(NomWaveLayout::kTagTopRocks, "top") + "," +
                            group(NomWaveLayout::kTagBottomRocks, "bottom");

// Has no id, so messages name the node by its index. Scale x carries the size factor and scale y
// the speed factor; the position plays no part in the cases.
std::string enemy(int kind, float sizeFactor, float speedFactor) {
  return R"({"kind":"node","tag":)" + std::to_string(kind) + R"(,"position":[160,520],"scale":[)" +
         num(sizeFactor) + "," + num(speedFactor) + "]}";
}

std::string layout(const std::string& children) {
  return R"({"version":1,"root":{"kind":"node","children":[)" + children + "]}}";
}

class SceneCheckWaveTest : public testing_support::SceneCheckFiles {
 protected:
  // Each call uses the same file name, so a layout has to be checked before the next one is
  // written. The result serves both as the command's argument and as the prefix of the expected
  // output.
  std::string write(const std::string& text) const { return writeNamed("wave_test.scene", text); }
};

TEST_F(SceneCheckWaveTest, BrokenLayoutsAreErrorsWithTheNodePath) {
  // Shared tail of the two length errors. Each case supplies the start up to "above 98", and the
  // two lengths, 98.5 and 999, test both ends of the refused range.
  const std::string lengthAdvice =
      " s and up to 999 s a wave would not end while the field is empty; give at most 98 s, or "
      "above 999 s for a wave that ends when cleared\n";
  struct Case {
    const char* what;
    std::string children;
    std::string expected;  // the whole output, after "FILE: "
  };
  // Paths use a node's id where it has one and its child index otherwise. With the marker at 0 and
  // the groups at 1 to 4, the second marker is node[5]; the bow-tie follows kTriangle in the right
  // group, hence node/right/node[1].
  const Case cases[] = {
      {"no marker", kGroups + "," + enemy(NomWaveLayout::kKindBasic, 1, 1),
       "node: no wave marker: a wave layout needs a child tagged 900 (position x: the length in "
       "s, y: the spawn delay in s)\n"},
      {"a length just above 98 s", marker(98.5f, 0.5f) + "," + kGroups,
       "node/marker: wave length 98.5 s: above 98" + lengthAdvice},
      {"a length of 999 s", marker(999, 0.5f) + "," + kGroups,
       "node/marker: wave length 999 s: above 98" + lengthAdvice},
      {"a negative spawn delay", marker(20, -1) + "," + kGroups,
       "node/marker: spawn delay -1 s: a delay cannot be negative\n"},
      {"a second marker", marker(20, 0.5f) + "," + kGroups + R"(,{"kind":"node","tag":900})",
       "node/node[5]: a second wave marker: the game reads only the first\n"},
      {"a wave with rocks lacking its bottom group",
       marker(20, 0.5f) + "," + group(NomWaveLayout::kTagLeftRocks, "left") + "," +
           group(NomWaveLayout::kTagRightRocks, "right") + "," +
           group(NomWaveLayout::kTagTopRocks, "top"),
       "node: no bottom rock group (tag 12): a wave that brings rocks needs all four groups (turn "
       "the marker by 50 for a wave without rocks)\n"},
      {"a second top group",
       marker(20, 0.5f) + "," + kGroups + "," + group(NomWaveLayout::kTagTopRocks, "top2"),
       "node/top2: a second top rock group: the game reads only the first\n"},
      {"a rock of two corners",
       marker(20, 0.5f) + "," + group(NomWaveLayout::kTagLeftRocks, "left", corners("0,0;10,10")) +
           "," + group(NomWaveLayout::kTagRightRocks, "right") + "," +
           group(NomWaveLayout::kTagTopRocks, "top") + "," +
           group(NomWaveLayout::kTagBottomRocks, "bottom"),
       "node/left/node[0]: rock shape refused by the physics: fewer than 3 corners\n"},
      {"a rock whose corners lie on one line",
       marker(20, 0.5f) + "," +
           group(NomWaveLayout::kTagLeftRocks, "left", corners("0,0;10,10;20,20")) + "," +
           group(NomWaveLayout::kTagRightRocks, "right") + "," +
           group(NomWaveLayout::kTagTopRocks, "top") + "," +
           group(NomWaveLayout::kTagBottomRocks, "bottom"),
       "node/left/node[0]: rock shape refused by the physics: its corners lie on one line\n"},
      {"a bow-tie rock, second of its group",
       marker(20, 0.5f) + "," + group(NomWaveLayout::kTagLeftRocks, "left") + "," +
           group(NomWaveLayout::kTagRightRocks, "right",
                 kTriangle + "," + corners("300,0;320,40;300,40;320,0")) +
           "," + group(NomWaveLayout::kTagTopRocks, "top") + "," +
           group(NomWaveLayout::kTagBottomRocks, "bottom"),
       "node/right/node[1]: rock shape refused by the physics: its edges cross\n"},
      {"a rock with a corner twice in a row",
       marker(20, 0.5f) + "," +
           group(NomWaveLayout::kTagLeftRocks, "left", corners("0,0;30,30;30,30;0,60")) + "," +
           group(NomWaveLayout::kTagRightRocks, "right") + "," +
           group(NomWaveLayout::kTagTopRocks, "top") + "," +
           group(NomWaveLayout::kTagBottomRocks, "bottom"),
       "node/left/node[0]: rock shape refused by the physics: two corners in a row at one place\n"},
      {"an enemy of size 0", marker(20, 0.5f, 50) + "," + enemy(NomWaveLayout::kKindLiner, 0, 1),
       "node/node[1]: size factor (scale x) 0: an enemy needs a size above 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write(layout(c.children));
    const CheckRun r = sceneCheck("--wave " + file);
    EXPECT_EQ(r.exitCode, 1);
    // The whole output is compared, so a second message caused by the same fault would fail the
    // case too.
    EXPECT_EQ(r.output, file + ": " + c.expected);
  }
}

TEST_F(SceneCheckWaveTest, SoundLayoutsPassAndIgnoredNodesAreNotesOnlyWithVerbose) {
  struct Case {
    const char* what;
    std::string children;
    // Holds the text without the "note: FILE: " prefix and the line end, which the loop adds.
    std::string note;  // empty: nothing to say
  };
  // Several rows sit on a limit: 98 s is the longest timed wave that passes, 1000 s lies just
  // above the refused range, and a speed factor of 0 draws no note while -1 does.
  const Case cases[] = {
      {"a 98 s wave with rocks and every kind",
       marker(98, 0.5f) + "," + kGroups + "," + enemy(NomWaveLayout::kKindBasic, 1, 1) + "," +
           enemy(NomWaveLayout::kKindSpliter, 2, 1) + "," + enemy(NomWaveLayout::kKindNinja, 1, 1) +
           "," + enemy(NomWaveLayout::kKindBoom, 1, 1) + "," +
           enemy(NomWaveLayout::kKindLiner, 1, 0),
       ""},
      {"an untimed wave without rocks and groups", marker(1000, 0, 50), ""},
      {"an empty wave of a concave rock",
       marker(10, 0) + "," +
           group(NomWaveLayout::kTagLeftRocks, "left", corners("0,0;40,40;0,80;20,40")) + "," +
           group(NomWaveLayout::kTagRightRocks, "right") + "," +
           group(NomWaveLayout::kTagTopRocks, "top") + "," +
           group(NomWaveLayout::kTagBottomRocks, "bottom"),
       ""},
      {"corner groups of a wave without rocks", marker(20, 0.5f, 50) + "," + kGroups,
       "node/left: left rock group ignored: the marker's rotation of 50 says the wave brings no "
       "rocks"},
      {"a node of tag 6", marker(20, 0.5f, 50) + R"(,{"kind":"node","tag":6})",
       "node/node[1]: tag 6 is no enemy kind (1 to 5): the game ignores the node"},
      {"an enemy moving up", marker(20, 0.5f, 50) + "," + enemy(NomWaveLayout::kKindBasic, 1, -1),
       "node/node[1]: speed factor (scale y) -1: the enemy moves up"},
      {"a length of 0", marker(0, 0.5f, 50),
       "node/marker: wave length 0 s: the next wave follows at once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write(layout(c.children));
    // The run without --verbose comes first and must stay silent even for the rows that have a
    // note, which shows that a note neither prints by default nor changes the exit code.
    const CheckRun quiet = sceneCheck("--wave " + file);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.output, "");
    const CheckRun verbose = sceneCheck("--wave --verbose " + file);
    EXPECT_EQ(verbose.exitCode, 0);
    const std::string expected = c.note.empty() ? "" : "note: " + file + ": " + c.note + "\n";
    // rfind with position 0 can match only at the start of the text, so this is a prefix test. It
    // picks out the one row whose layout yields more notes than the table lists.
    if (c.note.rfind("node/left: left", 0) == 0) {
      // All four groups are ignored; the first note names the left one.
      EXPECT_EQ(verbose.output.substr(0, expected.size()), expected);
    } else {
      EXPECT_EQ(verbose.output, expected);
    }
  }
}

TEST_F(SceneCheckWaveTest, LevelAndWaveRulesTogetherAreAUsageError) {
  // The layout itself is sound, so the exit code below can come only from the pair of options.
  // Code 2 keeps a usage error apart from the 1 of a broken layout.
  const std::string file = write(layout(marker(20, 0.5f, 50)));
  EXPECT_EQ(sceneCheck("--level --wave " + file).exitCode, 2);
}

}  // namespace
