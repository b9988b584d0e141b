// scene-check --chunk on small chunk files of the turning-circles game
// written here: each broken rule is an error naming the node path and fails
// the run, what the game allows but a designer may not mean is a note
// (printed only with --verbose), and a good chunk prints nothing. The
// fixtures use the game's own tag constants.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "CircleGame.h"
#include "CircleType4.h"
#include "CircleType5.h"
#include "GameCircle.h"
#include "Harness.h"
#include "scene_check_run.h"

namespace {

using testing_support::CheckRun;

// The arguments join a shell command line unquoted, so a file name passed here must hold no blanks
// or shell characters. If the command cannot be started, exitCode stays -1, which matches none of
// the codes expected below.
CheckRun sceneCheck(const std::string& args) {
  return testing_support::runSceneCheck(KITE_TOVIN_RESOURCES, args);
}

// The leading comma lets the result follow another member inside an object: tag(5) gives ,"tag":5.
// It cannot open an object, and callers add no comma of their own.
std::string tag(int t) { return ",\"tag\":" + std::to_string(t); }

// Gives a complete object without a comma around it; callers put the commas between siblings. The
// image name is not escaped, so it must hold no quotes or backslashes.
std::string sprite(const char* image, int t) {
  return std::string(R"({"kind":"sprite","image":")") + image + "\"" + tag(t) + "}";
}

std::string disc() { return sprite("circles_type1.png", GameCircle::kTagDisc); }

// A circle of kind k at (x, y) with the given children (its disc, the ring
// of kind 4, the inner circle and aiming sprite of kind 5 by default).
std::string circle(int k, float x, float y, int t = CircleGame::kTagDefaultSpeed,
                   const std::string* children = nullptr) {
  // The default children are built even when the caller gives its own; the return statement then
  // picks one of the two.
  std::string kids = disc();
  // Kinds 4 and 5 have rules about parts beyond the disc. Without these additions a default circle
  // of either kind would break its own rule and spoil cases that test something else.
  if (k == 4) kids += "," + sprite("circles_type4_ring.png", CircleType4::kTagRing);
  if (k == 5)
    kids += "," + sprite("circles_type5_inside.png", CircleType5::kTagInsideCircle) + "," +
            sprite("circles_type5_aim.png", CircleType5::kTagShootingSprite);
  // A null children pointer means the default parts, while a pointer to an empty string means no
  // children at all. std::to_string writes floats with six decimals, so x = 300 becomes
  // 300.000000, which is still valid JSON.
  return R"({"kind":"node","class":"CircleType)" + std::to_string(k) + R"(","position":[)" +
         std::to_string(x) + "," + std::to_string(y) + "]" + tag(t) + R"(,"children":[)" +
         (children ? *children : kids) + "]}";
}

// The colour is "#RRGGBB" text. The notes print it as decimal numbers: #FA1000 is expected back as
// (250, 16, 0).
std::string pickup(const char* colour, float x = 200, float y = 300) {
  return R"({"kind":"sprite","image":"circles_pickup.png","position":[)" + std::to_string(x) + "," +
         std::to_string(y) + "]" + tag(CircleGame::kTagPickup) + R"(,"color":")" + colour + "\"}";
}

