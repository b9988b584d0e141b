// Property lists (XML) read as maps and vectors of values.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace kite {
namespace {

// Reads XML property lists into maps and vectors of values, from a string or from a file found
// through the search paths. A dict becomes a map, an array a vector, and the other elements become
// single values. A fault at any depth makes the whole result empty and writes one log line naming
// the source, so tests check the empty result and the log together. The text below holds each
// supported element at least once, with containers nested in both directions.
const char kEveryKind[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist SYSTEM "plist.dtd">
<plist version="1.0">
<dict>
  <key>name</key>      <string>Tom &amp; Jerry</string>
  <key>blank</key>     <string></string>
  <key>spaced</key>    <string>  two  </string>
  <key>count</key>     <integer>-42</integer>
  <key>big</key>       <integer>5000000000</integer>
  <key>ratio</key>     <real>0.25</real>
  <key>exp</key>       <real>-1.5e3</real>
  <key>on</key>        <true/>
  <key>off</key>       <false/>
  <key>when</key>      <date>2024-03-01T12:00:00Z</date>
  <key>blob</key>      <data>
    AAH/
    YWJj
  </data>
  <key>frames</key>
  <array>
    <dict>
      <key>rect</key><string>{{0,0},{32,32}}</string>
      <key>rotated</key><false/>
    </dict>
    <integer>7</integer>
    <array><string>deep</string></array>
    <array/>
  </array>
  <key>empty</key><dict/>
</dict>
</plist>
)";

TEST(PlistTest, ReadsEveryKindNested) {
  LogCapture capture;
  const ValueMap m = FileUtils::shared().valueMapFromPlistString(kEveryKind);
  EXPECT_TRUE(capture.lines().empty());
  // ASSERT, because the at calls below throw when a key is absent.
  ASSERT_EQ(13u, m.size());
  EXPECT_EQ(Value("Tom & Jerry"), m.at("name"));
  EXPECT_EQ(Value(""), m.at("blank"));
  // Spaces inside a string element are kept, while the line breaks and indentation inside the data
  // element are skipped.
  EXPECT_EQ(Value("  two  "), m.at("spaced"));
  EXPECT_EQ(Value(-42), m.at("count"));
  // 5000000000 does not fit a 32-bit int, so it is read as a double, which holds it exactly.
  EXPECT_EQ(Value(5000000000.0), m.at("big"));
  EXPECT_EQ(Value(0.25), m.at("ratio"));
  EXPECT_EQ(Value(-1500.0), m.at("exp"));
  EXPECT_EQ(Value(true), m.at("on"));
  EXPECT_EQ(Value(false), m.at("off"));
  // A date is kept as its text and not turned into a time.
  EXPECT_EQ(Value("2024-03-01T12:00:00Z"), m.at("when"));
  // The literal is split because "\xFFabc" would be read as one long hex escape. The length is
  // given because the first byte is NUL.
  EXPECT_EQ(Value(std::string("\x00\x01\xFF"
                              "abc",
                              6)),
            m.at("blob"));

  const ValueVector& frames = m.at("frames").asValueVector();
  ASSERT_EQ(4u, frames.size());
  // A rectangle is an ordinary string here; the reader does not take its numbers apart.
  EXPECT_EQ("{{0,0},{32,32}}", frames[0].asValueMap().at("rect").asString());
  EXPECT_FALSE(frames[0].asValueMap().at("rotated").asBool());
  EXPECT_EQ(Value(7), frames[1]);
  EXPECT_EQ(Value(ValueVector{Value("deep")}), frames[2]);
  // An empty array or dict keeps its kind, so it reads as an empty vector or map and not as a
  // missing value.
  EXPECT_EQ(Value(ValueVector{}), frames[3]);
  EXPECT_EQ(Value(ValueMap{}), m.at("empty"));
}

TEST(PlistTest, ReadsAnArrayRootAndABareRoot) {
  // Neither the XML header nor, in the second case below, the plist element is required.
  const ValueVector v = FileUtils::shared().valueVectorFromPlistString(
      "<plist><array><integer>1</integer><string>b</string></array></plist>");
  EXPECT_EQ((ValueVector{Value(1), Value("b")}), v);
  const ValueMap m =
      FileUtils::shared().valueMapFromPlistString("<dict><key>k</key><real>2</real></dict>");
  EXPECT_EQ((ValueMap{{"k", Value(2.0)}}), m);
}

TEST(PlistTest, MalformedListsReadEmptyWithOneLogLine) {
  // Each case has one fault. An integer must be digits to the end, so 12x fails, and the 20-digit
  // one is beyond 64 bits and is refused, not turned into a double. In the nested case the outer
  // levels are well formed, but nothing of them is kept. The last is a valid list whose root is
  // the wrong kind for a map.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"not xml", "<plist><dict><key>a</key>"},
      {"no root value", "<plist version=\"1.0\"></plist>"},
      {"key without value", "<plist><dict><key>a</key></dict></plist>"},
      {"value without key", "<plist><dict><string>a</string></dict></plist>"},
      {"two keys in a row", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>"},
      {"unknown element", "<plist><dict><key>a</key><color>red</color></dict></plist>"},
      {"bad integer", "<plist><dict><key>a</key><integer>12x</integer></dict></plist>"},
      {"huge integer",
       "<plist><dict><key>a</key><integer>99999999999999999999</integer></dict>"
       "</plist>"},
      {"bad real", "<plist><dict><key>a</key><real>fast</real></dict></plist>"},
      {"bad base64", "<plist><dict><key>a</key><data>ab$c</data></dict></plist>"},
      {"nested fault",
       "<plist><dict><key>a</key><array><dict><key>b</key></dict></array></dict>"
       "</plist>"},
      {"array, not dict", "<plist><array/></plist>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    LogCapture capture;
    // The second argument only names the source in log lines; no file of that name is opened.
    EXPECT_TRUE(FileUtils::shared().valueMapFromPlistString(c.second, "fixture.plist").empty());
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_TRUE(capture.contains("fixture.plist")) << capture.texts()[0];
  }
  LogCapture capture;
  EXPECT_TRUE(FileUtils::shared().valueVectorFromPlistString("<dict/>", "list.plist").empty());
  // Comparing the whole list of lines checks the wording and the count at once.
  EXPECT_EQ(std::vector<std::string>{"files: plist list.plist: root is not an array"},
            capture.texts());
}

// `levels` containers, each the only value of the one around it: arrays, or
// dicts holding it under "k"; the innermost holds <true/>.
std::string nestedList(int levels, bool dicts) {
  const std::string open = dicts ? "<dict><key>k</key>" : "<array>";
  const std::string close = dicts ? "</dict>" : "</array>";
  std::string xml = "<plist>";
  for (int i = 0; i < levels; ++i) xml += open;
  // Two levels of arrays give <plist><array><array><true/></array></array></plist>; the plist
  // element is not counted as a level.
  xml += "<true/>";
  for (int i = 0; i < levels; ++i) xml += close;
  return xml + "</plist>";
}

// The root as a Value, read as a map or as a vector.
Value readRoot(const std::string& xml, bool dicts, const std::string& source) {
  FileUtils& files = FileUtils::shared();
  // Both branches are wrapped in Value, since a map and a vector have no common type for the
  // conditional to return.
  return dicts ? Value(files.valueMapFromPlistString(xml, source))
               : Value(files.valueVectorFromPlistString(xml, source));
}

TEST(PlistTest, NestingIsBoundedAndADeeperListIsMalformed) {
  // Both container kinds are tried, so that neither can slip past the depth limit.
  for (const bool dicts : {false, true}) {
    SCOPED_TRACE(dicts ? "dicts" : "arrays");
    LogCapture capture;
    const Value limit = readRoot(nestedList(FileUtils::kMaxPlistDepth, dicts), dicts, "limit");
    EXPECT_TRUE(capture.lines().empty());
    // Walks by pointer into limit, which therefore has to outlive the loop.
    const Value* v = &limit;
    int depth = 0;
    // Each step enters one container and counts it, stopping at the innermost true. A depth equal
    // to the limit shows that no level was lost.
    for (; v->type() == Value::Type::Vector || v->type() == Value::Type::Map; ++depth)
      v = dicts ? &v->asValueMap().at("k") : &v->asValueVector().at(0);
    EXPECT_EQ(FileUtils::kMaxPlistDepth, depth);
    EXPECT_EQ(Value(true), *v);

    // The first is just one level past the limit. The larger ones must end the same way, with one
    // line and an empty result, however far the nesting goes on.
    for (const int levels : {FileUtils::kMaxPlistDepth + 1, 1823, 30000}) {
      SCOPED_TRACE(levels);
      capture.clear();
      const Value deep = readRoot(nestedList(levels, dicts), dicts, "deep.plist");
      // The empty result still has the kind that was asked for.
      EXPECT_EQ(dicts ? Value(ValueMap()) : Value(ValueVector()), deep);
      ASSERT_EQ(1u, capture.lines().size());
      EXPECT_TRUE(capture.contains("files: malformed plist deep.plist: nested more than 64 levels"))
          << capture.texts()[0];
    }
  }
}

// Gives each test a temporary directory as the resource root, with publish below it as a search
// path, so a bare name is found in either place.
class PlistFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kite-plist-XXXXXX";
    root = ::mkdtemp(pattern) ? pattern : "";
    // The reset must come before the two calls below, because it would discard the root and search
    // path they set.
    FileUtils::shared().reset();
    FileUtils::shared().setResourceRoot(root);
    FileUtils::shared().addSearchPath("publish");
  }
  void TearDown() override {
    FileUtils::shared().reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
};

TEST_F(PlistFileTest, ReadsThroughTheSearchPaths) {
  // The directory is made after it was added as a search path, which works because a look-up goes
  // by what is on disk at that moment.
  std::filesystem::create_directories(root + "/publish");
  std::ofstream(root + "/publish/levels.plist") << kEveryKind;
  std::ofstream(root + "/publish/list.plist") << "<plist><array><true/></array></plist>";
  EXPECT_EQ(-42, FileUtils::shared().getValueMapFromFile("levels.plist").at("count").asInt());
  EXPECT_EQ(ValueVector{Value(true)}, FileUtils::shared().getValueVectorFromFile("list.plist"));
}

TEST_F(PlistFileTest, MissingOrBrokenFilesReadEmptyWithOneLogLine) {
  std::ofstream(root + "/broken.plist") << "<plist><dict><key>x</key></dict></plist>";
  // Opening the stream is enough to create a file of no bytes.
  std::ofstream(root + "/empty.plist");
  LogCapture capture;
  EXPECT_TRUE(FileUtils::shared().getValueMapFromFile("nowhere.plist").empty());
  EXPECT_TRUE(FileUtils::shared().getValueVectorFromFile("nowhere.plist").empty());
  // One line from each reader; the second miss of the same name is logged again.
  EXPECT_EQ(2u, capture.count("files: plist nowhere.plist not found"));

  capture.clear();
  EXPECT_TRUE(FileUtils::shared().getValueMapFromFile("broken.plist").empty());
  ASSERT_EQ(1u, capture.lines().size());
  // The log gives the name as the caller asked for it, not the full path it was found at.
  EXPECT_TRUE(capture.contains("malformed plist broken.plist"));
  EXPECT_TRUE(capture.contains("<key> without a value"));

  capture.clear();
  EXPECT_TRUE(FileUtils::shared().getValueMapFromFile("empty.plist").empty());
  // A file without content has its own message and is not reported as malformed.
  EXPECT_EQ(std::vector<std::string>{"files: plist empty.plist is empty"}, capture.texts());
}

}  // namespace
}  // namespace kite
