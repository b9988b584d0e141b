// scene-check --level on small level files written here: each broken rule
// is an error naming the node path and fails the run, what the game allows
// but a designer may not mean is a note (printed only with --verbose), and a
// good level prints nothing. The fixtures use the game's own tag constants.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "EWBlock.h"
#include "EWGame.h"
#include "Harness.h"
#include "scene_check_run.h"

namespace {

using testing_support::CheckRun;

// The root must be the resources that hold the pictures named in the fixtures, such as
// wisp_cube_moon.png; a picture that is not found is an error of its own and keeps the level rules
// from running.
CheckRun sceneCheck(const std::string& args) {
  return testing_support::runSceneCheck(KITE_DEMO_RESOURCES, args);
}

// Starts with a comma, so the result can be passed as the extra argument of block() or trigger()
// as it stands.
std::string tag(int t) { return ",\"tag\":" + std::to_string(t); }

// A block entry at (x, y); extra is appended inside the entry.
std::string block(float x, float y, const std::string& shape, const std::string& extra = "",
                  bool cube = true) {
  // With the anchor in the middle, the position is the block's centre. The cube's [19,19] below is
  // half of the 38 by 38 size, which puts it at that centre too.
  std::string e = R"({"kind":"node","class":"EWBlock","position":[)" + std::to_string(x) + "," +
                  std::to_string(y) + R"(],"contentSize":[38,38],"anchor":[0.5,0.5])";
  // An empty shape leaves the whole property out. That is a different error from a shape with an
  // unknown value such as "3".
  if (!shape.empty())
    e += R"(,"properties":[{"name":"type","type":"text","value":")" + shape + R"("}])";
  // Without the cube the entry has no children list at all, which is what the start block rule is
  // tested with.
  if (cube)
    e += R"(,"children":[{"kind":"sprite","image":"wisp_cube_moon.png","position":[19,19])" +
         tag(EWBlock::kTagCube) + "}]";
  // The extra text comes last, so it must begin with a comma. It should not bring a "children"
  // member while cube is true, or the object would hold that key twice.
  return e + extra + "}";
}

// Gives a class and a position but no image or tag, so a case depends on what the hazard is and
// where it stands.
std::string hazard(const char* cls, float x, float y) {
  return std::string(R"({"kind":"sprite","class":")") + cls + R"(","position":[)" +
         std::to_string(x) + "," + std::to_string(y) + "]}";
}

// A trigger entry at (x, y) named name; extra is appended inside the entry.
std::string trigger(const std::string& name, float x, float y, const std::string& extra = "") {
  // The name holds the event's settings as key:value parts, each ended by a comma, as in
  // "t:showHint,p:7,". It is not an id, so the node path still shows the trigger as sprite[3].
  return R"({"kind":"sprite","class":"QFTrigger","name":")" + name + R"(","position":[)" +
         std::to_string(x) + "," + std::to_string(y) + "]" + extra + "}";
}

// Meant as the extra argument of trigger(). Lines are parted by "//": "one//two" is accepted as
// dialog, while "///" counts as having no line.
std::string dialogText(const std::string& text) {
  return R"(,"properties":[{"name":"pString","type":"text","value":")" + text + R"("}])";
}

// Children keep their order in the list, and the order matters: the first EWBlock among them is
// the start block.
std::string level(const std::string& children) {
  return R"({"version":1,"root":{"kind":"node","children":[)" + children + "]}}";
}

// Start block, a second block and the goal: a level with nothing wrong.
const std::string kPath =
    block(-60, 0, "1") + "," + block(0, 0, "2") + "," + block(60, 0, "1", tag(EWBlock::kTagGoal));

class SceneCheckLevelTest : public testing_support::SceneCheckFiles {
 protected:
  // Each call overwrites the same file, so a text must be checked before the next one is written.
  std::string write(const std::string& text) const { return writeNamed("level_test.scene", text); }
};

// Each case breaks one rule and must give exactly one line. Entries added after the three blocks
// of kPath have index 3, hence sprite[3] in the expected paths.
TEST_F(SceneCheckLevelTest, BrokenRulesAreErrorsWithTheNodePath) {
  struct Case {
    const char* what;
    std::string children;
    std::string expected;  // the whole output, after "FILE: "
  };
  // Near misses matter here. The block at (60, 80) is higher than the bouncer at (0, 0) but 60
  // units aside, so it is not straight above. The group case holds two sound blocks, yet neither
  // is a child of the root.
  const Case cases[] = {
      {"no block at all", R"({"kind":"sprite","image":"wisp_cube_moon.png"})",
       "node: no active block: a level needs an EWBlock among its root's children (the first "
       "one is the start block)\n"},
      {"a block only inside a group",
       R"({"kind":"node","id":"group","children":[)" + block(0, 0, "1") + "," + block(60, 0, "2") +
           "]}",
       "node: no active block: a level needs an EWBlock among its root's children (the first "
       "one is the start block)\n"},
      {"start block without its cube", block(-60, 0, "1", "", false) + "," + block(0, 0, "2"),
       "node/node[0]: the start block has no cube (a child with tag 1)\n"},
      {"goal tag on a sprite",
       kPath + R"(,{"kind":"sprite","image":"wisp_goal.png")" + tag(EWBlock::kTagGoal) + "}",
       "node/sprite[3]: goal tag 999 on a node that is not an EWBlock: the level has no goal\n"},
      {"goal tag on a plain node, named by its id",
       block(-60, 0, "1") + "," + block(0, 0, "2") + R"(,{"kind":"node","id":"end")" +
           tag(EWBlock::kTagGoal) + "}",
       "node/end: goal tag 999 on a node that is not an EWBlock: the level has no goal\n"},
      {"unknown shape", block(-60, 0, "1") + "," + block(0, 0, "3"),
       "node/node[1]: unknown shape \"3\": \"type\" is \"1\" (moon) or \"2\" (star)\n"},
      {"no shape", block(-60, 0, "1") + "," + block(0, 0, ""),
       "node/node[1]: block without a shape: give it the custom property \"type\", \"1\" "
       "(moon) or \"2\" (star)\n"},
      {"a single block", block(0, 0, "1"), "node: a level needs at least two blocks\n"},
      {"bouncer with nothing above it",
       block(-60, 0, "1") + "," + block(0, 0, "2", tag(EWBlock::kTagBouncer)) + "," +
           block(60, 80, "1"),
       "node/node[1]: bouncer (tag 114) with no block straight above it: the heroine would hang "
       "in the air\n"},
      {"trigger of an unknown event", kPath + "," + trigger("t:showtut,p:hi,", 0, 30),
       "node/sprite[3]: unknown event \"showtut\": the trigger would do nothing (fireball, "
       "fallstone, showHPBar, hideHPBar, showHint, updateType, showDialog, showTut; case "
       "matters)\n"},
      {"hint of a tag no child carries", kPath + "," + trigger("t:showHint,p:7,", 0, 30),
       "node/sprite[3]: \"showHint\" of tag 7, which no child of the root carries: the hint "
       "would show nothing\n"},
      {"block kind changed where no block is", kPath + "," + trigger("t:updateType,p:11,", 0, 100),
       "node/sprite[3]: \"updateType\" whose target point has no block as the nearest node "
       "within 30 units: the event would change nothing\n"},
      {"dialog of slashes only", kPath + "," + trigger("t:showDialog,", 0, 30, dialogText("///")),
       "node/sprite[3]: \"showDialog\" without a line: give it the custom property \"pString\", "
       "lines separated by \"//\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write(level(c.children));
    const CheckRun r = sceneCheck("--level " + file);
    EXPECT_EQ(r.exitCode, 1);
    // The file name is put in front once, so this works for one-line errors; a case with two lines
    // would need the prefix on each. The expected text brings its own newline.
    EXPECT_EQ(r.output, file + ": " + c.expected);
  }
}

// Cases with an empty note are as important as the others: they show that a placement just inside
// a limit, or a complete trigger, is accepted without a word.
TEST_F(SceneCheckLevelTest, DoubtfulPlacementsAreNotesOnlyWithVerbose) {
  struct Case {
    const char* what;
    std::string children;
    std::string note;  // empty: nothing to say
  };
  // Pairs bracket the limits: a spike 2 units aside is taken, one 4 aside is not. In the case of
  // good triggers, the target child at [60,-30] under a trigger at (0, 30) lands on (60, 0), where
  // kPath has a block. The interval marker stands before kPath, so the start block need not be the
  // first child.
  const Case cases[] = {
      {"spike 2 units aside and 25 below a block rides on it",
       kPath + "," + hazard("EWGroundStab", 2, -25), ""},
      {"spike 4 units aside rides on no block", kPath + "," + hazard("EWGroundStab", 4, -25),
       "node/sprite[3]: ground spike that no block takes: it stays where the file puts it and "
       "keeps rising after the blocks around it have fallen"},
      {"stone 4 units aside and 34 above a block belongs to it",
       kPath + "," + hazard("EWCrashingBoom", -4, 34), ""},
      {"stone 36 units away belongs to no block", kPath + "," + hazard("EWCrashingBoom", 0, 36),
       "node/sprite[3]: crashing stone that no block takes: the darkness never switches it off"},
      {"spike in a group",
       kPath + R"(,{"kind":"node","id":"deco","children":[)" + hazard("EWGroundStab", 0, -25) +
           "]}",
       "node/deco/sprite[0]: hazard inside another node: the level never starts it"},
      {"block in a group",
       kPath + R"(,{"kind":"node","id":"deco","children":[)" + block(120, 0, "2") + "]}",
       "node/deco/node[0]: EWBlock inside another node: the level leaves it out"},
      {"collapse interval at x 0",
       R"({"kind":"node")" + tag(EWGame::kTagCollapseInterval) + "}," + kPath,
       "node/node[0]: collapse-interval marker (tag 10010) at x <= 0: the default interval "
       "applies"},
      {"trigger events that find what they need",
       kPath + "," + trigger("t:showHint,p:999,", 0, 30) + "," +
           trigger("t:updateType,p:11,", 0, 30,
                   R"(,"children":[{"kind":"node","tag":11,"position":[60,-30]}])") +
           "," + trigger("t:showDialog,delay:1,", 0, 30, dialogText("one//two")) + "," +
           trigger("t:fallstone,tm:snow,", 0, 30) + "," + trigger("t:fireball,", 0, 30) + "," +
           trigger("t:showTut,p:hi,", 0, 30) + "," + trigger("t:showHPBar,", 0, 30) + "," +
           trigger("t:hideHPBar,", 0, 30),
       ""},
      {"trigger without an event", kPath + "," + trigger("delay:1,", 0, 30),
       "node/sprite[3]: trigger without an event (\"t:\"): it fires and does nothing"},
      {"stone of an unknown kind", kPath + "," + trigger("t:fallstone,tm:ice,", 0, 30),
       "node/sprite[3]: stone kind \"ice\": only \"snow\" and \"volcano\" change the stone"},
      {"trigger in a group",
       kPath + R"(,{"kind":"node","id":"deco","children":[)" + trigger("t:showHPBar,", 0, 30) +
           "]}",
       "node/deco/sprite[0]: trigger inside another node: its target point is not in the level's "
       "space"},
      {"collapse interval at x 0.5 and an ordered path",
       R"({"kind":"node","position":[0.5,0])" + tag(EWGame::kTagCollapseInterval) +
           R"(},{"kind":"sprite")" + tag(EWGame::kTagOrderedPath) + "}," + kPath,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write(level(c.children));
    // Checked without --verbose first: the doubtful placement must neither print anything nor
    // change the exit code.
    const CheckRun quiet = sceneCheck("--level " + file);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.output, "");
    const CheckRun verbose = sceneCheck("--level --verbose " + file);
    EXPECT_EQ(verbose.exitCode, 0);
    // The stored notes have no newline, so it is added here together with the "note: " prefix and
    // the file name.
    EXPECT_EQ(verbose.output, c.note.empty() ? "" : "note: " + file + ": " + c.note + "\n");
  }
}

// The fixture would break several level rules as well: it has a single block, without a shape and
// without a usable cube. None of those errors may show up beside the reader's.
TEST_F(SceneCheckLevelTest, RulesWaitForAFileWithoutFormatFaults) {
  // The missing picture leaves the cube out; the rules are not asked, so
  // the only line is the reader's.
  const std::string file =
      write(level(R"({"kind":"node","class":"EWBlock","children":[{"kind":"sprite",)"
                  R"("image":"no_such_cube.png"}]})"));
  const CheckRun r = sceneCheck("--level " + file);
  EXPECT_EQ(r.exitCode, 1);
  // Both expected lines name the sprite inside the block, not the block itself, so they share this
  // prefix.
  const std::string at = file + ": node/node[0]/sprite[0]: ";
  // One line gives the reason and the next the result, in that order; comparing the whole output
  // also proves that no level rule added a line.
  EXPECT_EQ(r.output,
            at + "image 'no_such_cube.png' is missing or cannot be decoded\n" + at + "left out\n");
}

TEST_F(SceneCheckLevelTest, WithoutLevelTheGameRulesAreNotAsked) {
  // A lone block of shape "7" breaks two rules under --level: the unknown shape and the minimum of
  // two blocks.
  const std::string file = write(level(block(0, 0, "7")));
  // With --verbose a note would be printed too, so the empty output below covers notes as well as
  // errors.
  const CheckRun r = sceneCheck("--verbose " + file);
  EXPECT_EQ(r.exitCode, 0);
  // The app's classes are registered: the block and its shape are taken.
  EXPECT_EQ(r.output, "");
}

}  // namespace
