// The read-only configuration file: dotted keys, kinds, and fallbacks.
#include "kite/Config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "kite/Log.h"

namespace kite {
namespace {

// Loads JSON settings into the shared Config, from a file or a string, and reads them back through
// dotted keys and typed getters that each take a default. A load comes first; one that fails
// leaves nothing loaded, and the getters then answer with their defaults. Loaded values and the
// record of keys already reported live in the shared object, so the fixture resets it around each
// test. Most tests count log lines, and where a LogCapture is opened decides whether the load's
// own lines are included.
const char kConfig[] = R"({
  "documents": { "host": "docs.example.net", "expectedId": "kite-docs-1" },
  "http": { "connectTimeout": 10, "totalTimeout": 30.5, "retries": 3.0, "maxBodyBytes": 1048576 },
  "store": { "enabled": true, "nested": { "deeper": { "key": "found" } } },
  "top": 5,
  "text": "a\u0000b"
})";

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config::shared().reset();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kite-config-XXXXXX";
    dir = ::mkdtemp(pattern) ? pattern : "";
  }
  void TearDown() override {
    Config::shared().reset();
    // The error_code overload reports a failed clean-up here instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the path is handed to load.
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  }
  Config& config = Config::shared();
  std::string dir;
};

TEST_F(ConfigTest, ReadsDottedKeysFromAFile) {
  // Opened before the load, so the final check covers the load as well as the getters.
  LogCapture capture;
  ASSERT_TRUE(config.load(write("config.json", kConfig)));
  EXPECT_EQ("docs.example.net", config.getString("documents.host", "x"));
  EXPECT_EQ(10, config.getInt("http.connectTimeout", 15));
  EXPECT_EQ(30.5, config.getDouble("http.totalTimeout", 60));
  EXPECT_EQ(10.0, config.getDouble("http.connectTimeout", 0));  // an int is a number
  EXPECT_EQ(3, config.getInt("http.retries", 0));               // 3.0 is integral
  EXPECT_TRUE(config.getBool("store.enabled", false));
  EXPECT_EQ("found", config.getString("store.nested.deeper.key", ""));
  EXPECT_EQ(5, config.getInt("top", 0));
  // The length is given because a C string would end at the NUL that the JSON escape puts in the
  // middle.
  EXPECT_EQ(std::string("a\0b", 3), config.getString("text", ""));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ConfigTest, MissingKeysLogOncePerKey) {
  config.loadFromString(kConfig);
  LogCapture capture;
  // Besides plain absent names, the list steps into a number (top.child) and has keys with an
  // empty part at the end, the start and the middle. All count as missing.
  const std::vector<std::string> missing = {"http.nothing",        "nothing", "store.nested.none",
                                            "top.child",           "http.",   ".top",
                                            "http..connectTimeout"};
  // The second round asks for the same keys again, and the counts below must still be one per key.
  for (int round = 0; round < 2; ++round)
    for (const auto& key : missing) EXPECT_EQ(-1, config.getInt(key, -1)) << key;
  for (const auto& key : missing)
    EXPECT_EQ(1u, capture.count("config: no value for " + key + ", using default")) << key;
  EXPECT_EQ(missing.size(), capture.lines().size());
}

TEST_F(ConfigTest, WrongKindsLogAndUseTheDefault) {
  config.loadFromString(kConfig);
  LogCapture capture;
  // The getters do not convert: text, a fraction, a bool and an object all fail as integers, and
  // the number 5 is not turned into "5".
  EXPECT_EQ(-1, config.getInt("documents.host", -1));
  EXPECT_EQ(-1, config.getInt("http.totalTimeout", -1));  // 30.5 is not an int
  EXPECT_EQ(-1, config.getInt("store.enabled", -1));
  EXPECT_EQ(-1, config.getInt("http", -1));  // an object
  EXPECT_EQ("d", config.getString("top", "d"));
  EXPECT_EQ(2.5, config.getDouble("documents.host", 2.5));
  EXPECT_TRUE(config.getBool("top", true));
  // Five keys, each reported once whatever kind was asked of it.
  EXPECT_EQ(5u, capture.lines().size());
  // The line names the kind asked for first. documents.host was read as an integer before it was
  // read as a double, and top as a string before a bool.
  EXPECT_TRUE(capture.contains("config: documents.host is not an integer, using default"));
  EXPECT_TRUE(capture.contains("config: top is not a string, using default"));
  EXPECT_EQ(-1, config.getInt("documents.host", -1));
  EXPECT_EQ(5u, capture.lines().size());
}