// The id stands in the node path in place of kind and index, so a piece directly in the default
// group is reported under node/group/. Nested groups take another id to keep their paths apart.
std::string group(const std::string& children, const char* id = "group") {
  return std::string(R"({"kind":"node","id":")") + id + R"(","children":[)" + children + "]}";
}

// The height goes into the root's contentSize; passing 0 is how a test breaks the content height
// rule while the rest stays well formed.
std::string chunk(const std::string& children, float height = 500) {
  return R"({"version":1,"root":{"kind":"node","contentSize":[480,)" + std::to_string(height) +
         R"(],"children":[)" + children + "]}}";
}

// A good first child for the fixtures. The index in a node path counts all siblings whatever their
// kind, so a piece added after this one is node[1] or sprite[1].
const std::string kStart = circle(1, 200, 150);

class SceneCheckChunkTest : public testing_support::SceneCheckFiles {
 protected:
  // The file name is the same for each call, so a second write in one test replaces the first
  // file. Run the check on one text before writing the next.
  std::string write(const std::string& text) const { return writeNamed("chunk_test.scene", text); }
};

// The whole output is compared, so a case fails on an additional message as well as on a missing
// one. A fixture must therefore break just the rules it lists.
TEST_F(SceneCheckChunkTest, BrokenRulesAreErrorsWithTheNodePath) {
  // Passed by address to mean a circle with no children; a null pointer would bring the default
  // parts back.
  const std::string none;
  // The ring without the disc, so that the disc rule is reported alone for kind 4.
  const std::string ringOnly = sprite("circles_type4_ring.png", CircleType4::kTagRing);
  // Disc and inner circle are present, which leaves the aiming sprite as the one missing part.
  const std::string noAim =
      disc() + "," + sprite("circles_type5_inside.png", CircleType5::kTagInsideCircle);
  // Right tag, wrong kind: a plain node carrying the ring's tag must not count as the ring, since
  // the rule asks for a sprite.
  const std::string nodeRing = disc() + R"(,{"kind":"node")" + tag(CircleType4::kTagRing) + "}";
  struct Case {
    const char* what;
    std::string file;
    std::string expected;  // the whole output, each line after "FILE: "
  };
  // Kind 4 without children breaks two rules, and its two lines must come in this order, disc
  // before ring. The other cases expect one line each.
  const Case cases[] = {
      {"no content height", chunk(kStart, 0),
       "node: no content height: give the root \"contentSize\" [w, h] with h > 0 (the next chunk "
       "goes h + 10 above it, and it leaves once h below the view)\n"},
      {"an empty chunk", chunk(""),
       "node: the first child is not a circle (a CircleType1 to CircleType13 node): the dot "
       "starts on the first child of a chunk\n"},
      {"a pickup first", chunk(pickup("#FF0043") + "," + kStart),
       "node/sprite[0]: the first child is not a circle (a CircleType1 to CircleType13 node): "
       "the dot starts on the first child of a chunk\n"},
      {"a group first", chunk(group(kStart)),
       "node/group: the first child is not a circle (a CircleType1 to CircleType13 node): the "
       "dot starts on the first child of a chunk\n"},
      {"a circle without its disc", chunk(kStart + "," + circle(7, 300, 300, -1, &none)),
       "node/node[1]: circle without a disc (a child with tag 99): it shows no landing\n"},
      {"kind 4 without its ring", chunk(kStart + "," + circle(4, 300, 300, -1, &none)),
       "node/node[1]: circle without a disc (a child with tag 99): it shows no landing\n"
       "node/node[1]: CircleType4 without the ring (a sprite child with tag 55)\n"},
      {"kind 4 whose ring is no sprite", chunk(kStart + "," + circle(4, 300, 300, -1, &nodeRing)),
       "node/node[1]: CircleType4 without the ring (a sprite child with tag 55)\n"},
      {"kind 4 ring without disc", chunk(kStart + "," + circle(4, 300, 300, -1, &ringOnly)),
       "node/node[1]: circle without a disc (a child with tag 99): it shows no landing\n"},
      {"kind 5 without its aiming sprite", chunk(kStart + "," + circle(5, 300, 300, -1, &noAim)),
       "node/node[1]: CircleType5 without the aiming sprite (a sprite child with tag 15)\n"},
      {"a circle tagged as a pickup", chunk(kStart + "," + circle(1, 300, 300, 100)),
       "node/node[1]: circle with tag 100: the game takes it for a pickup too and hides it when "
       "the dot passes\n"},
      {"a circle below a group's child",
       chunk(kStart + "," + group(group(circle(1, 300, 300), "inner"))),
       "node/group/inner/node[0]: circle nested deeper than a group's children: the game never "
       "turns it nor lets the dot meet it\n"},
      {"a circle inside a circle's art",
       chunk(kStart + "," +
             group(R"({"kind":"sprite","image":"circles_type1.png","children":[)" +
                   circle(1, 0, 0) + "]}")),
       "node/group/sprite[0]/node[0]: circle nested deeper than a group's children: the game "
       "never turns it nor lets the dot meet it\n"},
      {"a circle class that is none",
       chunk(kStart + R"(,{"kind":"node","id":"odd","class":"CircleType14"})"),
       "node/odd: class \"CircleType14\" is no circle class (CircleType1 to CircleType13)\n"},
  };
  for (const Case& c : cases) {
    // All cases share the same checks below, so the trace is what tells which case failed.
    SCOPED_TRACE(c.what);
    const std::string file = write(c.file);
    const CheckRun r = sceneCheck("--chunk " + file);
    EXPECT_EQ(r.exitCode, 1);
    std::string expected;
    // Puts the file name before each line: "a\nb\n" becomes "FILE: a\nFILE: b\n". Text after the
    // last newline would be dropped, so an expected text has to end with one.
    for (size_t at = 0, end; (end = c.expected.find('\n', at)) != std::string::npos; at = end + 1)
      expected += file + ": " + c.expected.substr(at, end + 1 - at);
    EXPECT_EQ(r.output, expected);
  }
}

TEST_F(SceneCheckChunkTest, DoubtfulPiecesAreNotesOnlyWithVerbose) {
  struct Case {
    const char* what;
    std::string children;
    std::string note;  // empty: nothing to say
  };
  // Some cases work as pairs. The scaled CircleType9 sits at x 100 + 300 = 400, where the unscaled
  // one in the first case draws no note, so scale must count. CircleType2 draws none even at x 20,
  // while CircleType1 does at x 82.
  const Case cases[] = {
      {"every sort of child, well placed",
       kStart + "," + circle(4, 240, 300, 150) + "," + circle(5, 240, 420, -90) + "," +
           pickup("#FF0043") + "," + pickup("#84F200") + "," +
           group(circle(2, 13, 300) + "," + circle(9, 400, 380)),
       ""},
      {"a tag on a circle in a group", kStart + "," + group(circle(9, 300, 300, 120)),
       "node/group/node[0]: tag 120 on a circle inside a group is not read: it turns at its "
       "kind's default speed"},
      {"a pickup in a group", kStart + "," + group(pickup("#FF0043")),
       "node/group/sprite[0]: tag 100 inside a group: only the root's own children are pickups"},
      {"a red pickup of another shade", kStart + "," + pickup("#FA1000"),
       "node/sprite[1]: pickup colour (250, 16, 0) makes it a point pickup (drawn (255, 0, 67) "
       "elsewhere)"},
      {"a pickup of another colour", kStart + "," + pickup("#FFFA00"),
       "node/sprite[1]: pickup colour (255, 250, 0) makes it an absorb pickup (drawn (132, 242, "
       "0) elsewhere)"},
      {"a landing circle at the side", kStart + "," + circle(1, 82, 300),
       "node/node[1]: a dot riding this circle reaches within 10 units of a side of the view and "
       "dies there"},
      {"a scaled circle in a moved group at the side",
       kStart + "," + R"({"kind":"node","id":"g","position":[100,0],"children":[)" +
           R"({"kind":"node","class":"CircleType9","scale":2,"position":[300,300],"children":[)" +
           disc() + "]}]}",
       "node/g/node[0]: a dot riding this circle reaches within 10 units of a side of the view "
       "and dies there"},
      {"a deadly circle at the side", kStart + "," + circle(2, 20, 300), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = write(chunk(c.children));
    // The same file is checked twice. This run shows that a doubtful piece stays silent and does
    // not fail the check without --verbose.
    const CheckRun quiet = sceneCheck("--chunk " + file);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.output, "");
    const CheckRun verbose = sceneCheck("--chunk --verbose " + file);
    EXPECT_EQ(verbose.exitCode, 0);
    // A note line starts with "note: " before the file name, unlike an error line. An empty note
    // expects no output at all, so --verbose must add nothing of its own.
    EXPECT_EQ(verbose.output, c.note.empty() ? "" : "note: " + file + ": " + c.note + "\n");
  }
}

TEST_F(SceneCheckChunkTest, ChunkAndLevelRulesAreOneAtATime) {
  const std::string file = write(chunk(kStart));
  // The chunk is a good one, so exit code 2 comes from the pair of options; a broken rule gives 1.
  EXPECT_EQ(sceneCheck("--chunk --level " + file).exitCode, 2);
  // Without --chunk a file with a chunk fault is only read.
  const std::string empty = write(chunk(""));
  // The empty chunk fails under --chunk in the first test; here --verbose is on to show that not
  // even a note appears.
  const CheckRun r = sceneCheck("--verbose " + empty);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, "");
}

}  // namespace