TEST_F(ConfigTest, AMissingOrBadFileLogsOnceAndEverythingIsDefault) {
  // The file for the first case is never written. The others fail on a trailing comma, a second
  // value after the root, a root of the wrong kind, and no content at all.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir + "/absent.json", "cannot read " + dir + "/absent.json"},
      {write("bad.json", "{ \"a\": 1, }"), "malformed JSON in " + dir + "/bad.json"},
      {write("trailing.json", "{} {}"), "malformed JSON in " + dir + "/trailing.json"},
      {write("array.json", "[1, 2]"), dir + "/array.json is not a JSON object"},
      {write("empty.json", ""), "malformed JSON in " + dir + "/empty.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // A fresh capture for each case lets the count below start from zero.
    LogCapture capture;
    EXPECT_FALSE(config.load(c.first));
    EXPECT_FALSE(config.isLoaded());
    EXPECT_EQ(15, config.getInt("http.connectTimeout", 15));
    EXPECT_EQ("def", config.getString("documents.host", "def"));
    EXPECT_TRUE(config.getBool("store.enabled", true));
    // The one line comes from the load. The three getters add none, unlike missing keys in a
    // document that did load. ASSERT also guards the texts()[0] below.
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_TRUE(capture.contains(c.second)) << capture.texts()[0];
  }
}

// `levels` objects, each under the key "a" of the one before; the innermost
// holds "k": 7.
std::string nestedObjects(int levels) {
  std::string text;
  // Starts at 1 because the innermost object is added separately: two levels give {"a": {"k": 7}}.
  for (int i = 1; i < levels; ++i) text += "{\"a\": ";
  text += "{\"k\": 7}";
  // Needs levels to be at least 1, since a negative count would turn into a huge size_t.
  text.append(static_cast<size_t>(levels - 1), '}');
  return text;
}

TEST_F(ConfigTest, NestingDeeperThanTheLimitIsABadFile) {
  std::string deepest;
  // One "a." for each object above the innermost, so the key has as many parts as the document has
  // levels.
  for (int i = 1; i < Config::kMaxDepth; ++i) deepest += "a.";
  deepest += "k";
  {
    SCOPED_TRACE("at the limit");
    LogCapture capture;
    ASSERT_TRUE(config.loadFromString(nestedObjects(Config::kMaxDepth), "limit.json"));
    EXPECT_EQ(7, config.getInt(deepest, 0));
    EXPECT_TRUE(capture.lines().empty());
  }
  // The first two never close what they open, yet they must be reported as too deep, so the limit
  // has to act before the end of the text is reached. The last has one object around 40 arrays,
  // which shows that both kinds count towards the same depth.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"brackets", std::string(200000, '[')},
      {"objects",
       [] {
         std::string text;
         for (int i = 0; i < 200000; ++i) text += "{\"a\": ";
         return text;
       }()},
      {"one too deep", nestedObjects(Config::kMaxDepth + 1)},
      {"array under an object", "{\"a\": " + std::string(40, '[') + std::string(40, ']') + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    LogCapture capture;
    EXPECT_FALSE(config.load(write("deep.json", c.second)));
    EXPECT_FALSE(config.isLoaded());
    EXPECT_EQ(15, config.getInt("http.connectTimeout", 15));
    // This key read 7 from the document loaded above. Getting the default now shows that a failed
    // load also drops the earlier values.
    EXPECT_EQ(0, config.getInt(deepest, 0));
    ASSERT_EQ(1u, capture.lines().size());
    EXPECT_TRUE(capture.contains(dir + "/deep.json is nested more than 32 levels deep"))
        << capture.texts()[0];
  }
}

TEST_F(ConfigTest, ValuesComeFromTheDocumentLoadedLast) {
  config.loadFromString(R"({"a": 1})");
  // Reading between the two loads would expose a value remembered from the first document.
  EXPECT_EQ(1, config.getInt("a", 0));
  config.loadFromString(R"({"a": 2})");
  EXPECT_EQ(2, config.getInt("a", 0));
}

}  // namespace
}  // namespace kite
